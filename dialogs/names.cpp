// dialogs/names.cpp - the expressions built from the name tables, the
// key-name table with its lookups, and the text tests.
#include "dialogs/names.h"

#include <algorithm>

namespace names {

namespace {

// BIOS keyboard codes, in ascending order.  Letters: ALT_ is the scan code
// with character 0, CTRL_ the control character, SHIFT_ the capital and KEY_
// the small letter.  Shifted keypad keys carry the keypad's digit or period.
// Scan code 0x1A carries '[' and '{', 0x1B ']' and '}'; their names are the
// ones users' programs know, in the order of the codes.
constexpr KeyName key_rows[] = {
    {.code = 0x011B, .name = "KEY_ESC"},
    {.code = 0x0221, .name = "KEY_EXCLAIM"},
    {.code = 0x0231, .name = "KEY_1"},
    {.code = 0x0300, .name = "CTRL_2"},
    {.code = 0x0332, .name = "KEY_2"},
    {.code = 0x0340, .name = "KEY_AT"},
    {.code = 0x0423, .name = "KEY_POUND"},
    {.code = 0x0433, .name = "KEY_3"},
    {.code = 0x0524, .name = "KEY_DOLLAR"},
    {.code = 0x0534, .name = "KEY_4"},
    {.code = 0x0625, .name = "KEY_PERCENT"},
    {.code = 0x0635, .name = "KEY_5"},
    {.code = 0x071E, .name = "CTRL_6"},
    {.code = 0x0736, .name = "KEY_6"},
    {.code = 0x075E, .name = "KEY_CARET"},
    {.code = 0x0826, .name = "KEY_AND"},
    {.code = 0x0837, .name = "KEY_7"},
    {.code = 0x092A, .name = "KEY_ASTERISK"},
    {.code = 0x0938, .name = "KEY_8"},
    {.code = 0x0A28, .name = "KEY_OPENPAREN"},
    {.code = 0x0A39, .name = "KEY_9"},
    {.code = 0x0B29, .name = "KEY_CLOSEPAREN"},
    {.code = 0x0B30, .name = "KEY_0"},
    {.code = 0x0C2D, .name = "KEY_MINUS"},
    {.code = 0x0C5F, .name = "KEY_UNDERSCORE"},
    {.code = 0x0D2B, .name = "KEY_PLUS"},
    {.code = 0x0D3D, .name = "KEY_EQUAL"},
    {.code = 0x0E08, .name = "KEY_BACKSP"},
    {.code = 0x0E08, .name = "SHIFT_BACKSP"},
    {.code = 0x0E7F, .name = "CTRL_BACKSP"},
    {.code = 0x0F00, .name = "SHIFT_TAB"},
    {.code = 0x0F09, .name = "KEY_TAB"},
    {.code = 0x1000, .name = "ALT_Q"},
    {.code = 0x1011, .name = "CTRL_Q"},
    {.code = 0x1051, .name = "SHIFT_Q"},
    {.code = 0x1071, .name = "KEY_Q"},
    {.code = 0x1100, .name = "ALT_W"},
    {.code = 0x1117, .name = "CTRL_W"},
    {.code = 0x1157, .name = "SHIFT_W"},
    {.code = 0x1177, .name = "KEY_W"},
    {.code = 0x1200, .name = "ALT_E"},
    {.code = 0x1205, .name = "CTRL_E"},
    {.code = 0x1245, .name = "SHIFT_E"},
    {.code = 0x1265, .name = "KEY_E"},
    {.code = 0x1300, .name = "ALT_R"},
    {.code = 0x1312, .name = "CTRL_R"},
    {.code = 0x1352, .name = "SHIFT_R"},
    {.code = 0x1372, .name = "KEY_R"},
    {.code = 0x1400, .name = "ALT_T"},
    {.code = 0x1414, .name = "CTRL_T"},
    {.code = 0x1454, .name = "SHIFT_T"},
    {.code = 0x1474, .name = "KEY_T"},
    {.code = 0x1500, .name = "ALT_Y"},
    {.code = 0x1519, .name = "CTRL_Y"},
    {.code = 0x1559, .name = "SHIFT_Y"},
    {.code = 0x1579, .name = "KEY_Y"},
    {.code = 0x1600, .name = "ALT_U"},
    {.code = 0x1615, .name = "CTRL_U"},
    {.code = 0x1655, .name = "SHIFT_U"},
    {.code = 0x1675, .name = "KEY_U"},
    {.code = 0x1700, .name = "ALT_I"},
    {.code = 0x1709, .name = "CTRL_I"},
    {.code = 0x1749, .name = "SHIFT_I"},
    {.code = 0x1769, .name = "KEY_I"},
    {.code = 0x1800, .name = "ALT_O"},
    {.code = 0x180F, .name = "CTRL_O"},
    {.code = 0x184F, .name = "SHIFT_O"},
    {.code = 0x186F, .name = "KEY_O"},
    {.code = 0x1900, .name = "ALT_P"},
    {.code = 0x1910, .name = "CTRL_P"},
    {.code = 0x1950, .name = "SHIFT_P"},
    {.code = 0x1970, .name = "KEY_P"},
    {.code = 0x1A5B, .name = "KEY_RSQBRKT"},
    {.code = 0x1A7B, .name = "KEY_RCURLYBRKT"},
    {.code = 0x1B5D, .name = "KEY_LSQBRKT"},
    {.code = 0x1B7D, .name = "KEY_LCURLYBRKT"},
    {.code = 0x1C0A, .name = "CTRL_ENTER"},
    {.code = 0x1C0D, .name = "KEY_ENTER"},
    {.code = 0x1C0D, .name = "SHIFT_ENTER"},
    {.code = 0x1E00, .name = "ALT_A"},
    {.code = 0x1E01, .name = "CTRL_A"},
    {.code = 0x1E41, .name = "SHIFT_A"},
    {.code = 0x1E61, .name = "KEY_A"},
    {.code = 0x1F00, .name = "ALT_S"},
    {.code = 0x1F13, .name = "CTRL_S"},
    {.code = 0x1F53, .name = "SHIFT_S"},
    {.code = 0x1F73, .name = "KEY_S"},
    {.code = 0x2000, .name = "ALT_D"},
    {.code = 0x2004, .name = "CTRL_D"},
    {.code = 0x2044, .name = "SHIFT_D"},
    {.code = 0x2064, .name = "KEY_D"},
    {.code = 0x2100, .name = "ALT_F"},
    {.code = 0x2106, .name = "CTRL_F"},
    {.code = 0x2146, .name = "SHIFT_F"},
    {.code = 0x2166, .name = "KEY_F"},
    {.code = 0x2200, .name = "ALT_G"},
    {.code = 0x2207, .name = "CTRL_G"},
    {.code = 0x2247, .name = "SHIFT_G"},
    {.code = 0x2267, .name = "KEY_G"},
    {.code = 0x2300, .name = "ALT_H"},
    {.code = 0x2308, .name = "CTRL_H"},
    {.code = 0x2348, .name = "SHIFT_H"},
    {.code = 0x2368, .name = "KEY_H"},
    {.code = 0x2400, .name = "ALT_J"},
    {.code = 0x240A, .name = "CTRL_J"},
    {.code = 0x244A, .name = "SHIFT_J"},
    {.code = 0x246A, .name = "KEY_J"},
    {.code = 0x2500, .name = "ALT_K"},
    {.code = 0x250B, .name = "CTRL_K"},
    {.code = 0x254B, .name = "SHIFT_K"},
    {.code = 0x256B, .name = "KEY_K"},
    {.code = 0x2600, .name = "ALT_L"},
    {.code = 0x260C, .name = "CTRL_L"},
    {.code = 0x264C, .name = "SHIFT_L"},
    {.code = 0x266C, .name = "KEY_L"},
    {.code = 0x273A, .name = "KEY_COLON"},
    {.code = 0x273B, .name = "KEY_SEMICOLON"},
    {.code = 0x2822, .name = "KEY_DBLQUOTE"},
    {.code = 0x2827, .name = "KEY_RQUOTE"},
    {.code = 0x2960, .name = "KEY_LQUOTE"},
    {.code = 0x297E, .name = "KEY_TILDE"},
    {.code = 0x2B5C, .name = "KEY_BACKSLASH"},
    {.code = 0x2B7C, .name = "KEY_OR"},
    {.code = 0x2C00, .name = "ALT_Z"},
    {.code = 0x2C1A, .name = "CTRL_Z"},
    {.code = 0x2C5A, .name = "SHIFT_Z"},
    {.code = 0x2C7A, .name = "KEY_Z"},
    {.code = 0x2D00, .name = "ALT_X"},
    {.code = 0x2D18, .name = "CTRL_X"},
    {.code = 0x2D58, .name = "SHIFT_X"},
    {.code = 0x2D78, .name = "KEY_X"},
    {.code = 0x2E00, .name = "ALT_C"},
    {.code = 0x2E03, .name = "CTRL_C"},
    {.code = 0x2E43, .name = "SHIFT_C"},
    {.code = 0x2E63, .name = "KEY_C"},
    {.code = 0x2F00, .name = "ALT_V"},
    {.code = 0x2F16, .name = "CTRL_V"},
    {.code = 0x2F56, .name = "SHIFT_V"},
    {.code = 0x2F76, .name = "KEY_V"},
    {.code = 0x3000, .name = "ALT_B"},
    {.code = 0x3002, .name = "CTRL_B"},
    {.code = 0x3042, .name = "SHIFT_B"},
    {.code = 0x3062, .name = "KEY_B"},
    {.code = 0x3100, .name = "ALT_N"},
    {.code = 0x310E, .name = "CTRL_N"},
    {.code = 0x314E, .name = "SHIFT_N"},
    {.code = 0x316E, .name = "KEY_N"},
    {.code = 0x3200, .name = "ALT_M"},
    {.code = 0x320D, .name = "CTRL_M"},
    {.code = 0x324D, .name = "SHIFT_M"},
    {.code = 0x326D, .name = "KEY_M"},
    {.code = 0x332C, .name = "KEY_COMMA"},
    {.code = 0x333C, .name = "KEY_LESSTHAN"},
    {.code = 0x342E, .name = "KEY_PERIOD"},
    {.code = 0x343E, .name = "KEY_GRTRTHAN"},
    {.code = 0x352F, .name = "KEY_SLASH"},
    {.code = 0x353F, .name = "KEY_QMARK"},
    {.code = 0x372A, .name = "KEY_G_MULT"},
    {.code = 0x3920, .name = "KEY_SPACEBAR"},
    {.code = 0x3B00, .name = "KEY_F1"},
    {.code = 0x3C00, .name = "KEY_F2"},
    {.code = 0x3D00, .name = "KEY_F3"},
    {.code = 0x3E00, .name = "KEY_F4"},
    {.code = 0x3F00, .name = "KEY_F5"},
    {.code = 0x4000, .name = "KEY_F6"},
    {.code = 0x4100, .name = "KEY_F7"},
    {.code = 0x4200, .name = "KEY_F8"},
    {.code = 0x4300, .name = "KEY_F9"},
    {.code = 0x4400, .name = "KEY_F10"},
    {.code = 0x4700, .name = "KEY_HOME"},
    {.code = 0x4737, .name = "SHIFT_HOME"},
    {.code = 0x4800, .name = "KEY_UPARROW"},
    {.code = 0x4838, .name = "SHIFT_UPARROW"},
    {.code = 0x4900, .name = "KEY_PGUP"},
    {.code = 0x4939, .name = "SHIFT_PGUP"},
    {.code = 0x4A2D, .name = "KEY_G_MINUS"},
    {.code = 0x4B00, .name = "KEY_LARROW"},
    {.code = 0x4B34, .name = "SHIFT_LARROW"},
    {.code = 0x4C35, .name = "SHIFT_KP_5"},
    {.code = 0x4D00, .name = "KEY_RARROW"},
    {.code = 0x4D36, .name = "SHIFT_RARROW"},
    {.code = 0x4E2B, .name = "KEY_G_PLUS"},
    {.code = 0x4F00, .name = "KEY_END"},
    {.code = 0x4F31, .name = "SHIFT_END"},
    {.code = 0x5000, .name = "KEY_DNARROW"},
    {.code = 0x5032, .name = "SHIFT_DNARROW"},
    {.code = 0x5100, .name = "KEY_PGDN"},
    {.code = 0x5133, .name = "SHIFT_PGDN"},
    {.code = 0x5200, .name = "KEY_INSERT"},
    {.code = 0x5230, .name = "SHIFT_INS"},
    {.code = 0x5300, .name = "KEY_DEL"},
    {.code = 0x532E, .name = "SHIFT_DEL"},
    {.code = 0x5400, .name = "SHIFT_F1"},
    {.code = 0x5500, .name = "SHIFT_F2"},
    {.code = 0x5600, .name = "SHIFT_F3"},
    {.code = 0x5700, .name = "SHIFT_F4"},
    {.code = 0x5800, .name = "SHIFT_F5"},
    {.code = 0x5900, .name = "SHIFT_F6"},
    {.code = 0x5A00, .name = "SHIFT_F7"},
    {.code = 0x5B00, .name = "SHIFT_F8"},
    {.code = 0x5C00, .name = "SHIFT_F9"},
    {.code = 0x5D00, .name = "SHIFT_F10"},
    {.code = 0x5E00, .name = "CTRL_F1"},
    {.code = 0x5F00, .name = "CTRL_F2"},
    {.code = 0x6000, .name = "CTRL_F3"},
    {.code = 0x6100, .name = "CTRL_F4"},
    {.code = 0x6200, .name = "CTRL_F5"},
    {.code = 0x6300, .name = "CTRL_F6"},
    {.code = 0x6400, .name = "CTRL_F7"},
    {.code = 0x6500, .name = "CTRL_F8"},
    {.code = 0x6600, .name = "CTRL_F9"},
    {.code = 0x6700, .name = "CTRL_F10"},
    {.code = 0x6800, .name = "ALT_F1"},
    {.code = 0x6900, .name = "ALT_F2"},
    {.code = 0x6A00, .name = "ALT_F3"},
    {.code = 0x6B00, .name = "ALT_F4"},
    {.code = 0x6C00, .name = "ALT_F5"},
    {.code = 0x6D00, .name = "ALT_F6"},
    {.code = 0x6E00, .name = "ALT_F7"},
    {.code = 0x6F00, .name = "ALT_F8"},
    {.code = 0x7000, .name = "ALT_F9"},
    {.code = 0x7100, .name = "ALT_F10"},
    {.code = 0x7200, .name = "CTRL_G_MULT"},
    {.code = 0x7300, .name = "CTRL_LARROW"},
    {.code = 0x7400, .name = "CTRL_RARROW"},
    {.code = 0x7500, .name = "CTRL_END"},
    {.code = 0x7600, .name = "CTRL_PGDN"},
    {.code = 0x7700, .name = "CTRL_HOME"},
    {.code = 0x7800, .name = "ALT_1"},
    {.code = 0x7900, .name = "ALT_2"},
    {.code = 0x7A00, .name = "ALT_3"},
    {.code = 0x7B00, .name = "ALT_4"},
    {.code = 0x7C00, .name = "ALT_5"},
    {.code = 0x7D00, .name = "ALT_6"},
    {.code = 0x7E00, .name = "ALT_7"},
    {.code = 0x7F00, .name = "ALT_8"},
    {.code = 0x8000, .name = "ALT_9"},
    {.code = 0x8100, .name = "ALT_0"},
    {.code = 0x8200, .name = "ALT_MINUS"},
    {.code = 0x8300, .name = "ALT_EQUAL"},
    {.code = 0x8400, .name = "CTRL_PGUP"},
};

// key_table() hands the rows out with their count in the type, and names.h states that count on
// its own. A row added or removed here stops the build until key_table_size is changed with it.
static_assert(std::size(key_rows) == key_table_size);

// Compares each row with the one before it. Equal neighbours pass, because 0x0E08 and 0x1C0D each
// stand in two rows. The order within such a pair is therefore not checked, yet it decides the
// answer: with SHIFT_BACKSP moved above KEY_BACKSP this would still hold, but key_name(0x0E08)
// would change.
constexpr bool codes_ascend()
{
    // Starts at the second row so that i - 1 is a valid index.
    for (std::size_t i = 1; i < std::size(key_rows); ++i)
        if (key_rows[i - 1].code > key_rows[i].code)
            return false;
    return true;
}
// The lookups below scan from the top and would work in any order; the check keeps the promise of
// ascending codes made to callers of key_table().
static_assert(codes_ascend(), "key rows must stay in ascending order of their codes");

// The one test of what counts as a blank, shared by is_blank and right_trim so that both agree.
// Tab, line feed and NUL count as blanks like the space itself.
bool above_space(char c)
{
    // Plain char may be signed. Without the cast a character such as 0xC4 would be negative and
    // taken for a blank; with it the value is 196 and counts as text.
    return static_cast<unsigned char>(c) > ' ';
}

// Appends one name to a flag expression being built. The name must not be a null pointer, since
// appending one to a std::string is undefined; field_flag_expression tests its entries for that
// reason.
void join(std::string& text, const char* name)
{
    // The separator goes in only once a name is there, so the result has no leading or trailing
    // bar.
    if (!text.empty())
        text += '|';
    text += name;
}

}  // namespace

// The masks keep the indexes within 0-15 and 0-7, so the closing null entries of the tables are
// not reached, whatever attr holds. For 0x4F the low four bits give 15, WHITE, and the next three
// give 4, _RED: WHITE|_RED. An attr of -1 reads as 0xFF and gives WHITE|_LGREY|_BLINK.
std::string colour_expression(int attr)
{
    std::string text = foreground_colours[attr & 0x0F];
    text += '|';
    text += background_colours[(attr >> 4) & 0x07];
    // Bit 7 is left out of the background mask above and is written as a word of its own: 0x84
    // gives RED|_BLACK|_BLINK, not a background with index 8.
    if (attr & 0x80)
        text += "|_BLINK";
    return text;
}

// Walks the bits from the lowest up, the bit number being the index into field_flag_names. For
// 0x0201, bits 0 and 9 are set and the text is FLD_LWR|FLD_LJS.
std::string field_flag_expression(std::uint32_t options)
{
    // No bit is set in 0, so the loop would leave the text empty; the constant for no flags has to
    // be answered here.
    if (options == 0)
        return no_field_flags;
    std::string text;
    // The table's size bounds the loop, which is why higher bits are ignored. The null test must
    // stay ahead of join: a set bit 6, for one, has a null entry.
    for (unsigned bit = 0; bit < std::size(field_flag_names); ++bit)
        if ((options & (1u << bit)) && field_flag_names[bit])
            join(text, field_flag_names[bit]);
    return text;
}

// Works like field_flag_expression on the shorter item table: 0x0005 has bits 0 and 2 set and
// gives ITM_PUL|ITM_AFT. A nonzero word with no bit below 5 set gives an empty text, not ITM_NOR.
std::string item_flag_expression(std::uint16_t flags)
{
    if (flags == 0)
        return no_item_flags;
    std::string text;
    // There is no null test here because all five entries are names. An unnamed bit added to
    // item_flag_names would need the test that the field flags have.
    for (unsigned bit = 0; bit < std::size(item_flag_names); ++bit)
        if (flags & (1u << bit))
            join(text, item_flag_names[bit]);
    return text;
}

// A view of the constant rows, not a copy; they last as long as the program, so callers may keep
// the span.
std::span<const KeyName, key_table_size> key_table()
{
    return std::span<const KeyName, key_table_size>(key_rows);
}

// Compares the whole 16-bit code, so keys that send the same character stay apart: 0x0F09 is
// KEY_TAB and 0x1709 is CTRL_I. The scan stops at the first match, so 0x1C0D answers KEY_ENTER and
// SHIFT_ENTER is never returned.
std::string_view key_name(std::uint16_t code)
{
    for (const KeyName& row : key_rows)
        if (row.code == code)
            return row.name;
    // No row has code 0, so 0 ends here as well. That makes the pair consistent: key_code turns
    // KEY_NONE into 0, and 0 comes back as KEY_NONE.
    return no_key_name;
}

// The inverse of key_name except for the second names of shared codes: SHIFT_ENTER gives 0x1C0D,
// which reads back as KEY_ENTER. Case and leading blanks count, so "key_a" and " KEY_A" both give
// 0.
std::uint16_t key_code(std::string_view text)
{
    // Drops the blanks that pad a fixed-length text, without which "KEY_F1  " would match no row.
    // Only the local view is shortened; the caller's text stays as it is.
    text = right_trim(text);
    if (text.empty())
        return 0;
    for (const KeyName& row : key_rows)
        if (text == row.name)
            return row.code;
    return 0;
}

// An empty text is blank too, since none_of holds for an empty range.
bool is_blank(std::string_view text)
{
    return std::none_of(text.begin(), text.end(), above_space);
}

// The result is a view into the caller's characters and must not outlive them. It need not end in
// a NUL: for "AB  " its length is 2, but the blanks still follow in memory. Leading blanks stay,
// and a text of blanks only becomes empty.
std::string_view right_trim(std::string_view text)
{
    // The test for empty comes first because back() on an empty view is undefined.
    while (!text.empty() && !above_space(text.back()))
        text.remove_suffix(1);
    return text;
}

void fill_to_length(std::string& text, std::size_t length)
{
    // resize does both jobs: "ABC" becomes "ABC  " for length 5 and "AB" for length 2.
    text.resize(length, ' ');
}

// With "ABC" in a buffer of 8, length 5 puts blanks at 3 and 4 and the NUL at 5. Length 20 is
// lowered to 7, so the blanks run from 3 to 6 and the NUL takes the last place. Length 2 adds no
// blanks and cuts the text to "AB".
void fill_to_length(std::span<char> buffer, std::size_t length)
{
    // With no room even for a NUL, size() - 1 below would wrap round to a huge value and the final
    // write would land outside the buffer.
    if (buffer.empty())
        return;
    length = std::min(length, buffer.size() - 1);
    // If the buffer holds no NUL, find answers its end and used equals the buffer's size. That is
    // more than length, so nothing is filled and the last line supplies the terminator.
    const std::size_t used =
        static_cast<std::size_t>(std::find(buffer.begin(), buffer.end(), '\0') - buffer.begin());
    if (used < length)
        std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(used),
                  buffer.begin() + static_cast<std::ptrdiff_t>(length), ' ');
    // Needed on both paths: after padding, a blank has replaced the old NUL at used, and when the
    // text is longer than length this write is what cuts it.
    buffer[length] = '\0';
}

}  // namespace names

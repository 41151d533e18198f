// cli/design_values.cpp - design file values: numbers, colour, border
// and other words, flag lists, key names, and quoted code page 437 texts.
#include "cli/design_values.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <limits>

#include "dialogs/field_checks.h"
#include "dialogs/names.h"
#include "kit/term/cp437.h"
#include "kvkit.h"

namespace cli::design {

namespace {

// ---- numbers in records -----------------------------------------------------

// A 1-byte field is unsigned; wider ones are signed unless asked otherwise.
long long load(std::span<const std::byte> record, Place place, bool is_signed = true)
{
    // The bits start at zero and only the lowest place.size bytes are copied in, so a shorter
    // field is zero-extended. This counts on a little-endian machine, as store_number does when it
    // writes.
    unsigned long long bits = 0;
    std::memcpy(&bits, record.data() + place.offset, place.size);
    if (!is_signed || place.size == 1)
        return static_cast<long long>(bits);
    // Shifting the field's top bit up to bit 63 and back copies it into every higher bit: a 2-byte
    // 0xFFFF is shifted by 48 and comes back as -1.
    const unsigned shift = 64 - 8 * place.size;
    return static_cast<long long>(bits << shift) >> shift;
}

// For counters and flag lists, where the top bit is part of the value: a 2-byte 0x8000 reads as
// 32768 here, while load alone gives -32768.
unsigned long long load_unsigned(std::span<const std::byte> record, Place place)
{
    // The false only matters for fields wider than one byte, since load never sign-extends a
    // single byte.
    return static_cast<unsigned long long>(load(record, place, false));
}

// Stores value when the field can hold it, in its signed or its unsigned
// range (so 0xFFFF and -1 both fill a 16-bit field).
bool store_number(std::span<std::byte> record, Place place, long long value)
{
    // The limits join the signed and the unsigned range: a 2-byte field takes -32768 to 65535, a
    // single byte only 0 to 255. A value outside them leaves the record untouched.
    const long long low = place.size == 1 ? 0 : -(1LL << (8 * place.size - 1));
    const long long high = (1LL << (8 * place.size)) - 1;
    if (value < low || value > high)
        return false;
    // The low bytes of a negative number's two's complement are the field's own form of it, so -1
    // in 2 bytes becomes FF FF. Only place.size bytes are written and neighbouring fields keep
    // their contents.
    const auto bits = static_cast<unsigned long long>(value);
    std::memcpy(record.data() + place.offset, &bits, place.size);
    return true;
}

// Names the limits that store_number applies, for error messages. The two formulas must change
// together, or a message would give a range that is not the one enforced.
std::string range_of(Place place)
{
    if (place.size == 1)
        return "0 to 255";
    const long long low = -(1LL << (8 * place.size - 1));
    const long long high = (1LL << (8 * place.size)) - 1;
    return std::to_string(low) + " to " + std::to_string(high);
}

// Both failures leave the record as it was. For a 2-byte field, "abc" is refused as no number,
// while 70000 parses but is refused with the range -32768 to 65535.
std::string number_or_error(std::string_view text, std::span<std::byte> record, Place place)
{
    long long value = 0;
    if (!parse_number(text, value))
        return "'" + std::string(text) + "' is not a number";
    if (!store_number(record, place, value))
        return std::string(text) + " does not fit: the field holds " + range_of(place);
    return "";
}

// Pads to at least four digits, so 0x40 is written as 0x0040. parse_number reads this form back,
// which lets bits and key codes without a name survive a round trip.
std::string hex(unsigned long long value)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%04llX", value);
    return text;
}

// ---- words ------------------------------------------------------------------

// One value of an enumerated property.
struct Choice {
    // The number held in the record; a value that no Choice lists is written as a plain number
    // instead.
    int value;
    // Compared as it stands with normalised input, so it has to be lower case with single blanks;
    // the same goes for alias.
    std::string_view word;      // what the design file writes
    // Lower-cased by names_choice before it is compared, so BOX_DBL in a design file matches
    // whatever its case.
    std::string_view constant;  // the dialogs' and generated code's name
    std::string_view alias = {};
};

constexpr Choice centrings[] = {
    {0, "none", "NONE"}, {1, "horizontal", "CNT_HOR"}, {2, "vertical", "CNT_VER"}, {3, "both", "CNT_CNT"}};
// These start at 1. A stored 0 has no word, so format_choice writes "0" and parse_choice takes it
// back through its number branch.
constexpr Choice title_positions[] = {
    {1, "left", "TTL_LFT"}, {2, "centre", "TTL_CNT", "center"}, {3, "right", "TTL_RGT"}};
constexpr Choice entry_modes[] = {
    {0, "blank", "FLD_INI"}, {1, "change", "FLD_CHG"}, {2, "keep", "FLD_CND"}};
constexpr Choice menu_types[] = {{0, "horizontal", "MNU_HOR"},
                                 {1, "vertical", "MNU_VER"},
                                 {2, "omni", "MNU_OMN"},
                                 {3, "pull-down", "MNU_PUL", "pull down"}};
constexpr Choice field_orders[] = {{0, "natural", "natural"}, {1, "custom", "custom"}};
constexpr Choice yes_no_words[] = {{0, "no", "FALSE"}, {1, "yes", "TRUE"}};
// format_border uses the style as an index into this table, so the entries must stay in value
// order from 0 without gaps.
constexpr Choice borders[] = {{0, "single", "BOX_SNG"},
                              {1, "double", "BOX_DBL"},
                              {2, "double vertical", "BOX_VER"},
                              {3, "double horizontal", "BOX_HOR"},
                              {4, "solid", "BOX_HVY"},
                              {5, "none", "BOX_SPA"}};
// Added to a line style rather than being one: 0x81 is the double border (1) with this bit set.
constexpr int exploding_bit = 0x80;

// wanted must already be normalised. The test for an empty alias keeps an empty text from matching
// the entries that have no alias.
bool names_choice(const Choice& c, std::string_view wanted)
{
    return wanted == c.word || wanted == normalised(c.constant) ||
           (!c.alias.empty() && wanted == c.alias);
}

// Answers a pointer into the table itself, or nullptr when neither a word, a constant nor an alias
// matches.
template <std::size_t N>
const Choice* find_choice(const Choice (&choices)[N], std::string_view text)
{
    const std::string wanted = normalised(text);
    for (const Choice& c : choices)
        if (names_choice(c, wanted))
            return &c;
    return nullptr;
}

template <std::size_t N>
std::string word_list(const Choice (&choices)[N])
{
    std::string list;
    for (const Choice& c : choices)
        list += (list.empty() ? "" : ", ") + std::string(c.word);
    return list;
}

// A value outside the table comes out as its number, so an unusual record is still written without
// loss and parse_choice can read it back.
template <std::size_t N>
std::string format_choice(const Choice (&choices)[N], long long value)
{
    for (const Choice& c : choices)
        if (c.value == value)
            return std::string(c.word);
    return std::to_string(value);
}

// Words are tried before numbers. A number is checked only against the field's range and not
// against the table, because format_choice writes unlisted values that way and they must be
// readable.
template <std::size_t N>
std::string parse_choice(const Choice (&choices)[N], std::string_view what, std::string_view text,
                         std::span<std::byte> record, Place place)
{
    if (const Choice* c = find_choice(choices, text)) {
        // The result can be ignored: the tables hold only small values from 0 up, which fit even a
        // 1-byte field.
        store_number(record, place, c->value);
        return "";
    }
    long long value = 0;
    if (parse_number(text, value))
        return number_or_error(text, record, place);
    return "'" + std::string(text) + "' is no " + std::string(what) + " (" + word_list(choices) + ")";
}

// ---- colours ----------------------------------------------------------------

constexpr std::array<std::string_view, 16> colour_words = {
    "black",      "blue",      "green",       "cyan",       "red",       "magenta",
    "brown",      "light grey", "dark grey",  "light blue", "light green", "light cyan",
    "light red",  "light magenta", "yellow",  "white"};
// An attribute holds the foreground in bits 0 to 3, the background in bits 4 to 6 and blinking in
// bit 7.
constexpr int blink_bit = 0x80;

// count limits the search to the first colours of the table: 16 for a foreground, 8 for a
// background, which has only three bits. The word must be normalised; "gray" is accepted for
// "grey" wherever it stands.
int colour_index(std::string_view word, int count)
{
    std::string w(word);
    for (std::size_t at; (at = w.find("gray")) != std::string::npos;)
        w.replace(at, 4, "grey");
    for (int i = 0; i < count; ++i)
        if (w == colour_words[static_cast<std::size_t>(i)])
            return i;
    return -1;
}

// Splits an attribute into its three parts: 0x9E has bit 7 set, 14 in the low four bits and 1
// above them, and gives "blinking yellow on blue". Anything outside one byte is written as a
// number, since words could not hold the rest of its bits.
std::string format_colour(long long attr)
{
    if (attr < 0 || attr > 0xFF)
        return std::to_string(attr);
    std::string text = (attr & blink_bit) ? "blinking " : "";
    text += colour_words[static_cast<std::size_t>(attr & 0x0F)];
    text += " on ";
    text += colour_words[static_cast<std::size_t>((attr >> 4) & 0x07)];
    return text;
}

// FG|_BG with an optional |_BLINK, as the generated code writes colours.
int colour_of_expression(std::string_view text)
{
    // Stays -1 until a foreground is found, so an expression without one is never taken for black,
    // which is 0.
    int attr = -1;
    // Position decides the meaning: part 0 must be a foreground, part 1 a background or _BLINK,
    // and later parts only _BLINK. A background after _BLINK is therefore refused.
    std::size_t part = 0;
    while (!text.empty()) {
        const std::size_t bar = text.find('|');
        std::string_view name = text.substr(0, bar);
        text = bar == std::string_view::npos ? std::string_view() : text.substr(bar + 1);
        while (!name.empty() && name.front() == ' ')
            name.remove_prefix(1);
        while (!name.empty() && name.back() == ' ')
            name.remove_suffix(1);
        int found = -1;
        const char* const* table = part == 0 ? names::foreground_colours : names::background_colours;
        // The tables end with a null pointer, and a name's index in its table is its colour
        // number.
        for (int i = 0; table[i]; ++i)
            if (normalised(name) == normalised(table[i]))
                found = i;
        if (part == 0 && found >= 0)
            attr = found;
        else if (part == 1 && found >= 0)
            attr |= found << 4;
        else if (part >= 1 && normalised(name) == "_blink")
            attr |= blink_bit;
        else
            return -1;
        ++part;
    }
    return attr;
}

// Tries three forms in turn: a number, an expression with '|', then words. A number goes through
// the field's range check alone, so the values that format_colour writes as numbers can be read
// back.
std::string parse_colour(std::string_view text, std::span<std::byte> record, Place place)
{
    long long value = 0;
    if (parse_number(text, value))
        return number_or_error(text, record, place);
    if (text.find('|') != std::string_view::npos) {
        const int attr = colour_of_expression(text);
        if (attr < 0)
            return "'" + std::string(text) + "' is no colour expression (FOREGROUND|_BACKGROUND)";
        store_number(record, place, attr);
        return "";
    }
    // Normalising leaves single blanks and lower case, which the prefix, suffix and " on "
    // searches below depend on.
    std::string words = normalised(text);
    int attr = 0;
    for (const std::string_view blink : {"blinking ", "blink "})
        if (words.starts_with(blink)) {
            attr |= blink_bit;
            words.erase(0, blink.size());
        }
    // The forms with a comma come first. Were " blinking" tried before ", blinking", "yellow on
    // blue, blinking" would keep its comma and "blue," would be no colour.
    for (const std::string_view blink : {", blinking", " blinking", ", blink", " blink"})
        if (words.ends_with(blink)) {
            attr |= blink_bit;
            words.erase(words.size() - blink.size());
        }
    // The blanks on both sides keep the search from matching letters inside a word. What precedes
    // the match is the foreground, what follows is the background.
    const std::size_t on = words.find(" on ");
    if (on == std::string::npos)
        return "'" + std::string(text) + "' is no colour (write it as yellow on blue)";
    const int fg = colour_index(words.substr(0, on), 16);
    // Only the first 8 colours fit: a 9 shifted left by 4 would set bit 7 and turn a light
    // background into blinking.
    const int bg = colour_index(words.substr(on + 4), 8);
    if (fg < 0)
        return "'" + words.substr(0, on) + "' is no colour";
    if (bg < 0)
        return "'" + words.substr(on + 4) + "' is no background colour (black to light grey)";
    // The shift binds before the ors: blinking yellow on blue is 0x80 | 14 | 1 << 4, which is
    // 0x9E.
    store_number(record, place, attr | fg | bg << 4);
    return "";
}

// ---- borders ----------------------------------------------------------------

std::string format_border(long long box)
{
    // Removes only the exploding bit. If other high bits are set, style is above 5 and the whole
    // value is written as a number, so 0x83 gives "double horizontal, exploding" but 0x101 gives
    // "257".
    const long long style = box & ~exploding_bit;
    if (box < 0 || style > 5)
        return std::to_string(box);
    std::string text(borders[style].word);
    if (box & exploding_bit)
        text += ", exploding";
    return text;
}

std::string parse_border(std::string_view text, std::span<std::byte> record, Place place)
{
    long long value = 0;
    if (parse_number(text, value))
        return number_or_error(text, record, place);
    // -1 means that no line style has been named yet. It makes a second style fail in the loop,
    // and a list holding only "exploding" fail after it.
    int style = -1;
    int exploding = 0;
    std::string rest(text);
    // With '|' turned into a comma, the generated code's BOX_DBL|BOX_EXP and the file's "double,
    // exploding" take the same path and both give 0x81.
    std::replace(rest.begin(), rest.end(), '|', ',');
    // The <= gives an empty text, or the part after a final comma, one pass as an empty item. That
    // item matches nothing, so "double," is refused.
    for (std::size_t start = 0; start <= rest.size();) {
        const std::size_t comma = std::min(rest.find(',', start), rest.size());
        const std::string item = normalised(rest.substr(start, comma - start));
        start = comma + 1;
        if (item == "exploding" || item == "box_exp") {
            exploding = exploding_bit;
        } else if (const Choice* c = find_choice(borders, item); c && style < 0) {
            style = c->value;
        } else {
            return "'" + std::string(text) + "' is no border (" + word_list(borders) +
                   ", with \", exploding\" for a menu's exploding window)";
        }
    }
    if (style < 0)
        return "'" + std::string(text) + "' names no line style (" + word_list(borders) + ")";
    store_number(record, place, style | exploding);
    return "";
}

// ---- flag lists -------------------------------------------------------------

struct Flag {
    // One bit for each entry: format_flags takes the bits it has named out of the value and writes
    // what remains as one number.
    std::uint32_t bit;
    // Written by format_flags and compared as it stands with normalised input, so it must be lower
    // case with single blanks.
    std::string_view word;
    std::string_view constant;
};

constexpr Flag field_flag_words[] = {
    {0x0001, "lower", "FLD_LWR"},        {0x0002, "mixed", "FLD_MIX"},
    {0x0004, "upper", "FLD_UPR"},        {0x0008, "password", "FLD_PAS"},
    {0x0010, "decimal", "FLD_DEC"},      {0x0020, "currency", "FLD_CUR"},
    {0x0100, "no wrap", "FLD_NWR"},      {0x0200, "left justify", "FLD_LJS"},
    {0x0400, "right justify", "FLD_RJS"}, {0x0800, "trim", "FLD_TRM"},
    {0x1000, "child form", "FLD_SUB"},   {0x2000, "required", "FLD_REQ"},
    {0x4000, "disabled", "FLD_DIS"}};
constexpr Flag item_flag_words[] = {{0x01, "pull down", "ITM_PUL"},
                                    {0x02, "not selectable", "ITM_NSL"},
                                    {0x04, "close after", "ITM_AFT"},
                                    {0x08, "close all", "ITM_ALL"},
                                    {0x10, "close before", "ITM_BEF"}};
// The lowest three bits have no word here; when set, they appear in the hexadecimal number at the
// end of the list.
constexpr Flag menu_option_words[] = {{0x08, "pull down", "MNU_PUL"},
                                      {0x10, "no quick select", "MNU_NQS"},
                                      {0x20, "keep position", "MNU_SAV"},
                                      {0x40, "show when empty", "MNU_DSP"}};

template <std::size_t N>
std::string format_flags(const Flag (&flags)[N], unsigned long long bits)
{
    // Zero needs a word of its own, since an empty list would be refused by parse_flags.
    if (bits == 0)
        return "none";
    std::string text;
    for (const Flag& f : flags)
        if (bits & f.bit) {
            text += (text.empty() ? "" : ", ") + std::string(f.word);
            // The bit is widened before it is inverted. Inverting the 32-bit value first would
            // give zeros in the upper half and drop bits 32 to 63 of a wide field.
            bits &= ~static_cast<unsigned long long>(f.bit);
        }
    // Bits without a word go last as one number: field options of 0x8004 give "upper, 0x8000", and
    // parse_flags puts the two together again.
    if (bits)
        text += (text.empty() ? "" : ", ") + hex(bits);
    return text;
}

template <std::size_t N>
std::string parse_flags(const Flag (&flags)[N], std::string_view what, std::string_view text,
                        std::span<std::byte> record, Place place)
{
    std::string list(text);
    std::replace(list.begin(), list.end(), '|', ',');
    unsigned long long bits = 0;
    // "none" and its constants count only as the whole text. Beside another option, as in "none,
    // upper", they match no flag and the line is refused.
    const std::string whole = normalised(list);
    if (whole == "none" || whole == "fld_nul" || whole == "itm_nor") {
        store_number(record, place, 0);
        return "";
    }
    // As in parse_border, an empty item still gets its pass and is refused, so neither an empty
    // text nor a trailing comma quietly means no options.
    for (std::size_t start = 0; start <= list.size();) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        const std::string item = normalised(list.substr(start, comma - start));
        start = comma + 1;
        long long number = 0;
        // Numbers may be mixed with words and are ored in. A negative one is refused, since its
        // sign bits would set every high flag.
        bool known = parse_number(item, number) && number >= 0;
        if (known)
            bits |= static_cast<unsigned long long>(number);
        for (const Flag& f : flags)
            if (item == f.word || item == normalised(f.constant)) {
                bits |= f.bit;
                known = true;
            }
        if (!known) {
            std::string words;
            for (const Flag& f : flags)
                words += (words.empty() ? "" : ", ") + std::string(f.word);
            return "'" + item + "' is no " + std::string(what) + " (" + words + ", or none)";
        }
    }
    // The range is checked on the collected bits, so 0x100 in a 1-byte field is reported after the
    // whole list has been read. The record is written only once, here or in the "none" case.
    if (!store_number(record, place, static_cast<long long>(bits)))
        return hex(bits) + " does not fit: the field holds " + range_of(place);
    return "";
}

// ---- keys -------------------------------------------------------------------

std::string format_key(long long code)
{
    // load sign-extends, so a 2-byte code of 0x8500 arrives as -31488; the cast gives back the
    // 16-bit code that the name lookup takes.
    const auto bits = static_cast<std::uint16_t>(code);
    if (bits == 0)
        return std::string(names::no_key_name);
    const std::string_view name = names::key_name(bits);
    // A code without a name is written in hexadecimal. Writing the lookup's own answer would make
    // it read back as no key at all.
    return name == names::no_key_name ? hex(bits) : std::string(name);
}

std::string parse_key(std::string_view text, std::span<std::byte> record, Place place)
{
    // A bare number is a key code and not the key with that digit on it: 5 stores the code 5.
    long long value = 0;
    if (parse_number(text, value))
        return number_or_error(text, record, place);
    std::string name(text);
    for (char& c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Handled before the lookup, because a code of 0 from key_code is taken below to mean an
    // unknown name.
    if (name == names::no_key_name) {
        store_number(record, place, 0);
        return "";
    }
    const std::uint16_t code = names::key_code(name);
    if (code == 0)
        return "'" + std::string(text) + "' is no key name (KEY_F1, ALT_X, KEY_NONE, ...)";
    // The cast makes codes from 0x8000 up negative, which gives the same two bytes in a 16-bit
    // field.
    store_number(record, place, static_cast<std::int16_t>(code));
    return "";
}

// ---- texts ------------------------------------------------------------------

void append_utf8(std::string& out, char32_t ch)
{
    // Three forms reach up to U+FFFF, which is enough for code page 437. U+00E9 becomes C3 A9 and
    // U+2500 becomes E2 94 80.
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | (ch >> 6));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (ch >> 12));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
}

// Decodes one UTF-8 character at text[pos]; 0 when the bytes are no valid
// UTF-8 character (a code point is never 0 here: that byte is ASCII).
char32_t decode_utf8(std::string_view text, std::size_t& pos)
{
    const auto lead = static_cast<unsigned char>(text[pos]);
    // Counts the bytes after the lead byte. C0 and C1 could only start overlong forms and F5 up
    // would pass U+10FFFF, so they are refused along with stray continuation bytes.
    const int extra = lead >= 0xF0 && lead <= 0xF4   ? 3
                      : lead >= 0xE0 && lead < 0xF0 ? 2
                      : lead >= 0xC2 && lead < 0xE0 ? 1
                                                    : -1;
    // pos plus extra is the index of the character's last byte and has to lie inside the text.
    // Each failure returns before pos moves, which printable relies on.
    if (extra < 0 || pos + static_cast<std::size_t>(extra) >= text.size())
        return 0;
    // The mask keeps the lead byte's data bits: five, four or three for one, two or three more
    // bytes. C3 A9 gives 0x03, then 0x03 << 6 | 0x29, which is 0xE9.
    char32_t ch = lead & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
        const auto next = static_cast<unsigned char>(text[pos + static_cast<std::size_t>(i)]);
        if ((next & 0xC0) != 0x80)
            return 0;
        ch = ch << 6 | (next & 0x3F);
    }
    // Each length has a smallest code point. E0 80 AF would decode to 0x2F, which belongs in one
    // byte, and is refused as overlong; surrogates and values past U+10FFFF are refused too.
    constexpr char32_t smallest[] = {0, 0x80, 0x800, 0x10000};
    if (ch < smallest[extra] || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF))
        return 0;
    pos += static_cast<std::size_t>(extra) + 1;
    return ch;
}

// The UTF-8 character at text[pos] as its code page 437 byte, appended to
// bytes; pos moves past it.  Answers "" or what is wrong.
std::string append_cp437(std::string_view text, std::size_t& pos, std::string& bytes)
{
    // ASCII bytes are copied unchanged, control characters included; unquote sorts those out
    // before it calls here.
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
        bytes += text[pos++];
        return "";
    }
    const char32_t ch = decode_utf8(text, pos);
    if (ch == 0)
        return "the text is not valid UTF-8";
    const int byte = kit::term::cp437_of_unicode(ch);
    if (byte < 0) {
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(ch));
        return std::string("the character ") + code + " is not in code page 437";
    }
    bytes += static_cast<char>(byte);
    return "";
}

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The NUL-terminated text of a field (never past its last byte but one,
// which holds the NUL).
std::string_view stored_text(std::span<const std::byte> record, Place place)
{
    const char* field = reinterpret_cast<const char*>(record.data() + place.offset);
    return std::string_view(field, strnlen(field, place.size - 1u));
}

std::string format_text(std::span<const std::byte> record, Place place, bool padded_name)
{
    const std::string_view text = stored_text(record, place);
    // Trailing blanks are left out of the quotes, where they would be hard to see, and counted by
    // "padded to N" instead.
    std::size_t used = text.size();
    while (used > 0 && text[used - 1] == ' ')
        --used;
    std::string out = quote(text.substr(0, used));
    // A name is held padded to the whole field, unless it is empty.
    const bool natural = padded_name ? (used > 0 && text.size() == place.size - 1u) || text.empty()
                                     : used == text.size();
    // A 9-byte name field holding MAIN and four blanks is natural and gives just "MAIN"; a plain
    // text field with the same bytes gives "MAIN" padded to 8. A name of blanks alone also gets
    // the suffix, since "" would read back as empty.
    if (!natural)
        out += " padded to " + std::to_string(text.size());
    return out;
}

// A quoted text with an optional "padded to N", stored with zeros after it.
std::string parse_text(std::string_view text, std::span<std::byte> record, Place place,
                       bool padded_name)
{
    // unquote steps over the first byte without looking at it, so the quote has to be checked
    // here.
    if (text.empty() || text.front() != '"')
        return "a text is written in double quotes";
    std::size_t pos = 0;
    std::string bytes;
    if (std::string error = unquote(text, pos, bytes); !error.empty())
        return error;
    const std::size_t room = place.size - 1u;
    // The width that applies without a suffix: the whole field for a name, so "MAIN" in a 9-byte
    // field gets four blanks, otherwise the text's own length. An empty name stays empty. This
    // must agree with what format_text calls natural.
    std::size_t width = padded_name && !bytes.empty() ? room : bytes.size();
    const std::string rest = normalised(text.substr(pos));
    if (!rest.empty()) {
        long long n = 0;
        if (!rest.starts_with("padded to ") || !parse_number(rest.substr(10), n) || n < 0)
            return "after the quoted text only \"padded to N\" may follow";
        width = static_cast<std::size_t>(n);
        if (width < bytes.size())
            return "the text is " + std::to_string(bytes.size()) + " characters, more than padded to " +
                   std::to_string(width);
    }
    // Lengths count code page 437 bytes, one for each character, and not the UTF-8 bytes of the
    // file. The test comes before the resize, which would cut an overlong name to the field's
    // width.
    if (bytes.size() > room)
        return "the text is " + std::to_string(bytes.size()) + " characters; at most " +
               std::to_string(room) + " fit";
    if (width > room)
        return "padded to " + std::to_string(width) + " does not fit; at most " + std::to_string(room);
    bytes.resize(width, ' ');
    std::byte* field = record.data() + place.offset;
    // Clearing the whole field first supplies the closing NUL and removes the tail of a longer
    // text that stood there, such as a default.
    std::memset(field, 0, place.size);
    std::memcpy(field, bytes.data(), bytes.size());
    return "";
}

// A text that the generated code writes as a C name; empty for none only
// when `what` may be missing.
std::string parse_c_name(std::string_view text, std::span<std::byte> record, Place place,
                         const char* what, bool required)
{
    // The text is stored before the name is judged, so an error from the checks below does not
    // mean that the record is unchanged.
    if (std::string error = parse_text(text, record, place, false); !error.empty())
        return error;
    // Trailing blanks are not part of the name: a variable stored as "count" padded to 10 is
    // checked as count.
    const std::string name(names::right_trim(stored_text(record, place)));
    if (name.empty())
        return required ? std::string("a field needs a ") + what : "";
    return c_name_problem(name);
}

// A field's picture, which the kit refuses without an input position.
std::string parse_picture(std::string_view text, std::span<std::byte> record, Place place)
{
    if (std::string error = parse_text(text, record, place, false); !error.empty())
        return error;
    // The picture is checked as stored, in code page 437 and ended by a NUL; the message turns it
    // back into UTF-8.
    const std::string picture(stored_text(record, place));
    if (PicWidth(picture.c_str()) > 0)
        return "";
    return "'" + utf8_of_cp437(picture) +
           "' is no picture with input positions (9 # % $ ? X * A U L M H D T Y F P W, <abc> or "
           "[a-z]; text in quotes is shown as it is)";
}

std::string format_character(std::span<const std::byte> record, Place place)
{
    // A field wider than one byte can hold more than a character code; such values are written as
    // numbers, which parse_character accepts. A zero is written as "\x00".
    const long long value = load(record, place);
    if (value < 0 || value > 0xFF)
        return std::to_string(value);
    return quote(std::string(1, static_cast<char>(value)));
}

std::string parse_character(std::string_view text, std::span<std::byte> record, Place place)
{
    // Quotes make the difference: 5 stores the value 5, while "5" stores the character's code 53.
    long long value = 0;
    if (parse_number(text, value))
        return number_or_error(text, record, place);
    if (text.empty() || text.front() != '"')
        return "a character is written in double quotes, as \" \"";
    std::size_t pos = 0;
    std::string bytes;
    if (std::string error = unquote(text, pos, bytes); !error.empty())
        return error;
    if (pos != text.size())
        return "nothing may follow the quoted character";
    if (bytes.size() != 1)
        return "one character is wanted, the text holds " + std::to_string(bytes.size());
    // Without the unsigned cast, byte 0xC4 would be -60 where char is signed: too low for a 1-byte
    // field, and stored as 0xFFC4 in a 2-byte one.
    store_number(record, place, static_cast<unsigned char>(bytes[0]));
    return "";
}

}  // namespace

// ---- public -----------------------------------------------------------------

std::string normalised(std::string_view text)
{
    std::string out;
    // Remembers a run of blanks until another character follows. Leading blanks never set it and
    // trailing ones are never written, so "  Light   Grey " becomes "light grey".
    bool blank = false;
    for (const char c : text) {
        if (c == ' ' || c == '\t') {
            blank = !out.empty();
            continue;
        }
        if (blank)
            out += ' ';
        blank = false;
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

// Takes an optional minus and then decimal or 0x digits, with nothing around them: blanks, a plus
// sign or an empty text make it fail. value is set only on success.
bool parse_number(std::string_view text, long long& value)
{
    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    int base = 10;
    // A bare "0x" is too short for this branch and then fails as decimal at the x. The sign is
    // already gone, so -0x10 is -16.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    // Sixteen digits, even hexadecimal ones, fit 64 bits exactly, so the loop below cannot
    // overflow. Leading zeros count towards the limit.
    if (text.empty() || text.size() > 16)
        return false;
    unsigned long long n = 0;
    for (const char c : text) {
        const int d = hex_digit(c);
        // hex_digit also knows the letters, so the test against base is what refuses "1a" as
        // decimal: a is 10.
        if (d < 0 || d >= base)
            return false;
        n = n * static_cast<unsigned>(base) + static_cast<unsigned>(d);
    }
    // Keeps n within long long, so that both the cast and the negation are defined.
    if (n > static_cast<unsigned long long>(std::numeric_limits<long long>::max()))
        return false;
    value = negative ? -static_cast<long long>(n) : static_cast<long long>(n);
    return true;
}

std::string c_name_problem(std::string_view name)
{
    switch (dialogs::c_name_fault(name)) {
    case dialogs::CNameFault::not_c_name:
        // Such a name may hold any code page 437 character and is converted for the message. The
        // keywords and generated names in the other cases need no conversion.
        return "'" + utf8_of_cp437(name) + "' is no C name (letters, digits and _, not starting with a digit)";
    case dialogs::CNameFault::keyword:
        return "'" + std::string(name) + "' is a keyword of C";
    case dialogs::CNameFault::generated_name:
        return "'" + std::string(name) + "' is a name the generated code uses itself (the tables and "
                                         "their types, the kit's calls, ret, main, the constants)";
    case dialogs::CNameFault::none:
        break;
    }
    return "";
}

std::string printable(std::string_view text)
{
    std::string out;
    for (std::size_t pos = 0; pos < text.size();) {
        const auto b = static_cast<unsigned char>(text[pos]);
        std::size_t next = pos;
        const char32_t ch = b >= 0x80 ? decode_utf8(text, next) : b;
        // Passes printable ASCII and valid characters above U+009F. Control characters from U+0080
        // to U+009F decode but are still escaped, and an invalid sequence decodes to 0.
        if ((b >= 0x20 && b < 0x7F) || ch > 0x9F) {
            out.append(text.substr(pos, b < 0x80 ? 1 : next - pos));
            pos = b < 0x80 ? pos + 1 : next;
            continue;
        }
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\x%02x", b);
        out += escape;
        // Only one byte is skipped after an escape, so decoding starts afresh at the next one: C2
        // 85 comes out as \xc2\x85.
        ++pos;
    }
    return out;
}

// Writes the form that unquote reads: code page 437 bytes become UTF-8 between double quotes, with
// escapes for what an editor could hide or change.
std::string quote(std::string_view bytes)
{
    std::string out = "\"";
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        switch (b) {
        case '"': out += "\\\""; continue;
        case '\\': out += "\\\\"; continue;
        case '\n': out += "\\n"; continue;
        case '\t': out += "\\t"; continue;
        case '\r': out += "\\r"; continue;
        default: break;
        }
        // 0xFF is a no-break space, which editors quietly turn into a blank.
        if (b < 0x20 || b == 0x7F || b == 0xFF) {
            // There must be two digits every time. Byte 1 followed by the letter A gives \x01A,
            // and unquote, which takes at most two digits, reads the A as text again.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", b);
            out += escape;
        } else if (b >= 0x80) {
            append_utf8(out, kit::term::unicode_of_cp437(b));
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Unlike quote, this adds no quotes and no escapes, so control characters pass through as they
// are.
std::string utf8_of_cp437(std::string_view bytes)
{
    std::string out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        append_utf8(out, b < 0x80 ? char32_t{b} : kit::term::unicode_of_cp437(b));
    }
    return out;
}

// pos must stand on the opening quote and ends just past the closing one, so the caller can look
// at what follows. bytes receives code page 437 and may hold a partial text after an error.
std::string unquote(std::string_view text, std::size_t& pos, std::string& bytes)
{
    bytes.clear();
    ++pos;  // the opening quote
    while (pos < text.size()) {
        const char c = text[pos];
        const auto b = static_cast<unsigned char>(c);
        if (c == '"') {
            ++pos;
            return "";
        }
        if (c == '\\') {
            // A backslash as the last byte leaves the loop and is reported as a missing closing
            // quote.
            if (++pos >= text.size())
                break;
            const char e = text[pos++];
            // Each continue goes on with the outer while loop, so only octal, hexadecimal and
            // unknown escapes get past the switch.
            switch (e) {
            case 'n': bytes += '\n'; continue;
            case 't': bytes += '\t'; continue;
            case 'r': bytes += '\r'; continue;
            case 'a': bytes += '\a'; continue;
            case 'b': bytes += '\b'; continue;
            case 'f': bytes += '\f'; continue;
            case 'v': bytes += '\v'; continue;
            case '\\': case '"': case '\'': case '?': bytes += e; continue;
            default: break;
            }
            if (e >= '0' && e <= '7') {
                int value = e - '0';
                // Takes up to two more octal digits, three in all: \101 is 65, the letter A. \777
                // would be 511, more than a byte holds, and is refused.
                for (int i = 0; i < 2 && pos < text.size() && text[pos] >= '0' && text[pos] <= '7'; ++i)
                    value = value * 8 + (text[pos++] - '0');
                if (value > 0xFF)
                    return "the escape \\" + std::to_string(value) + " is above \\377";
                bytes += static_cast<char>(value);
                continue;
            }
            if (e == 'x') {
                int value = 0, digits = 0;
                // Stops after two digits, where C would read on: "\x41B" is the two characters AB.
                for (; digits < 2 && pos < text.size() && hex_digit(text[pos]) >= 0; ++digits)
                    value = value * 16 + hex_digit(text[pos++]);
                if (digits == 0)
                    return "\\x wants one or two hexadecimal digits";
                bytes += static_cast<char>(value);
                continue;
            }
            return std::string("\\") + e + " is no escape (\\n \\t \\\" \\\\ \\xHH \\ooo ...)";
        }
        // A tab may stand in the quotes as it is; other control bytes below 0x20 have to be
        // escaped.
        if (b < 0x20 && c != '\t')
            return "a control character in a quoted text must be written as an escape (\\xHH)";
        if (std::string error = append_cp437(text, pos, bytes); !error.empty())
            return error;
    }
    return "the quoted text has no closing quote";
}

// Converts plain text without interpreting quotes or escapes. After an error, bytes holds what
// came before the offending character.
std::string cp437_of_utf8(std::string_view text, std::string& bytes)
{
    bytes.clear();
    for (std::size_t pos = 0; pos < text.size();)
        if (std::string error = append_cp437(text, pos, bytes); !error.empty())
            return error;
    return "";
}

// The counterpart of parse_value: what one writes for a kind the other must read back to the same
// bytes, so a change to a word, table or special case concerns both.
std::string format_value(ValueKind kind, std::span<const std::byte> record, Place place)
{
    switch (kind) {
    case ValueKind::number: return std::to_string(load(record, place));
    // Counters are read unsigned: FF FF in a 2-byte field gives 65535 here but -1 as a plain
    // number.
    case ValueKind::counter: return std::to_string(load_unsigned(record, place));
    case ValueKind::colour: return format_colour(load(record, place));
    case ValueKind::shadow:
        // -1 can only come from a field wider than one byte, since load reads a single FF as 255.
        return load(record, place) == -1 ? "none" : format_colour(load(record, place));
    case ValueKind::border: return format_border(load(record, place));
    case ValueKind::centring: return format_choice(centrings, load(record, place));
    case ValueKind::title_position: return format_choice(title_positions, load(record, place));
    case ValueKind::entry_mode: return format_choice(entry_modes, load(record, place));
    case ValueKind::menu_type: return format_choice(menu_types, load(record, place));
    case ValueKind::field_order: return format_choice(field_orders, load(record, place));
    case ValueKind::yes_no: return format_choice(yes_no_words, load(record, place));
    case ValueKind::text:
    case ValueKind::function_name:
    case ValueKind::variable_name:
    case ValueKind::buffer_name:
    case ValueKind::picture: return format_text(record, place, false);
    case ValueKind::name: return format_text(record, place, true);
    case ValueKind::character: return format_character(record, place);
    case ValueKind::key: return format_key(load(record, place));
    // Flags are read unsigned, so a set top bit shows up as 0x8000 and not as a long run of sign
    // bits.
    case ValueKind::field_flags: return format_flags(field_flag_words, load_unsigned(record, place));
    case ValueKind::item_flags: return format_flags(item_flag_words, load_unsigned(record, place));
    case ValueKind::menu_options: return format_flags(menu_option_words, load_unsigned(record, place));
    }
    return "";
}

// Answers "" once the value is stored in the field at place, or else what is wrong, without a file
// name or line.
std::string parse_value(ValueKind kind, std::string_view text, std::span<std::byte> record,
                        Place place)
{
    switch (kind) {
    case ValueKind::number: return number_or_error(text, record, place);
    case ValueKind::counter: {
        long long value = 0;
        // store_number would accept -1 as 0xFFFF, so negative counters have to be refused here.
        if (!parse_number(text, value) || value < 0)
            return "'" + std::string(text) + "' is not a number from 0 up";
        return number_or_error(text, record, place);
    }
    case ValueKind::colour: return parse_colour(text, record, place);
    case ValueKind::shadow:
        if (normalised(text) == "none") {
            store_number(record, place, -1);
            return "";
        }
        return parse_colour(text, record, place);
    case ValueKind::border: return parse_border(text, record, place);
    case ValueKind::centring: return parse_choice(centrings, "centring", text, record, place);
    case ValueKind::title_position:
        return parse_choice(title_positions, "title position", text, record, place);
    case ValueKind::entry_mode: return parse_choice(entry_modes, "entry mode", text, record, place);
    case ValueKind::menu_type: return parse_choice(menu_types, "menu type", text, record, place);
    case ValueKind::field_order: return parse_choice(field_orders, "field order", text, record, place);
    case ValueKind::yes_no: return parse_choice(yes_no_words, "yes or no", text, record, place);
    case ValueKind::text: return parse_text(text, record, place, false);
    case ValueKind::function_name: return parse_c_name(text, record, place, "function name", false);
    case ValueKind::variable_name: return parse_c_name(text, record, place, "variable name", false);
    // Of the kinds checked as C names, only the buffer is required; empty function and variable
    // names are accepted as none.
    case ValueKind::buffer_name: return parse_c_name(text, record, place, "buffer", true);
    case ValueKind::picture: return parse_picture(text, record, place);
    // The true pads a name to its field's full width, matching the true that format_value passes
    // to format_text.
    case ValueKind::name: return parse_text(text, record, place, true);
    case ValueKind::character: return parse_character(text, record, place);
    case ValueKind::key: return parse_key(text, record, place);
    case ValueKind::field_flags: return parse_flags(field_flag_words, "field option", text, record, place);
    case ValueKind::item_flags: return parse_flags(item_flag_words, "item option", text, record, place);
    case ValueKind::menu_options: return parse_flags(menu_option_words, "menu option", text, record, place);
    }
    return "";
}

}  // namespace cli::design

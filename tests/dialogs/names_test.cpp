// Tests of the name tables and their text forms: colour and flag
// expressions, the key-name table and its lookups, and the text tests.
#include "dialogs/names.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <set>
#include <string>

#include "runtime/object_list.h"

namespace {

// The low four bits give the foreground, the next three the background and bit 7 the blink. 0x9E
// splits into 14 (YELLOW), 1 (_BLUE) and the blink bit. The background is named even when it is
// black, but blink only when it is set.
TEST(ColourExpression, NamesForegroundBackgroundAndBlink)
{
    const struct {
        // An int rather than a byte, so that a case can carry bits above the low eight: 0x130 is
        // read as 0x30, foreground 0 on background 3.
        int attr;
        const char* text;
    } cases[] = {
        {0x1E, "YELLOW|_BLUE"},
        {0x9E, "YELLOW|_BLUE|_BLINK"},
        {0x07, "LGREY|_BLACK"},
        {0xFF, "WHITE|_LGREY|_BLINK"},
        {0x00, "BLACK|_BLACK"},
        {0x4F, "WHITE|_RED"},
        {0x130, "BLACK|_CYAN"},  // only the low byte counts
    };
    for (const auto& c : cases)
        EXPECT_EQ(names::colour_expression(c.attr), c.text) << std::hex << c.attr;
}

// 0x2204 is 0x2000 + 0x0200 + 0x0004, and the names come out from the lowest bit up: FLD_UPR,
// FLD_LJS, FLD_REQ. Zero has a word of its own, FLD_NUL, whereas a value with only unnamed bits
// gives an empty text.
TEST(FieldFlagExpression, NamesSetBitsInAscendingOrder)
{
    const struct {
        std::uint32_t options;
        const char* text;
    } cases[] = {
        {0x2204, "FLD_UPR|FLD_LJS|FLD_REQ"},
        {0x0000, "FLD_NUL"},
        {0x0040, ""},                            // bit without a name
        {0x000100C0, ""},                        // unnamed and high bits only
        {0x00012204, "FLD_UPR|FLD_LJS|FLD_REQ"}, // high half ignored
        {0x8001, "FLD_LWR"},
        {0x7F3F, "FLD_LWR|FLD_MIX|FLD_UPR|FLD_PAS|FLD_DEC|FLD_CUR|FLD_NWR|FLD_LJS|FLD_RJS|"
                 "FLD_TRM|FLD_SUB|FLD_REQ|FLD_DIS"},
    };
    // std::hex affects only the failure message, which then shows the options in the notation of
    // the case list.
    for (const auto& c : cases)
        EXPECT_EQ(names::field_flag_expression(c.options), c.text) << std::hex << c.options;
}

TEST(ItemFlagExpression, NamesSetBitsInAscendingOrder)
{
    EXPECT_EQ(names::item_flag_expression(0), "ITM_NOR");
    EXPECT_EQ(names::item_flag_expression(0x01), "ITM_PUL");
    // 0x1A is 0x02 + 0x08 + 0x10, so three names are joined in that order.
    EXPECT_EQ(names::item_flag_expression(0x1A), "ITM_NSL|ITM_ALL|ITM_BEF");
    // A non-zero value without a named bit gives an empty text, not the ITM_NOR that stands for
    // zero.
    EXPECT_EQ(names::item_flag_expression(0x20), "");
}

TEST(NameTables, ValuesIndexTheirNames)
{
    // One entry more than the 16 foreground values, and below one more than the 8 background
    // values.
    EXPECT_EQ(std::size(names::foreground_colours), 17u);
    EXPECT_EQ(std::size(names::background_colours), 9u);
    EXPECT_STREQ(names::foreground_colours[11], "LCYAN");
    EXPECT_STREQ(names::border_types[5], "BOX_SPA");
    // Title positions are counted from 1 in the records, so position 2 is found at index 1. The
    // other tables are indexed by the value itself.
    EXPECT_STREQ(names::title_positions[2 - 1], "TTL_CNT");
    EXPECT_STREQ(names::centring[3], "CNT_CNT");
    EXPECT_STREQ(names::menu_types[3], "MNU_PUL");
    // The index here is a place in the choice list, not the flag's bit value: ITM_ALL is entry 2
    // but bit 0x08.
    EXPECT_STREQ(names::close_types[2], "ITM_ALL");
    EXPECT_STREQ(names::case_choices[3], "FLD_UPR");
    EXPECT_STREQ(names::justify_choices[2], "FLD_RJS");
    EXPECT_STREQ(names::input_modes[1], "FLD_CHG");
    EXPECT_STREQ(names::yes_no_words[1], "TRUE");
    // A choice list finds the entry a field's text begins with.
    EXPECT_EQ(runtime::find_name_prefix("LCYAN    ", names::foreground_colours), 11);
    // The whole name must stand at the start of the text, so an abbreviation of a name finds
    // nothing.
    EXPECT_EQ(runtime::find_name_prefix("LC", names::foreground_colours), -1);
}

TEST(KeyTable, HasEveryRowInAscendingOrder)
{
    const auto table = names::key_table();
    // Fatal, because front() and back() below need a table that is not empty.
    ASSERT_EQ(table.size(), 241u);
    std::set<std::string> seen;
    for (std::size_t i = 0; i < table.size(); ++i) {
        // insert reports false in second when the name is already in the set, which is how a
        // repeated name shows up.
        EXPECT_TRUE(seen.insert(table[i].name).second) << "duplicate " << table[i].name;
        if (i > 0) {
            // Neighbours may be equal, since some keys share a code: KEY_ENTER and SHIFT_ENTER are
            // both 0x1C0D.
            EXPECT_LE(table[i - 1].code, table[i].code) << table[i].name;
        }
    }
    EXPECT_STREQ(table.front().name, "KEY_ESC");
    EXPECT_STREQ(table.back().name, "CTRL_PGUP");
}

// The high byte is the key's scan code and the low byte its character, if it has one. The Q key is
// 0x10 throughout: ALT_Q adds 0x00, CTRL_Q 0x11, SHIFT_Q 'Q' (0x51) and KEY_Q 'q' (0x71).
TEST(KeyTable, TellingRowsHaveTheirBiosCodes)
{
    const struct {
        const char* name;
        std::uint16_t code;
    } rows[] = {
        {"KEY_ESC", 0x011B},    {"KEY_1", 0x0231},       {"CTRL_2", 0x0300},
        {"KEY_BACKSP", 0x0E08}, {"CTRL_BACKSP", 0x0E7F}, {"KEY_TAB", 0x0F09},
        {"SHIFT_TAB", 0x0F00},  {"ALT_Q", 0x1000},       {"CTRL_Q", 0x1011},
        {"SHIFT_Q", 0x1051},    {"KEY_Q", 0x1071},       {"KEY_P", 0x1970},
        {"KEY_ENTER", 0x1C0D},  {"CTRL_ENTER", 0x1C0A},  {"ALT_A", 0x1E00},
        {"CTRL_L", 0x260C},     {"SHIFT_Z", 0x2C5A},     {"KEY_M", 0x326D},
        {"KEY_SPACEBAR", 0x3920}, {"KEY_F1", 0x3B00},    {"KEY_F10", 0x4400},
        {"KEY_HOME", 0x4700},   {"SHIFT_HOME", 0x4737},  {"SHIFT_KP_5", 0x4C35},
        {"KEY_DEL", 0x5300},    {"SHIFT_DEL", 0x532E},   {"SHIFT_F1", 0x5400},
        {"SHIFT_F10", 0x5D00},  {"CTRL_F1", 0x5E00},     {"CTRL_F10", 0x6700},
        {"ALT_F1", 0x6800},     {"ALT_F10", 0x7100},     {"CTRL_G_MULT", 0x7200},
        {"CTRL_HOME", 0x7700},  {"ALT_1", 0x7800},       {"ALT_0", 0x8100},
        {"ALT_EQUAL", 0x8300},  {"CTRL_PGUP", 0x8400},
    };
    for (const auto& row : rows)
        EXPECT_EQ(names::key_code(row.name), row.code) << row.name;
}

TEST(KeyName, AnswersTheFirstRowAndKeyNoneWhenAbsent)
{
    // SHIFT_ENTER has this code too; the row that comes first in the table wins.
    EXPECT_EQ(names::key_name(0x1C0D), "KEY_ENTER");
    EXPECT_EQ(names::key_name(0x0E08), "KEY_BACKSP");
    EXPECT_EQ(names::key_name(0x0000), "KEY_NONE");
    EXPECT_EQ(names::key_name(0x1234), "KEY_NONE");
    EXPECT_EQ(names::key_name(0x8400), "CTRL_PGUP");
    // strlen runs to a terminating zero, so the answer has to be a view of a terminated string.
    // KEY_HOME has 8 characters.
    EXPECT_EQ(std::strlen(names::key_name(0x4700).data()), 8u);  // a C string
    // Every name but the two shadowed ones comes back from its own code.
    for (const names::KeyName& row : names::key_table()) {
        // These two rows follow another row with the same code, so a search by code stops before
        // it reaches them.
        const bool shadowed = std::string_view(row.name) == "SHIFT_BACKSP" ||
                              std::string_view(row.name) == "SHIFT_ENTER";
        // Comparing the result with !shadowed checks both directions: an ordinary name must come
        // back, and a shadowed one must not.
        EXPECT_EQ(names::key_name(row.code) == row.name, !shadowed) << row.name;
    }
}

TEST(KeyCode, TrimsTheTextAndAnswersZeroWhenAbsent)
{
    EXPECT_EQ(names::key_code("KEY_F2   "), 0x3C00);
    // A search by name does reach a shadowed row, unlike the search by code.
    EXPECT_EQ(names::key_code("SHIFT_ENTER"), 0x1C0D);
    // 0 is both the value of KEY_NONE and the answer for an unknown name, so a caller cannot tell
    // the two apart.
    EXPECT_EQ(names::key_code("KEY_NONE"), 0);
    EXPECT_EQ(names::key_code("   "), 0);
    EXPECT_EQ(names::key_code(""), 0);
    EXPECT_EQ(names::key_code(" KEY_F2"), 0);  // only the right end is trimmed
    EXPECT_EQ(names::key_code("key_f2"), 0);
}

TEST(TextTests, BlankTrimAndFill)
{
    EXPECT_TRUE(names::is_blank(""));
    // Control characters such as \x01 count as blank, not only spaces and tabs.
    EXPECT_TRUE(names::is_blank(" \t\x01 "));
    EXPECT_FALSE(names::is_blank("  x "));
    // Where char is signed, 0xB1 is negative, and a plain comparison with the space would take it
    // for a control character.
    EXPECT_FALSE(names::is_blank("\xB1"));  // shade characters are not blank
    EXPECT_EQ(names::right_trim("ab \t\n "), "ab");
    EXPECT_EQ(names::right_trim(" a b"), " a b");
    EXPECT_EQ(names::right_trim("   "), "");

    std::string text = "abc";
    // The length is exact in both directions: a shorter text is padded with blanks, and a longer
    // one is cut, as the call with 2 shows.
    names::fill_to_length(text, 6);
    EXPECT_EQ(text, "abc   ");
    names::fill_to_length(text, 2);
    EXPECT_EQ(text, "ab");

    std::array<char, 8> buffer{};
    // Three bytes, so that the terminator is copied along with the two letters.
    std::memcpy(buffer.data(), "ab", 3);
    names::fill_to_length(buffer, 5);
    EXPECT_STREQ(buffer.data(), "ab   ");
    names::fill_to_length(buffer, 1);
    EXPECT_STREQ(buffer.data(), "a");
    // Eight bytes hold seven characters and the terminator, so a request for 20 ends as "a" and
    // six blanks.
    names::fill_to_length(buffer, 20);  // cut to what the buffer holds
    EXPECT_STREQ(buffer.data(), "a      ");
}

}  // namespace

// Proves that the SDK's key constants (krvnkeys.def) and the designer's
// key-name table agree: every constant, listed by name, has the table's code
// for that name, and the list covers the whole table in its order.
#include "dialogs/names.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string_view>

#include "krvnkeys.def"

namespace {

// Pairs the spelling of a constant with its value, so that the test can compare both with the
// table row of the same index.
struct Constant {
    const char* name;
    // Brace initialisation allows no narrowing of a constant that does not fit, so a key value
    // above 0xFFFF would stop the compilation here instead of being cut to 16 bits.
    std::uint16_t code;
};

// The # operator takes the argument's spelling before any macro expansion, while the second n
// becomes the value. K(KEY_ESC) therefore gives {"KEY_ESC", 0x011B}. Name and value come from one
// token and cannot drift apart, and a name the header lacks does not compile.
#define K(n) Constant{#n, n}
// The order is part of the check, because rows are compared by index: a new constant has to go in
// at the place its name has in the key table. Constants that share a code still need their own
// rows, as KEY_ENTER and SHIFT_ENTER do with 0x1C0D.
constexpr Constant constants[] = {
    K(KEY_ESC), K(KEY_EXCLAIM), K(KEY_1), K(CTRL_2), K(KEY_2), K(KEY_AT),
    K(KEY_POUND), K(KEY_3), K(KEY_DOLLAR), K(KEY_4), K(KEY_PERCENT), K(KEY_5),
    K(CTRL_6), K(KEY_6), K(KEY_CARET), K(KEY_AND), K(KEY_7), K(KEY_ASTERISK),
    K(KEY_8), K(KEY_OPENPAREN), K(KEY_9), K(KEY_CLOSEPAREN), K(KEY_0),
    K(KEY_MINUS), K(KEY_UNDERSCORE), K(KEY_PLUS), K(KEY_EQUAL), K(KEY_BACKSP),
    K(SHIFT_BACKSP), K(CTRL_BACKSP), K(SHIFT_TAB), K(KEY_TAB), K(ALT_Q),
    K(CTRL_Q), K(SHIFT_Q), K(KEY_Q), K(ALT_W), K(CTRL_W), K(SHIFT_W),
    K(KEY_W), K(ALT_E), K(CTRL_E), K(SHIFT_E), K(KEY_E), K(ALT_R), K(CTRL_R),
    K(SHIFT_R), K(KEY_R), K(ALT_T), K(CTRL_T), K(SHIFT_T), K(KEY_T), K(ALT_Y),
    K(CTRL_Y), K(SHIFT_Y), K(KEY_Y), K(ALT_U), K(CTRL_U), K(SHIFT_U),
    K(KEY_U), K(ALT_I), K(CTRL_I), K(SHIFT_I), K(KEY_I), K(ALT_O), K(CTRL_O),
    K(SHIFT_O), K(KEY_O), K(ALT_P), K(CTRL_P), K(SHIFT_P), K(KEY_P),
    K(KEY_RSQBRKT), K(KEY_RCURLYBRKT), K(KEY_LSQBRKT), K(KEY_LCURLYBRKT),
    K(CTRL_ENTER), K(KEY_ENTER), K(SHIFT_ENTER), K(ALT_A), K(CTRL_A),
    K(SHIFT_A), K(KEY_A), K(ALT_S), K(CTRL_S), K(SHIFT_S), K(KEY_S), K(ALT_D),
    K(CTRL_D), K(SHIFT_D), K(KEY_D), K(ALT_F), K(CTRL_F), K(SHIFT_F),
    K(KEY_F), K(ALT_G), K(CTRL_G), K(SHIFT_G), K(KEY_G), K(ALT_H), K(CTRL_H),
    K(SHIFT_H), K(KEY_H), K(ALT_J), K(CTRL_J), K(SHIFT_J), K(KEY_J), K(ALT_K),
    K(CTRL_K), K(SHIFT_K), K(KEY_K), K(ALT_L), K(CTRL_L), K(SHIFT_L),
    K(KEY_L), K(KEY_COLON), K(KEY_SEMICOLON), K(KEY_DBLQUOTE), K(KEY_RQUOTE),
    K(KEY_LQUOTE), K(KEY_TILDE), K(KEY_BACKSLASH), K(KEY_OR), K(ALT_Z),
    K(CTRL_Z), K(SHIFT_Z), K(KEY_Z), K(ALT_X), K(CTRL_X), K(SHIFT_X),
    K(KEY_X), K(ALT_C), K(CTRL_C), K(SHIFT_C), K(KEY_C), K(ALT_V), K(CTRL_V),
    K(SHIFT_V), K(KEY_V), K(ALT_B), K(CTRL_B), K(SHIFT_B), K(KEY_B), K(ALT_N),
    K(CTRL_N), K(SHIFT_N), K(KEY_N), K(ALT_M), K(CTRL_M), K(SHIFT_M),
    K(KEY_M), K(KEY_COMMA), K(KEY_LESSTHAN), K(KEY_PERIOD), K(KEY_GRTRTHAN),
    K(KEY_SLASH), K(KEY_QMARK), K(KEY_G_MULT), K(KEY_SPACEBAR), K(KEY_F1),
    K(KEY_F2), K(KEY_F3), K(KEY_F4), K(KEY_F5), K(KEY_F6), K(KEY_F7),
    K(KEY_F8), K(KEY_F9), K(KEY_F10), K(KEY_HOME), K(SHIFT_HOME),
    K(KEY_UPARROW), K(SHIFT_UPARROW), K(KEY_PGUP), K(SHIFT_PGUP),
    K(KEY_G_MINUS), K(KEY_LARROW), K(SHIFT_LARROW), K(SHIFT_KP_5),
    K(KEY_RARROW), K(SHIFT_RARROW), K(KEY_G_PLUS), K(KEY_END), K(SHIFT_END),
    K(KEY_DNARROW), K(SHIFT_DNARROW), K(KEY_PGDN), K(SHIFT_PGDN),
    K(KEY_INSERT), K(SHIFT_INS), K(KEY_DEL), K(SHIFT_DEL), K(SHIFT_F1),
    K(SHIFT_F2), K(SHIFT_F3), K(SHIFT_F4), K(SHIFT_F5), K(SHIFT_F6),
    K(SHIFT_F7), K(SHIFT_F8), K(SHIFT_F9), K(SHIFT_F10), K(CTRL_F1),
    K(CTRL_F2), K(CTRL_F3), K(CTRL_F4), K(CTRL_F5), K(CTRL_F6), K(CTRL_F7),
    K(CTRL_F8), K(CTRL_F9), K(CTRL_F10), K(ALT_F1), K(ALT_F2), K(ALT_F3),
    K(ALT_F4), K(ALT_F5), K(ALT_F6), K(ALT_F7), K(ALT_F8), K(ALT_F9),
    K(ALT_F10), K(CTRL_G_MULT), K(CTRL_LARROW), K(CTRL_RARROW), K(CTRL_END),
    K(CTRL_PGDN), K(CTRL_HOME), K(ALT_1), K(ALT_2), K(ALT_3), K(ALT_4),
    K(ALT_5), K(ALT_6), K(ALT_7), K(ALT_8), K(ALT_9), K(ALT_0), K(ALT_MINUS),
    K(ALT_EQUAL), K(CTRL_PGUP),
};
#undef K

TEST(KeyConstants, MatchTheKeyNameTableRowByRow)
{
    const auto table = names::key_table();
    // This must be the fatal form of the check. With lists of different length the loop below
    // would index past the end of the shorter one.
    ASSERT_EQ(std::size(constants), table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        // Wrapping one side in a string_view compares the characters; two plain char pointers
        // would be compared by address.
        EXPECT_EQ(std::string_view(constants[i].name), table[i].name) << "row " << i;
        EXPECT_EQ(constants[i].code, table[i].code) << constants[i].name;
    }
    // KEY_NONE has no row in the table, so the loop does not reach it. Its value matters because
    // names::key_code answers 0 for a text it cannot find.
    EXPECT_EQ(KEY_NONE, 0);
}

}  // namespace

// term_keys_test.cpp - terminal input to BIOS codes, as tables of cases.
#include "term/term_keys.h"

#include <curses.h>
#include <gtest/gtest.h>

#include "kvkit.h"

#include <random>
#include <set>
#include <string>

namespace kit::term {
namespace {

struct CodeCase {
  int code;  // curses key code
  int key;   // BIOS code expected
};

TEST(TermKeys, CursesFunctionKeyCodes) {
  const CodeCase cases[] = {
      {KEY_UP, 0x4800},      {KEY_DOWN, 0x5000},     {KEY_LEFT, 0x4B00},
      {KEY_RIGHT, 0x4D00},   {KEY_HOME, 0x4700},     {KEY_END, 0x4F00},
      {KEY_PPAGE, 0x4900},   {KEY_NPAGE, 0x5100},    {KEY_IC, 0x5200},
      {KEY_DC, 0x5300},      {KEY_BTAB, 0x0F00},     {KEY_BACKSPACE, 0x0E08},
      {KEY_ENTER, 0x1C0D},   {KEY_SLEFT, 0x4B34},    {KEY_SRIGHT, 0x4D36},
      {KEY_SR, 0x4838},      {KEY_SF, 0x5032},       {KEY_SHOME, 0x4737},
      {KEY_SEND, 0x4F31},    {KEY_SDC, 0x532E},      {KEY_SIC, 0x5230},
      {KEY_F(1), 0x3B00},    {KEY_F(10), 0x4400},    {KEY_F(12), 0x8600},
      {KEY_F(13), 0x5400},   {KEY_F(15), 0x5600},    {KEY_F(22), 0x5D00},
      {KEY_F(25), 0x5E00},   {KEY_F(33), 0x6600},    {KEY_F(34), 0x6700},
      {KEY_F(49), 0x6800},   {KEY_F(58), 0x7100},    {KEY_F(61), 0},
      {KEY_MOUSE, 0},        {KEY_RESIZE, 0},        {0, 0},
  };
  for (const CodeCase &c : cases)
    EXPECT_EQ(key_of_curses(c.code), c.key) << "curses code " << c.code;
}

struct CharCase {
  char32_t ch;
  int key;
};

TEST(TermKeys, CharactersControlsAndUnicode) {
  const CharCase cases[] = {
      {U'\r', 0x1C0D},  // Enter
      {U'\n', 0x1C0A},  // Ctrl-J is Ctrl-Enter
      {0x7F, 0x0E08},   // Backspace as DEL
      {0x08, 0x0E08},   // Backspace as ^H
      {0x09, 0x0F09},   // Tab
      {0x1B, 0x011B},   // Esc
      {0x03, 0x2E03},   // Ctrl-C is a key like any other
      {0x01, 0x1E01},   // Ctrl-A
      {0x11, 0x1011},   // Ctrl-Q
      {0x00, 0x0300},   // Ctrl-2
      {U'a', 0x1E61},   {U'A', 0x1E41}, {U'p', 0x1970}, {U' ', 0x3920},
      {U'1', 0x0231},   {U'!', 0x0221}, {U'~', 0x297E},
      {U'\u2592', 0x00B1},  // medium shade
      {U'\u00e9', 0x0082},  // e acute
      {U'\u2554', 0x00C9},  // double top-left corner
      {U'\u20ac', 0},       // euro sign: not in code page 437
      {0x85, 0},            // C1 control
  };
  for (const CharCase &c : cases)
    EXPECT_EQ(key_of_char(c.ch), c.key) << "char U+" << std::hex << static_cast<int>(c.ch);
}

struct BytesCase {
  std::string bytes;
  bool complete;     // no more input waiting
  int key;
  std::size_t used;  // 0: wait for more
};

TEST(TermKeys, DecodeBytes) {
  const BytesCase cases[] = {
      // xterm modified keys
      {"\033[1;2R", true, 0x5600, 6},   // Shift-F3
      {"\033[20;5~", true, 0x6600, 7},  // Ctrl-F9
      {"\033[1;5D", true, 0x7300, 6},   // Ctrl-Left
      {"\033[1;5C", true, 0x7400, 6},   // Ctrl-Right
      {"\033[1;2A", true, 0x4838, 6},   // Shift-Up
      {"\033[1;3B", true, 0xA000, 6},   // Alt-Down
      {"\033[5;5~", true, 0x8400, 6},   // Ctrl-PgUp
      {"\033[6;5~", true, 0x7600, 6},   // Ctrl-PgDn
      {"\033[3;2~", true, 0x532E, 6},   // Shift-Del
      {"\033[1;5H", true, 0x7700, 6},   // Ctrl-Home
      {"\033[1;5F", true, 0x7500, 6},   // Ctrl-End
      {"\033[15;3~", true, 0x6C00, 7},  // Alt-F5
      {"\033[24;2~", true, 0x8800, 7},  // Shift-F12
      {"\033[1;6D", true, 0x7300, 6},   // Ctrl-Shift-Left: Ctrl wins
      {"\033[1;9P", true, 0x6800, 6},   // Meta-F1 is Alt-F1
      // plain keys in both cursor modes and the console forms
      {"\033[A", true, 0x4800, 3},
      {"\033OD", true, 0x4B00, 3},
      {"\033OP", true, 0x3B00, 3},
      {"\033O2P", true, 0x5400, 4},
      {"\033[4~", true, 0x4F00, 4},
      {"\033[11~", true, 0x3B00, 5},
      {"\033OM", true, 0x1C0D, 3},      // keypad Enter
      // Alt: ESC, then the key
      {"\033x", true, 0x2D00, 2},
      {"\033X", true, 0x2D00, 2},
      {"\0331", true, 0x7800, 2},
      {"\033=", true, 0x8300, 2},
      {"\033\r", true, 0x1C00, 2},
      {"\033[", true, 0x1A00, 2},       // Alt-[ alone
      {"\033O", true, 0x1800, 2},       // Alt-O alone
      // Esc and incomplete input
      {"\033", true, 0x011B, 1},
      {"\033", false, 0, 0},
      {"\033\033", true, 0x011B, 1},
      {"\033[1;", false, 0, 0},
      {"\033[1;", true, 0, 4},          // cut off: dropped
      {"\033[1;2Rx", true, 0x5600, 6},  // the rest is the next key
      // unknown and malformed sequences are dropped whole
      {"\033[99~", true, 0, 5},
      {"\033[1;2;3A", true, 0, 8},
      // too long for a key: dropped whole, none of it typed
      {"\033[12345678901234567890123456", true, 0, 28},
      {"\033[12345678901234567890123456", false, 0, 0},
      {"\033[<00000000000000000000000000000001;5;5Mx", true, 0, 40},
      {"\033[" + std::string(300, '1') + "~", false, 0, 256},  // no end in sight
      {"\033[1\001", true, 0, 3},
      // UTF-8
      {"\xe2\x96\x92", true, 0x00B1, 3},
      {"\xe2\x96", false, 0, 0},
      {"\xe2\x96", true, 0, 2},
      {"\xff", true, 0, 1},
      {"\xc0\xaf", true, 0, 1},         // overlong
      {"\xed\xa0\x80", true, 0, 3},     // surrogate
      {"q", true, 0x1071, 1},
  };
  for (const BytesCase &c : cases) {
    const Decoded d = decode_bytes(c.bytes, c.complete);
    EXPECT_EQ(d.key, c.key) << testing::PrintToString(c.bytes);
    EXPECT_EQ(d.used, c.used) << testing::PrintToString(c.bytes);
  }
}

struct MouseCase {
  std::string bytes;
  bool complete;
  bool valid;
  int action, button, row, col;
  std::size_t used;
};

// Mouse reports in both forms: presses, drags and releases with 1-based
// cells that become 0-based; wheel turns, moves without a button and
// malformed reports are no event but are used up whole.
TEST(TermKeys, MouseReports) {
  const MouseCase cases[] = {
      {"\033[<0;11;6M", true, true, MS_PRESS, MS_LEFT, 5, 10, 10},
      {"\033[<2;1;1M", true, true, MS_PRESS, MS_RIGHT, 0, 0, 9},
      {"\033[<1;80;50M", true, true, MS_PRESS, MS_MIDDLE, 49, 79, 11},
      {"\033[<32;12;7M", true, true, MS_DRAG, MS_LEFT, 6, 11, 11},
      {"\033[<0;12;7m", true, true, MS_RELEASE, MS_LEFT, 6, 11, 10},
      {"\033[<16;3;4M", true, true, MS_PRESS, MS_LEFT, 3, 2, 10},   // with Ctrl
      {"\033[<0;300;4M", true, true, MS_PRESS, MS_LEFT, 3, 299, 11},  // beyond 223
      {"\033[<64;3;4M", true, false, 0, 0, 0, 0, 10},                // wheel
      {"\033[<35;3;4M", true, false, 0, 0, 0, 0, 10},                // move, no button
      {"\033[<0;0;4M", true, false, 0, 0, 0, 0, 9},                 // no cell 0
      {"\033[<0;3M", true, false, 0, 0, 0, 0, 7},
      {"\033[<0;3;4;5M", true, false, 0, 0, 0, 0, 11},
      {"\033[<0;3;4", false, false, 0, 0, 0, 0, 0},                  // more to come
      {"\033[<0;3;4Mq", true, true, MS_PRESS, MS_LEFT, 3, 2, 9},
      // X10: ESC [ M, then button, column and row, each plus 32
      {"\033[M +&", true, true, MS_PRESS, MS_LEFT, 5, 10, 6},
      {"\033[M\"!!", true, true, MS_PRESS, MS_RIGHT, 0, 0, 6},
      {"\033[M@,'", true, true, MS_DRAG, MS_LEFT, 6, 11, 6},
      {"\033[M#,'", true, true, MS_RELEASE, -1, 6, 11, 6},
      {"\033[M`!!", true, false, 0, 0, 0, 0, 6},                     // wheel
      {"\033[M ", false, false, 0, 0, 0, 0, 0},
      {"\033[M ", true, false, 0, 0, 0, 0, 4},
  };
  for (const MouseCase &c : cases) {
    const Decoded d = decode_bytes(c.bytes, c.complete);
    const std::string what = testing::PrintToString(c.bytes);
    EXPECT_EQ(d.key, 0) << what;
    EXPECT_EQ(d.used, c.used) << what;
    EXPECT_EQ(d.mouse.valid, c.valid) << what;
    if (!c.valid || !d.mouse.valid) continue;
    EXPECT_EQ(d.mouse.action, c.action) << what;
    EXPECT_EQ(d.mouse.button, c.button) << what;
    EXPECT_EQ(d.mouse.row, c.row) << what;
    EXPECT_EQ(d.mouse.col, c.col) << what;
  }
}

// What the backend binds with define_key must decode the same way through
// both paths, and no sequence may be bound twice.
TEST(TermKeys, ModifiedSequencesAgreeWithDecoder) {
  const auto sequences = modified_sequences();
  ASSERT_FALSE(sequences.empty());
  std::set<std::string> seen;
  for (std::size_t i = 0; i < sequences.size(); ++i) {
    const Sequence &s = sequences[i];
    EXPECT_TRUE(seen.insert(s.bytes).second) << testing::PrintToString(s.bytes);
    EXPECT_NE(s.key, 0) << testing::PrintToString(s.bytes);
    const Decoded d = decode_bytes(s.bytes, true);
    EXPECT_EQ(d.key, s.key) << testing::PrintToString(s.bytes);
    EXPECT_EQ(d.used, s.bytes.size()) << testing::PrintToString(s.bytes);
    EXPECT_EQ(key_of_curses(sequence_code_base + static_cast<int>(i)), s.key);
  }
  EXPECT_EQ(key_of_curses(sequence_code_base + static_cast<int>(sequences.size())), 0);
}

// Whatever the bytes, decoding complete input always moves on and never
// reads past the end (the fuzz target checks the same without a seed).
TEST(TermKeys, DecodeAlwaysProgresses) {
  std::mt19937 random(2026);
  const std::string alphabet = "\033[O;0123456789~ABCDPQRS<Mm\xe2\x96\x92\xc3\xff\r\n\x7f" "az ";
  for (int round = 0; round < 20000; ++round) {
    std::string bytes;
    const int length = static_cast<int>(random() % 12);
    for (int i = 0; i < length; ++i) bytes += alphabet[random() % alphabet.size()];
    std::string_view rest = bytes;
    while (!rest.empty()) {
      const Decoded d = decode_bytes(rest, true);
      ASSERT_GE(d.used, 1u) << testing::PrintToString(bytes);
      ASSERT_LE(d.used, rest.size()) << testing::PrintToString(bytes);
      rest.remove_prefix(d.used);
    }
  }
}

}  // namespace
}  // namespace kit::term

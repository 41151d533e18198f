// cp437_test.cpp - the code page 437 character set on the terminal.
#include "term/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace kit::term {
namespace {

TEST(Cp437, UnicodeOfShadesBlocksAndBoxes) {
  const struct {
    std::uint8_t byte;
    char32_t ch;
  } cases[] = {
      {0xB0, 0x2591}, {0xB1, 0x2592}, {0xB2, 0x2593}, {0xDB, 0x2588},
      {0xC4, 0x2500}, {0xB3, 0x2502}, {0xDA, 0x250C}, {0xD9, 0x2518},
      {0xCD, 0x2550}, {0xBA, 0x2551}, {0xC9, 0x2554}, {0xBC, 0x255D},
      {0xCE, 0x256C}, {0xC5, 0x253C}, {0x41, U'A'},   {0x00, U' '},
      {0x01, 0x263A}, {0x7F, 0x2302}, {0x82, 0x00E9}, {0xE1, 0x00DF},
      {0xFF, 0x00A0},
  };
  for (const auto &c : cases)
    EXPECT_EQ(unicode_of_cp437(c.byte), c.ch) << "byte " << std::hex << int{c.byte};
}

// The upper half is one-to-one, so every byte typed comes back as itself.
TEST(Cp437, UpperHalfRoundTrips) {
  std::set<char32_t> seen;
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    const char32_t ch = unicode_of_cp437(static_cast<std::uint8_t>(byte));
    EXPECT_TRUE(seen.insert(ch).second) << "byte " << std::hex << byte;
    EXPECT_EQ(cp437_of_unicode(ch), byte);
  }
  EXPECT_EQ(cp437_of_unicode(U'A'), -1);
  EXPECT_EQ(cp437_of_unicode(0x20AC), -1);
}

// Without UTF-8 every box-drawing and shade byte takes a line-drawing
// character; ASCII stays itself.
TEST(Cp437, NarrowFallback) {
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    const char32_t ch = unicode_of_cp437(static_cast<std::uint8_t>(byte));
    const Narrow n = narrow_of_cp437(static_cast<std::uint8_t>(byte));
    if ((ch >= 0x2500 && ch <= 0x256C) || (ch >= 0x2588 && ch <= 0x2593)) {
      EXPECT_TRUE(n.acs) << "byte " << std::hex << byte;
    }
    EXPECT_TRUE(n.acs || (n.ch >= 0x20 && n.ch < 0x7F)) << "byte " << std::hex << byte;
  }
  EXPECT_EQ(narrow_of_cp437(0xB1).ch, 'a');
  EXPECT_EQ(narrow_of_cp437(0xC9).ch, 'l');
  EXPECT_EQ(narrow_of_cp437('x').ch, 'x');
  EXPECT_FALSE(narrow_of_cp437('x').acs);
}

}  // namespace
}  // namespace kit::term

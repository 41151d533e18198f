// picture_test.cpp - picture parsing, widths, what positions take, display.
#include <gtest/gtest.h>

#include "form/picture.h"
#include "kvkit.h"

namespace kit::form {
namespace {

// The two expectations go together: an invalid picture needs width 0 and a null `shown`, because
// the loop compares the parse result with whether `shown` is set.
struct WidthCase {
  const char *picture;
  int width;     // 0: invalid
  const char *shown;  // with a blank text; nullptr when invalid
};

TEST(Picture, WidthAndDisplay) {
  // Width counts input positions only, while the display also holds quoted text. "'('999') '999"
  // has six 9s, so its width is 6, yet it shows nine characters: 1 + 3 + 2 + 3. A blank outside
  // quotes adds to neither, so "9 9" shows two characters, but the blank inside "a b" is kept.
  const WidthCase cases[] = {
      {.picture = "999", .width = 3, .shown = "   "},
      {.picture = "'Tel: '999", .width = 3, .shown = "Tel:    "},
      {.picture = "<ABC>99", .width = 3, .shown = "   "},
      {.picture = "[0-9]XX", .width = 3, .shown = "   "},
      {.picture = "'('999') '999", .width = 6, .shown = "(   )    "},
      {.picture = "\"a b\" 99", .width = 2, .shown = "a b  "},
      {.picture = "9 9", .width = 2, .shown = "  "},
      {.picture = "#%9$?*ADFHLMPTUWXY", .width = 18, .shown = "                  "},
      {.picture = "99.99", .width = 0, .shown = nullptr},
      {.picture = "'abc", .width = 0, .shown = nullptr},
      {.picture = "<ab", .width = 0, .shown = nullptr},
      {.picture = "[a-z", .width = 0, .shown = nullptr},
      {.picture = "<>9", .width = 0, .shown = nullptr},    // sets that take nothing
      {.picture = "[]9", .width = 0, .shown = nullptr},
      {.picture = "[z-a]9", .width = 0, .shown = nullptr},
      {.picture = "Z9", .width = 0, .shown = nullptr},
      {.picture = "9!", .width = 0, .shown = nullptr},
      {.picture = "'only text'", .width = 0, .shown = nullptr},
      {.picture = "", .width = 0, .shown = nullptr},
  };
  for (const WidthCase &c : cases) {
    SCOPED_TRACE(c.picture);
    EXPECT_EQ(picture_width(c.picture), c.width);
    EXPECT_EQ(PicWidth(c.picture), c.width);
    auto pic = parse_picture(c.picture);
    // ASSERT rather than EXPECT: a mismatch ends the test here, before a row's null `shown` could
    // be compared with a displayed text.
    ASSERT_EQ(pic.has_value(), c.shown != nullptr);
    if (pic) {
      EXPECT_EQ(show_picture(*pic, "", false), c.shown);
    }
  }
  // A null picture is answered like a malformed one, with 0.
  EXPECT_EQ(PicWidth(nullptr), 0);
}

TEST(Picture, ShowsTextAndPasswords) {
  auto pic = parse_picture("'('999') '999");
  ASSERT_TRUE(pic);
  // The text holds only what was typed. Its six characters fill the input positions from left to
  // right, and the brackets and the blank come from the picture.
  EXPECT_EQ(show_picture(*pic, "555123", false), "(555) 123");
  // In password mode a blank in the text stays blank and the other characters turn into stars. The
  // four characters of "55 1" give star, star, blank, star, and the two positions past the end of
  // the text show blanks.
  EXPECT_EQ(show_picture(*pic, "55 1", true), "(** ) *  ");
  // These are offsets into the displayed string: "(" is at 0 and ") " at 4 and 5, so input lies at
  // 1 to 3 and 6 to 8. The outer parentheses keep the macro from splitting the list at its commas.
  EXPECT_EQ((std::vector<int>{1, 2, 3, 6, 7, 8}), pic->input_at);
}

struct TakeCase {
  char picture;   // a one-position picture, '<' and '[' use the sets below
  // `taken` and `stored` run in parallel and must have equal length, since the loop uses one index
  // for both.
  const char *taken;     // typed characters that are taken, as stored
  const char *stored;    // what each of `taken` becomes
  const char *refused;
};

TEST(Picture, WhatEachPositionTakes) {
  // U, L, T and Y change the case of what they take, for example 'a' under U is stored as 'A'. A,
  // M and H keep it as typed.
  const TakeCase cases[] = {
      {.picture = '9', .taken = "09", .stored = "09", .refused = "a -+."},
      {.picture = '#', .taken = "5+- ", .stored = "5+- ", .refused = "a."},
      {.picture = '%', .taken = "7 ", .stored = "7 ", .refused = "-x"},
      {.picture = '$', .taken = "1$.,", .stored = "1$.,", .refused = "a "},
      {.picture = '?', .taken = "a !~", .stored = "a !~", .refused = ""},
      {.picture = 'A', .taken = "aZ ", .stored = "aZ ", .refused = "1_"},
      {.picture = 'U', .taken = "aZ", .stored = "AZ", .refused = "1 "},
      {.picture = 'L', .taken = "aZ", .stored = "az", .refused = "1 "},
      {.picture = 'M', .taken = "aZ", .stored = "aZ", .refused = "1 "},
      {.picture = 'H', .taken = "0fA", .stored = "0fA", .refused = "g "},
      {.picture = 'D', .taken = "3", .stored = "3", .refused = "/a"},
      {.picture = 'T', .taken = "tF", .stored = "TF", .refused = "yx"},
      {.picture = 'Y', .taken = "yN", .stored = "YN", .refused = "tx"},
      {.picture = 'F', .taken = "a.-_", .stored = "a.-_", .refused = "/ *?"},
      {.picture = 'P', .taken = "a/.", .stored = "a/.", .refused = " *"},
      {.picture = 'W', .taken = "a1_", .stored = "a1_", .refused = "-. "},
  };
  for (const TakeCase &c : cases) {
    SCOPED_TRACE(std::string(1, c.picture));
    auto pic = parse_picture(std::string(1, c.picture));
    ASSERT_TRUE(pic);
    const Element &e = pic->input(0);
    for (std::size_t i = 0; c.taken[i]; ++i) {
      auto got = take_char(e, static_cast<unsigned char>(c.taken[i]));
      ASSERT_TRUE(got) << c.taken[i];
      EXPECT_EQ(*got, static_cast<unsigned char>(c.stored[i]));
    }
    // An empty `refused`, as for '?', skips this loop.
    for (const char *r = c.refused; *r; ++r) EXPECT_FALSE(take_char(e, static_cast<unsigned char>(*r))) << *r;
  }
}

TEST(Picture, SetsTakeTheirCharactersInEitherCase) {
  auto listed = parse_picture("<ABC>");
  // Three parts: the range a to c, the single character 0, and a final hyphen that stands for
  // itself because no range end follows it.
  auto ranged = parse_picture("[a-c0-]");
  ASSERT_TRUE(listed && ranged);
  EXPECT_EQ(take_char(listed->input(0), 'B'), 'B');
  // The stored character has the case written in the set, not the typed one: 'b' becomes 'B' here,
  // and 'A' becomes 'a' in the range below.
  EXPECT_EQ(take_char(listed->input(0), 'b'), 'B');
  EXPECT_FALSE(take_char(listed->input(0), 'D'));
  EXPECT_EQ(take_char(ranged->input(0), 'c'), 'c');
  EXPECT_EQ(take_char(ranged->input(0), 'A'), 'a');
  EXPECT_EQ(take_char(ranged->input(0), '-'), '-');
  EXPECT_EQ(take_char(ranged->input(0), '0'), '0');
  // Would be taken if "0-" were read as a range with an open end.
  EXPECT_FALSE(take_char(ranged->input(0), '1'));
}

}  // namespace
}  // namespace kit::form

// The window stack: hiding, activating, shadows, centring, border texts,
// moving, resizing, scrolling and finding windows at a cell.
#include <string>

#include "fixture.h"

using kit::Cell;
using kit::headless::cell;
using kit::headless::frame;
using kit::headless::Options;
using kit::headless::row_text;
using kit_test::Kit;
using kit_test::text_at;

namespace {

// Compares whole frames, so that any cell wrongly kept or lost by hiding shows up. Hiding B makes
// A active, and unhiding makes B active and topmost again.
TEST_F(Kit, HiddenWindowLeavesTheScreenBelowAndComesBackOnTop) {
  VidFill(0xB1, 0x78);
  int a = Wopen(2, 2, 10, 30, BOX_SNG, 0x1E, 0x1E);
  Wprts(0, 0, 0x1E, "A");
  kit::Frame only_a = frame();
  int b = Wopen(5, 10, 15, 50, BOX_DBL, 0x30, 0x30);
  Wprts(0, 0, 0x30, "B");
  kit::Frame with_b = frame();
  EXPECT_EQ(Whide(), b);
  EXPECT_EQ(frame().cells, only_a.cells);
  EXPECT_EQ(Wactive(), a);
  ASSERT_EQ(Wprts(1, 0, 0x1E, "x"), 0);  // prints go to A now
  ASSERT_EQ(Wunhide(b), 0);
  EXPECT_EQ(Wactive(), b);
  // Interior cell (0,0) of B lies one inside its corner (5,10), at (6,11). Row 1 of A is at screen
  // row 2 + 1 + 1 = 4, column 3, outside B.
  EXPECT_EQ(cell(6, 11).ch, 'B');
  EXPECT_EQ(cell(4, 3).ch, 'x');
  // The x has to be blanked before the comparison, because with_b was taken without it. Prints go
  // to the active window, so A is activated for this and B put back on top.
  Wactivate(a);
  Wprts(1, 0, 0x1E, " ");
  Wactivate(b);
  EXPECT_EQ(frame().cells, with_b.cells);
}

// The windows share rows 5 to 10 and columns 10 to 30. Cell (6,20) lies in both and shows
// whichever is on top, while (12,20) lies only in the second.
TEST_F(Kit, ActivatingBringsAWindowOverTheOthers) {
  int a = Wopen(2, 2, 10, 30, BOX_SNG, 0x1E, 0x1E);
  Wopen(5, 10, 15, 50, BOX_DBL, 0x30, 0x30);
  EXPECT_EQ(cell(6, 20).attr, 0x30);
  ASSERT_EQ(Wactivate(a), 0);
  EXPECT_EQ(Wactive(), a);
  EXPECT_EQ(cell(6, 20).attr, 0x1E);
  EXPECT_EQ(cell(12, 20).attr, 0x30);
}

TEST_F(Kit, ShadowKeepsTheCharactersBelowInTheShadowAttribute) {
  VidFill(0xB1, 0x78);
  Wopen(0, 0, 5, 79, BOX_SPA, 0, 0x07);
  // This window has no frame, so its text starts at column 0 and each character is the last digit
  // of its column: column 13 shows 3. That tells whether the shadow kept the right character.
  for (int r = 0; r < 6; ++r) Wprts(r, 0, 0x1F, "0123456789012345678901234567890123456789");
  Wopen(1, 4, 3, 12, BOX_SNG, 0x4E, 0x4E);
  ASSERT_EQ(Wshadow(0x08), 0);
  // Right of the window: two columns from the second row to the last.
  EXPECT_EQ(cell(1, 13), (Cell{.ch = '3', .attr = 0x1F}));
  EXPECT_EQ(cell(2, 13), (Cell{.ch = '3', .attr = 0x08}));
  EXPECT_EQ(cell(3, 14), (Cell{.ch = '4', .attr = 0x08}));
  EXPECT_EQ(cell(2, 15), (Cell{.ch = '5', .attr = 0x1F}));
  // Below it: the row shifted two columns right.
  EXPECT_EQ(cell(4, 5), (Cell{.ch = '5', .attr = 0x1F}));
  // The window covers columns 4 to 12, so the shadow in row 4 covers 6 to 14.
  EXPECT_EQ(cell(4, 6), (Cell{.ch = '6', .attr = 0x08}));
  EXPECT_EQ(cell(4, 14), (Cell{.ch = '4', .attr = 0x08}));
  EXPECT_EQ(cell(5, 6).attr, 0x1F);
  ASSERT_EQ(Wunshadow(), 0);
  EXPECT_EQ(cell(4, 6).attr, 0x1F);
}

// The window touches the bottom and right edges, leaving its shadow no cell on the screen. The
// loop would catch a shadow that spilled into the rows above; its ASSERT stops at the first wrong
// cell.
TEST_F(Kit, ShadowIsCutAtTheScreenEdge) {
  VidFill(' ', 0x07);
  Wopen(20, 70, 24, 79, BOX_SNG, 0x1E, 0x1E);
  ASSERT_EQ(Wshadow(0x08), 0);
  kit::Frame f = frame();
  for (int r = 0; r < 20; ++r)
    for (int c = 0; c < 80; ++c) ASSERT_EQ(f.at(r, c).attr, 0x07);
  EXPECT_EQ(f.at(24, 79).attr, 0x1E);
}

// Kit::SetUp starts the backend with what options() returns, so overriding it is enough to get 50
// rows.
class Kit50 : public Kit {
  Options options() const override { return {.rows = 50}; }
};

// The rectangle and centring passed to WpopUp, and the corner where the window should end up. Its
// size must stay the same.
struct PopUp {
  int centre, top, left, bottom, right, box;
  int want_top, want_left;
};

// Opens and closes one pop-up per case. An ASSERT leaves only this helper, and the trace adds the
// index of the failing case to the message.
void expect_popups(const PopUp *cases, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const PopUp &p = cases[i];
    SCOPED_TRACE(i);
    int h = WpopUp(p.centre, p.top, p.left, p.bottom, p.right, p.box, 0x4E, 0x4E);
    ASSERT_GT(h, 0);
    int t, l, b, r;
    Wcorners(h, &t, &l, &b, &r);
    EXPECT_EQ(t, p.want_top);
    EXPECT_EQ(l, p.want_left);
    EXPECT_EQ(b - t, p.bottom - p.top);
    EXPECT_EQ(r - l, p.right - p.left);
    Wclose();
  }
}

// For the framed boxes the expected top is half of what the interior height leaves free: (25 - 4)
// / 2 = 10 for the first. The left edge is (80 - 18) / 2 = 31. An axis that is not centred keeps
// the value given. The frameless box starts at column 36, one right of the framed box of equal
// width.
TEST_F(Kit, PopUpsAreCentredOn25Lines) {
  const PopUp cases[] = {
      // a four-line message box: (0,0)-(5,17), framed
      {.centre = CNT_CNT, .top = 0, .left = 0, .bottom = 5, .right = 17, .box = BOX_DBL,
       .want_top = 10, .want_left = 31},
      // the about box, exploding
      {.centre = CNT_CNT, .top = 11, .left = 23, .bottom = 20, .right = 61, .box = 0x81,
       .want_top = 8, .want_left = 20},
      {.centre = CNT_HOR, .top = 3, .left = 0, .bottom = 6, .right = 9, .box = BOX_SNG,
       .want_top = 3, .want_left = 35},
      {.centre = CNT_VER, .top = 3, .left = 7, .bottom = 6, .right = 9, .box = BOX_SNG,
       .want_top = 11, .want_left = 7},
      {.centre = CNT_CNT, .top = 0, .left = 0, .bottom = 0, .right = 9, .box = BOX_SPA,
       .want_top = 12, .want_left = 36},
      {.centre = 0, .top = 4, .left = 5, .bottom = 6, .right = 9, .box = BOX_SNG,
       .want_top = 4, .want_left = 5},
  };
  expect_popups(cases, std::size(cases));
}

// The same rule with 50 lines: (50 - 4) / 2 = 23, (50 - 8) / 2 = 21 and (50 - 24) / 2 = 13.
TEST_F(Kit50, PopUpsAreCentredOn50Lines) {
  const PopUp cases[] = {
      {.centre = CNT_CNT, .top = 0, .left = 0, .bottom = 5, .right = 17, .box = BOX_DBL,
       .want_top = 23, .want_left = 31},
      {.centre = CNT_CNT, .top = 11, .left = 23, .bottom = 20, .right = 61, .box = BOX_DBL,
       .want_top = 21, .want_left = 20},
      // 26 rows fit on 50 lines
      {.centre = CNT_VER, .top = 0, .left = 0, .bottom = 25, .right = 10, .box = BOX_SNG,
       .want_top = 13, .want_left = 0},
  };
  expect_popups(cases, std::size(cases));
}

// Rows 0 to 25 make 26, one more than the screen has; the same box opens on 50 lines.
TEST_F(Kit, PopUpTooTallForTheScreenFails) {
  EXPECT_EQ(WpopUp(CNT_CNT, 0, 0, 25, 10, BOX_SNG, 7, 7), -1);
  EXPECT_EQ(KitError(), ERR_POS);
}

TEST_F(Kit, TitlesSitAtTheirPositionsOnTheTopBorder) {
  struct Case {
    int pos;
    int col;  // screen column of the first character
  };
  // A window 40 columns wide from column 10; the title has 5 characters.
  const Case cases[] = {
      {.pos = TTL_LFT, .col = 11},
      {.pos = TTL_CNT, .col = 10 + 20 - 2},
      {.pos = TTL_RGT, .col = 49 - 5},
  };
  // The corners are at columns 10 and 49, so a left title starts at 11 and a right one fills 44 to
  // 48. The cells on either side must keep the border's attribute.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.pos);
    Wopen(2, 10, 8, 49, BOX_DBL, 0x1E, 0x1E);
    ASSERT_EQ(Wtitle("Hello", c.pos, 0x1F), 0);
    EXPECT_EQ(text_at(2, c.col, 5), "Hello");
    EXPECT_EQ(cell(2, c.col).attr, 0x1F);
    EXPECT_EQ(cell(2, c.col - 1).attr, 0x1E);
    EXPECT_EQ(cell(2, c.col + 5).attr, 0x1E);
    Wclose();
  }
}

// Half the width less half the length: 40 / 2 - 14 / 2 = 13.
TEST_F(Kit, CentredTitleOf14OnWidth40StartsAt13) {
  Wopen(0, 0, 5, 39, BOX_SNG, 7, 7);
  Wtitle(" Object Names ", TTL_CNT, 7);
  EXPECT_EQ(text_at(0, 13, 14), " Object Names ");
}

TEST_F(Kit, TitleLongerThanTheBorderKeepsItsStartAndTheCorners) {
  for (int pos : {TTL_LFT, TTL_CNT, TTL_RGT}) {
    Wopen(0, 0, 3, 7, BOX_SNG, 7, 7);
    Wtitle("abcdefghij", pos, 7);
    // The literal is split because a hex escape takes every hex digit that follows, and a to f are
    // hex digits. Eight columns less two corners leave room for six characters.
    EXPECT_EQ(text_at(0, 0, 8), "\xDA" "abcdef" "\xBF") << pos;
    Wclose();
  }
}

TEST_F(Kit, LabelsSitAtTheirOffsetOnEitherBorder) {
  Wopen(8, 20, 17, 58, BOX_DBL, 0x1E, 0x1E);
  // The offset counts from the window's left corner: 19 - 7 = 12, which is screen column 20 + 12 =
  // 32.
  ASSERT_EQ(Wlabel(BRD_BOT, 19 - 15 / 2, 0x1F, " version 1.00a "), 0);
  ASSERT_EQ(Wlabel(BRD_TOP, 2, 0x1F, "top"), 0);
  EXPECT_EQ(text_at(17, 32, 15), " version 1.00a ");
  EXPECT_EQ(cell(17, 32).attr, 0x1F);
  EXPECT_EQ(text_at(8, 22, 3), "top");
  // A label running past the frame is cut before the corner.
  ASSERT_EQ(Wlabel(BRD_TOP, 36, 0x1F, "abcdef"), 0);
  // Offset 36 is column 56 and the corner is at 58, so only two characters fit. Offset 39 below
  // would start beyond the corner and is refused.
  EXPECT_EQ(text_at(8, 56, 4), "ab\xBB ");
  EXPECT_EQ(Wlabel(BRD_TOP, 39, 0x1F, "x"), -1);
  EXPECT_EQ(KitError(), ERR_POS);
}

TEST_F(Kit, TitleAndLabelsAreRedrawnWhenTheWindowIsResized) {
  Wopen(0, 0, 5, 19, BOX_SNG, 0x1E, 0x1E);
  Wtitle("T", TTL_CNT, 0x1F);
  Wlabel(BRD_BOT, 2, 0x1F, "L");
  // Wresize takes the new bottom right corner. The texts are placed afresh: the title's column
  // goes from 20 / 2 = 10 to 40 / 2 = 20, and the bottom label follows its border from row 5 to
  // row 9.
  ASSERT_EQ(Wresize(9, 39), 0);
  EXPECT_EQ(cell(0, 20).ch, 'T');
  EXPECT_EQ(cell(0, 10).ch, 0xC4);
  EXPECT_EQ(cell(9, 2).ch, 'L');
  EXPECT_EQ(cell(5, 2).ch, ' ');
  EXPECT_EQ(cell(9, 39).ch, 0xD9);
}

TEST_F(Kit, ResizeKeepsTheInteriorThatStillFits) {
  VidFill(0xB1, 0x78);
  Wopen(2, 2, 6, 12, BOX_SNG, 0x1E, 0x17);
  Wprts(0, 0, 0x1F, "abcdefghi");
  Wprts(2, 0, 0x1F, "third");
  ASSERT_EQ(Wresize(5, 8), 0);  // interior 2 x 5
  EXPECT_EQ(text_at(3, 3, 5), "abcde");
  EXPECT_EQ(cell(3, 8).ch, 0xB3);
  EXPECT_EQ(cell(6, 3), (Cell{.ch = 0xB1, .attr = 0x78}));
  // Growing again does not bring back what the smaller size cut off: the columns after "abcde" and
  // the row that held "third" come up blank in the window's own attribute.
  ASSERT_EQ(Wresize(7, 14), 0);
  EXPECT_EQ(text_at(3, 3, 6), "abcde ");
  EXPECT_EQ(cell(3, 8).attr, 0x17);
  EXPECT_EQ(cell(5, 3), (Cell{.ch = ' ', .attr = 0x17}));
  // Row 1 is above the window's top row 2, and column 80 below is past the last column, 79.
  EXPECT_EQ(Wresize(1, 14), -1);
  EXPECT_EQ(KitError(), ERR_POS);
  EXPECT_EQ(Wresize(3, 80), -1);
}

TEST_F(Kit, MoveShowsWhatWasBelowAndKeepsTheContents) {
  VidFill(0xB1, 0x78);
  kit::Frame empty = frame();
  Wopen(2, 2, 6, 12, BOX_SNG, 0x1E, 0x1E);
  Wprts(0, 0, 0x1E, "moved");
  ASSERT_EQ(Wmove(10, 30), 0);
  EXPECT_EQ(text_at(11, 31, 5), "moved");
  EXPECT_EQ(cell(3, 3), (Cell{.ch = 0xB1, .attr = 0x78}));
  int t, l, b, r;
  Wcorners(Wactive(), &t, &l, &b, &r);
  EXPECT_EQ((std::array{t, l, b, r}), (std::array{10, 30, 14, 40}));
  // The window is 5 rows by 11 columns. From row 21 it would end at 25, off the screen; from
  // (20,69) it ends exactly at (24,79).
  EXPECT_EQ(Wmove(21, 30), -1);
  EXPECT_EQ(KitError(), ERR_POS);
  EXPECT_EQ(Wmove(20, 69), 0);
  Wclose();
  EXPECT_EQ(frame().cells, empty.cells);
}

// Each call moves the window along one axis and leaves the other alone. Together they give the
// (10,31) of a centred pop-up of the same size.
TEST_F(Kit, CenterRecentresTheActiveWindow) {
  Wopen(0, 0, 5, 17, BOX_DBL, 7, 7);
  ASSERT_EQ(Wcenter(CNT_HOR), 0);
  int t, l;
  Wcorners(Wactive(), &t, &l, nullptr, nullptr);
  EXPECT_EQ(t, 0);
  EXPECT_EQ(l, 31);
  ASSERT_EQ(Wcenter(CNT_VER), 0);
  Wcorners(Wactive(), &t, &l, nullptr, nullptr);
  EXPECT_EQ(t, 10);
  EXPECT_EQ(l, 31);
}

TEST_F(Kit, ScrollMovesTheInteriorAndBlanksTheNewLines) {
  Wopen(0, 0, 4, 9, BOX_SNG, 0x1E, 0x17);  // interior 3 rows
  Wprts(0, 0, 0x17, "one");
  Wprts(1, 0, 0x17, "two");
  Wprts(2, 0, 0x17, "three");
  ASSERT_EQ(Wscroll(1, SCR_UP), 0);
  EXPECT_EQ(text_at(1, 1, 5), "two  ");
  EXPECT_EQ(text_at(2, 1, 5), "three");
  EXPECT_EQ(text_at(3, 1, 5), "     ");
  // Of the rows two, three and blank, only "two" is still inside after moving down by two; "three"
  // is pushed out and the border stays.
  ASSERT_EQ(Wscroll(2, SCR_DN), 0);
  EXPECT_EQ(text_at(1, 1, 5), "     ");
  EXPECT_EQ(text_at(3, 1, 5), "two  ");
  EXPECT_EQ(cell(4, 1).ch, 0xC4);
  ASSERT_EQ(Wclear(), 0);
  EXPECT_EQ(text_at(3, 1, 5), "     ");
}

TEST_F(Kit, FindAnswersTheTopmostVisibleWindowAtACell) {
  int a = Wopen(2, 2, 10, 30, BOX_SNG, 7, 7);
  Wshadow(8);
  int b = Wopen(5, 10, 15, 50, BOX_DBL, 7, 7);
  EXPECT_EQ(Wfind(3, 3), a);
  EXPECT_EQ(Wfind(6, 20), b);
  // The frame belongs to the window, so its corner cell finds it, while a shadow does not count.
  EXPECT_EQ(Wfind(5, 10), b);
  EXPECT_EQ(Wfind(3, 31), -1);  // a's shadow
  EXPECT_EQ(Wfind(20, 70), -1);
  Whide();
  EXPECT_EQ(Wfind(6, 20), a);
  EXPECT_EQ(Wfind(12, 20), -1);
  // No window at a valid cell and a cell off the screen both answer -1; the latter sets ERR_POS.
  EXPECT_EQ(Wfind(25, 0), -1);
  EXPECT_EQ(KitError(), ERR_POS);
}

// The interior starts at screen cell (4,5), so (2,5) puts the cursor at (6,10). It has rows 0 to
// 5, which makes row 6 the first refused.
TEST_F(Kit, GotoAndWhereUseInteriorCoordinates) {
  Wopen(3, 4, 10, 20, BOX_SNG, 7, 7);
  ASSERT_EQ(Wgoto(2, 5), 0);
  int r, c;
  CurGet(&r, &c);
  EXPECT_EQ(r, 6);
  EXPECT_EQ(c, 10);
  Wwhere(&r, &c);
  EXPECT_EQ(r, 2);
  EXPECT_EQ(c, 5);
  EXPECT_EQ(Wgoto(6, 0), -1);
  EXPECT_EQ(KitError(), ERR_POS);
}

// The growing steps are presented while the clock runs, hence the bounds on both. The last frame
// must equal that of the same window opened without BOX_EXP.
TEST_F(Kit, ExplodingWindowGrowsInShownFramesAndEndsAsTheWindow) {
  int shown = kit::headless::presents();
  long long t0 = kit::headless::clock_ms();
  ASSERT_GT(Wopen(5, 10, 15, 50, BOX_DBL | BOX_EXP, 0x1E, 0x1E), 0);
  EXPECT_GE(kit::headless::presents() - shown, 2);
  EXPECT_GT(kit::headless::clock_ms(), t0);
  kit::Frame exploded = frame();
  Wclose();
  Wopen(5, 10, 15, 50, BOX_DBL, 0x1E, 0x1E);
  EXPECT_EQ(frame().cells, exploded.cells);
}

// Opening and printing present nothing by themselves; the KeyGet then shows all the changes in a
// single present.
TEST_F(Kit, ScreenIsShownOnlyWhenTheKitWaits) {
  int shown = kit::headless::presents();
  Wopen(5, 10, 15, 50, BOX_DBL, 0x1E, 0x1E);
  for (int i = 0; i < 5; ++i) Wprts(i, 0, 0x1E, "text");
  EXPECT_EQ(kit::headless::presents(), shown);
  kit::headless::push_key(0x1C0D);
  KeyGet();
  EXPECT_EQ(kit::headless::presents(), shown + 1);
}

}  // namespace

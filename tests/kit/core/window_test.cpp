// Windows on the headless screen: save-under, stacking, hiding, shadows,
// centring, border texts, printing, moving and resizing, errors.
#include <string>

#include "fixture.h"

using kit::headless::cell;
using kit::headless::dump;
using kit::headless::frame;
using kit::headless::row_text;
using kit_test::Kit;
using kit_test::text_at;

namespace {

// These tests open windows on the headless screen and compare single cells, whole frames, return
// values and the code from KitError with what each call should leave behind. Positions given to
// Wopen are screen positions, while the print calls count from the window's interior, so a frame
// shifts them by one row and one column. The Kit tests expect a freshly started kit, since the
// first handle they open has to be 1. Closing goes back down the stack, which is why snapshots are
// taken just before the window they belong to is opened.
TEST_F(Kit, ClosingStackedWindowsRestoresEachScreenBelow) {
  ASSERT_EQ(VidFill(0xB1, 0x78), 0);
  kit::Frame before_a = frame();
  int a = Wopen(2, 5, 12, 40, BOX_DBL, 0x1E, 0x1E);
  ASSERT_EQ(a, 1);
  Wprts(0, 0, 0x1F, "window A");
  Wshadow(0x08);
  // Taken after the print and the shadow, so closing B has to bring back the decorated A. The two
  // rectangles share rows 6 to 12 and columns 20 to 40.
  kit::Frame before_b = frame();
  int b = Wopen(6, 20, 16, 60, BOX_SNG, 0x30, 0x30);
  ASSERT_EQ(b, 2);
  Wprts(1, 1, 0x30, "window B");
  // Proves that B drew something; without it the restore check below would also pass if nothing
  // had been drawn.
  EXPECT_NE(frame().cells, before_b.cells);
  ASSERT_EQ(Wclose(), 0);
  EXPECT_EQ(frame().cells, before_b.cells);
  EXPECT_EQ(Wactive(), a);
  ASSERT_EQ(Wclose(), 0);
  EXPECT_EQ(frame().cells, before_a.cells);
  EXPECT_EQ(Wactive(), -1);
  EXPECT_EQ(KitError(), ERR_WIN);
}

// The first window is already closed and the second uses the same rectangle, so a 2 shows that a
// freed number is not handed out again.
TEST_F(Kit, HandlesAreNeverReused) {
  int a = Wopen(0, 0, 3, 3, BOX_SNG, 7, 7);
  Wclose();
  int b = Wopen(0, 0, 3, 3, BOX_SNG, 7, 7);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
}

TEST_F(Kit, FramesUseTheLineCharactersOfEachBoxType) {
  struct Case {
    int box;
    unsigned char tl, tr, bl, br, hor, ver;
  };
  const Case cases[] = {
      {.box = BOX_SNG, .tl = 0xDA, .tr = 0xBF, .bl = 0xC0, .br = 0xD9, .hor = 0xC4, .ver = 0xB3},
      {.box = BOX_DBL, .tl = 0xC9, .tr = 0xBB, .bl = 0xC8, .br = 0xBC, .hor = 0xCD, .ver = 0xBA},
      {.box = BOX_VER, .tl = 0xD6, .tr = 0xB7, .bl = 0xD3, .br = 0xBD, .hor = 0xC4, .ver = 0xBA},
      {.box = BOX_HOR, .tl = 0xD5, .tr = 0xB8, .bl = 0xD4, .br = 0xBE, .hor = 0xCD, .ver = 0xB3},
      {.box = BOX_HVY, .tl = 0xDB, .tr = 0xDB, .bl = 0xDB, .br = 0xDB, .hor = 0xDB, .ver = 0xDB},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.box);
    // Rows 1 to 4 and columns 1 to 6 leave an interior of 2 by 4 starting at (2, 2). Border and
    // interior get different colours so that a mix-up shows.
    ASSERT_GT(Wopen(1, 1, 4, 6, c.box, 0x1E, 0x07), 0);
    EXPECT_EQ(cell(1, 1).ch, c.tl);
    EXPECT_EQ(cell(1, 6).ch, c.tr);
    EXPECT_EQ(cell(4, 1).ch, c.bl);
    EXPECT_EQ(cell(4, 6).ch, c.br);
    EXPECT_EQ(cell(1, 3).ch, c.hor);
    EXPECT_EQ(cell(4, 3).ch, c.hor);
    EXPECT_EQ(cell(2, 1).ch, c.ver);
    EXPECT_EQ(cell(3, 6).ch, c.ver);
    EXPECT_EQ(cell(1, 1).attr, 0x1E);
    EXPECT_EQ(cell(2, 2), (kit::Cell{.ch = ' ', .attr = 0x07}));
    Wclose();
  }
}

// Without a frame a single row is enough, and print position (0, 0) is the window's own corner,
// screen cell (24, 0).
TEST_F(Kit, BorderlessWindowPrintsOverItsWholeRectangle) {
  ASSERT_GT(Wopen(24, 0, 24, 79, BOX_SPA, 0, 0x5F), 0);
  ASSERT_EQ(Wprts(0, 0, 0x5F, "Press F2"), 0);
  EXPECT_EQ(text_at(24, 0, 8), "Press F2");
  EXPECT_EQ(cell(24, 79), (kit::Cell{.ch = ' ', .attr = 0x5F}));
}

TEST_F(Kit, PrintsAreCutAtTheInteriorEdge) {
  Wopen(0, 0, 2, 9, BOX_SNG, 7, 7);  // interior: row 1, columns 1..8
  // Interior column 5 is screen column 6, so "abc" takes 6 to 8 and the frame at 9 survives.
  // Cutting is not an error: the call still returns 0.
  ASSERT_EQ(Wprts(0, 5, 7, "abcdefgh"), 0);
  EXPECT_EQ(text_at(1, 6, 4), "abc\xB3");
  EXPECT_EQ(Wprts(1, 0, 7, "x"), -1);
  EXPECT_EQ(KitError(), ERR_POS);
  // Columns count from 0 to 7 here, so 8 would hit the frame and is refused, while 7 lands on
  // screen column 8.
  EXPECT_EQ(Wprtc(0, 8, 7, 'z'), -1);
  EXPECT_EQ(Wprtc(0, 7, 0x4F, 'z'), 0);
  EXPECT_EQ(cell(1, 8), (kit::Cell{.ch = 'z', .attr = 0x4F}));
}

TEST_F(Kit, WprtCenCentresOnTheInteriorHalfWidth) {
  // Interior widths 9 and 10 with texts of 3 and 4: column width/2 - len/2.
  struct Case {
    // Screen column of the right border; the left one is at 0, so 10 gives an interior width of 9.
    int right;
    const char *text;
    int col;  // screen column
  };
  const Case cases[] = {
      {.right = 10, .text = "abc", .col = 1 + 4 - 1},
      {.right = 10, .text = "abcd", .col = 1 + 4 - 2},
      {.right = 11, .text = "abc", .col = 1 + 5 - 1},
      {.right = 11, .text = "abcd", .col = 1 + 5 - 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    Wopen(0, 0, 2, c.right, BOX_SNG, 7, 7);
    ASSERT_EQ(WprtCen(0, 7, c.text), 0);
    // Both halves are rounded down separately: width 10 with 3 characters gives 5 - 1 = 4, where
    // halving the difference would give 3. The frame adds 1, so the text starts at screen column
    // 5.
    EXPECT_EQ(text_at(1, c.col, static_cast<int>(std::string(c.text).size())), c.text);
    EXPECT_EQ(cell(1, c.col - 1).ch, ' ');
    Wclose();
  }
}

TEST_F(Kit, WindowsMustLieOnTheScreen) {
  struct Case {
    int top, left, bottom, right, box, error;
  };
  const Case cases[] = {
      {.top = -1, .left = 0, .bottom = 3, .right = 3, .box = BOX_SNG, .error = ERR_POS},
      {.top = 20, .left = 0, .bottom = 25, .right = 3, .box = BOX_SNG, .error = ERR_POS},
      {.top = 0, .left = 70, .bottom = 3, .right = 80, .box = BOX_SNG, .error = ERR_POS},
      {.top = 5, .left = 5, .bottom = 4, .right = 9, .box = BOX_SNG, .error = ERR_POS},
      {.top = 5, .left = 5, .bottom = 5, .right = 9, .box = BOX_SNG, .error = ERR_ARG},
      {.top = 0, .left = 0, .bottom = 3, .right = 3, .box = 6, .error = ERR_ARG},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(Wopen(c.top, c.left, c.bottom, c.right, c.box, 7, 7), -1);
    EXPECT_EQ(KitError(), c.error) << c.top << "," << c.left << " " << c.bottom << "," << c.right;
  }
  // The rectangle refused above with ERR_ARG is accepted without a frame, so that refusal was
  // about room for the border.
  EXPECT_GT(Wopen(5, 5, 5, 9, BOX_SPA, 7, 7), 0);
}

TEST_F(Kit, CallsOnNoActiveWindowFailWithErrWin) {
  EXPECT_EQ(Wclose(), -1);
  EXPECT_EQ(KitError(), ERR_WIN);
  EXPECT_EQ(Wprts(0, 0, 7, "x"), -1);
  EXPECT_EQ(KitError(), ERR_WIN);
  EXPECT_EQ(Wactivate(7), -1);
  EXPECT_EQ(KitError(), ERR_WIN);
}

// A plain TEST, because the fixture must not start the kit here. The two KitEnd calls have no
// expectation; they pass by returning.
TEST(KitNotStarted, CallsFailWithErrIni) {
  EXPECT_EQ(Wopen(0, 0, 3, 3, BOX_SNG, 7, 7), -1);
  EXPECT_EQ(KitError(), ERR_INI);
  EXPECT_EQ(KeyGet(), -1);
  EXPECT_EQ(KitError(), ERR_INI);
  KitEnd();
  KitEnd();
}

}  // namespace

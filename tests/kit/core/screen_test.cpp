// Cursor, mouse and video services on the headless backend.
#include "core/kit_state.h"
#include "fixture.h"

using kit::Cell;
using kit::headless::cell;
using kit::headless::frame;
using kit::headless::Options;
using kit::headless::push_click;
using kit::headless::push_key;
using kit_test::Kit;

namespace {

// Pushes nest, so the state saved last comes back first. The second push is made before CurHide,
// so its pop brings back a visible line cursor at (3,4), and the next pop gives the block at
// (12,40).
TEST_F(Kit, CursorPushAndPopRestoreShapeVisibilityAndPlace) {
  ASSERT_EQ(CurSet(12, 40), 0);
  CurShape(CUR_BLOCK);
  ASSERT_EQ(CurPush(), 0);
  CurSet(3, 4);
  CurShape(CUR_LINE);
  CurPush();
  CurHide();
  CurSet(0, 0);
  kit::Frame f = frame();
  EXPECT_FALSE(f.cursor_visible);
  ASSERT_EQ(CurPop(), 0);
  f = frame();
  EXPECT_EQ(f.cursor_row, 3);
  EXPECT_EQ(f.cursor_col, 4);
  EXPECT_EQ(f.cursor_shape, CUR_LINE);
  EXPECT_TRUE(f.cursor_visible);
  ASSERT_EQ(CurPop(), 0);
  f = frame();
  EXPECT_EQ(f.cursor_row, 12);
  EXPECT_EQ(f.cursor_col, 40);
  EXPECT_EQ(f.cursor_shape, CUR_BLOCK);
  // Two pushes have been matched by two pops, so a third finds nothing to restore and fails.
  EXPECT_EQ(CurPop(), -1);
  EXPECT_EQ(KitError(), ERR_ARG);
  // Rows run from 0 to 24 here, so 25 is the first one refused.
  EXPECT_EQ(CurSet(25, 0), -1);
  EXPECT_EQ(KitError(), ERR_POS);
}

TEST_F(Kit, ClickMovesTheCursorThenGivesTheButtonsKey) {
  push_click(7, 33, MS_LEFT);
  EXPECT_EQ(KeyGet(), 0x1C0D);
  EXPECT_EQ(KeySource(), KEY_SRC_MOUSE);
  int r, c;
  CurGet(&r, &c);
  EXPECT_EQ(r, 7);
  EXPECT_EQ(c, 33);
  push_click(30, 2, MS_LEFT);  // beside the screen of a larger terminal
  push_key(0x1E61);
  // The click at row 30 gives no key, so the first key read is the one queued behind it.
  EXPECT_EQ(KeyGet(), 0x1E61);
  MsButton(MS_RIGHT, 0x011B);
  push_click(1, 2, MS_RIGHT);
  EXPECT_EQ(KeyGet(), 0x011B);
  EXPECT_EQ(KeySource(), KEY_SRC_MOUSE);
}

TEST_F(Kit, MiddleButtonActsOnlyWithItsOption) {
  MsButton(MS_MIDDLE, 0x3B00);
  // The typed key behind the click shows that the click was dropped; with an empty queue KeyGet
  // would answer Esc instead.
  push_click(1, 1, MS_MIDDLE);
  push_key(0x1E61);
  EXPECT_EQ(KeyGet(), 0x1E61);
  EXPECT_EQ(MsOption(MS_OPT_MIDDLE), 0);
  push_click(1, 1, MS_MIDDLE);
  EXPECT_EQ(KeyGet(), 0x3B00);
}

TEST_F(Kit, MouseModeZeroIgnoresClicks) {
  MsMode(MS_APP, 0);
  CurSet(4, 4);
  push_click(9, 9, MS_LEFT);
  push_key(0x1E61);
  EXPECT_EQ(KeyGet(), 0x1E61);
  int r, c;
  CurGet(&r, &c);
  EXPECT_EQ(r, 4);
  // The mode counts where keys are read: a menu's mode while a menu runs.
  kit::state().mouse.context = MS_MENU;
  // Only the mode of MS_APP was set to 0, so the same click gives Enter in the menu context.
  push_click(9, 9, MS_LEFT);
  EXPECT_EQ(KeyGet(), 0x1C0D);
}

// The fields start at -1, so a call that fills nothing in cannot match an expected event.
// EXPECT_EQ is used because gtest's ASSERT macros need a function returning void.
MSEVENT last_event() {
  MSEVENT e{-1, -1, -1, -1};
  EXPECT_EQ(MsLast(&e), 0);
  return e;
}

// The tests use this inside EXPECT_TRUE. EXPECT_EQ would compare within gtest's own templates,
// where argument-dependent lookup does not reach an operator in this unnamed namespace.
bool operator==(const MSEVENT &a, const MSEVENT &b) {
  return a.action == b.action && a.button == b.button && a.row == b.row && a.col == b.col;
}

// With events on, a press, the drags and the release come as MS_EVENT
// keys with the cursor on their cells; drags beyond the screen's edge come
// at the edge, a press beside the screen is dropped.
TEST_F(Kit, EventsReportPressDragAndRelease) {
  EXPECT_EQ(MsLast(nullptr), -1);
  EXPECT_EQ(MsEvents(1), 0);
  using kit::headless::push_mouse;
  push_mouse(MS_PRESS, 30, 2, MS_LEFT);  // beside the screen
  push_mouse(MS_PRESS, 5, 10, MS_LEFT);
  push_mouse(MS_DRAG, 6, 12, MS_LEFT);
  // Row and column are each limited to the screen, so (40,95) is reported as (24,79), and so is
  // the release at (41,96).
  push_mouse(MS_DRAG, 40, 95, MS_LEFT);
  push_mouse(MS_RELEASE, 41, 96, MS_LEFT);
  const MSEVENT expected[] = {{MS_PRESS, MS_LEFT, 5, 10}, {MS_DRAG, MS_LEFT, 6, 12},
                              {MS_DRAG, MS_LEFT, 24, 79}, {MS_RELEASE, MS_LEFT, 24, 79}};
  for (const MSEVENT &e : expected) {
    EXPECT_EQ(KeyGet(), MS_EVENT);
    EXPECT_EQ(KeySource(), KEY_SRC_MOUSE);
    EXPECT_TRUE(last_event() == e) << e.action << " at " << e.row << "," << e.col;
    int r, c;
    CurGet(&r, &c);
    EXPECT_EQ(r, e.row);
    EXPECT_EQ(c, e.col);
  }
  // The answer is the setting in force before the call: 0 when events were switched on above, 1
  // here.
  EXPECT_EQ(MsEvents(0), 1);
}

// A drag or release whose press was not given as an event (a click that a
// menu or the program took as a key) never comes; without events drags and
// releases are dropped and presses are clicks as before.
TEST_F(Kit, EventsNeedTheirPressAndClicksStayKeys) {
  using kit::headless::push_mouse;
  push_mouse(MS_PRESS, 3, 3, MS_LEFT);
  push_mouse(MS_DRAG, 3, 4, MS_LEFT);
  push_mouse(MS_RELEASE, 3, 4, MS_LEFT);
  push_key(0x1E61);
  EXPECT_EQ(KeyGet(), 0x1C0D);  // the press, as a click
  EXPECT_EQ(KeyGet(), 0x1E61);
  push_mouse(MS_PRESS, 3, 3, MS_RIGHT);
  EXPECT_EQ(KeyGet(), 0x011B);
  MsEvents(1);
  // Its press was read as a click before MsEvents(1), so the release is dropped although events
  // are now on. KeyReady has to look past it and the middle press to find the typed key.
  push_mouse(MS_RELEASE, 3, 5, MS_RIGHT);  // that click's release
  push_mouse(MS_PRESS, 2, 2, MS_MIDDLE);   // no MS_OPT_MIDDLE
  push_key(0x1E61);
  EXPECT_EQ(KeyReady(), 1);
  EXPECT_EQ(KeyGet(), 0x1E61);
  MsOption(MS_OPT_MIDDLE);
  push_mouse(MS_PRESS, 2, 2, MS_MIDDLE);
  EXPECT_EQ(KeyGet(), MS_EVENT);
  // The inner parentheses keep the preprocessor from splitting the macro argument at the commas
  // between the braces.
  EXPECT_TRUE(last_event() == (MSEVENT{MS_PRESS, MS_MIDDLE, 2, 2}));
}

struct AdapterCase {
  int max_rows, colours, adapter;
};

// A plain TEST, since each case starts the backend with its own display. Without colours 25 rows
// give 1 and the taller displays 6; with 16 colours the code changes between 49 rows (9) and 50
// (11).
TEST(KitAdapter, CodeFollowsTheDisplaysRowsAndColours) {
  const AdapterCase cases[] = {
      {.max_rows = 25, .colours = 0, .adapter = 1},  {.max_rows = 43, .colours = 0, .adapter = 6},
      {.max_rows = 60, .colours = 0, .adapter = 6},  {.max_rows = 25, .colours = 8, .adapter = 7},
      {.max_rows = 43, .colours = 16, .adapter = 9}, {.max_rows = 49, .colours = 16, .adapter = 9},
      {.max_rows = 50, .colours = 16, .adapter = 11},
  };
  for (const AdapterCase &c : cases) {
    kit::headless::start({.rows = 25, .max_rows = c.max_rows, .colours = c.colours});
    // An ASSERT that failed here would return before stop() and leave the backend running.
    EXPECT_EQ(VidAdapter(), c.adapter) << c.max_rows << " rows, " << c.colours << " colours";
    kit::headless::stop();
  }
}

TEST(KitLines, SwitchesOnlyToLinesTheDisplayHas) {
  kit::headless::start({.rows = 25, .max_rows = 43});
  // The two refusals differ: 50 lines are more than this display's 43, which is ERR_TRM, while 30
  // would fit but is not an accepted line count, which is ERR_ARG.
  EXPECT_EQ(VidLines(50), -1);
  EXPECT_EQ(KitError(), ERR_TRM);
  EXPECT_EQ(VidLines(30), -1);
  EXPECT_EQ(KitError(), ERR_ARG);
  VidFill('x', 0x1F);
  ASSERT_EQ(VidLines(43), 0);
  EXPECT_EQ(VidRows(), 43);
  EXPECT_EQ(VidCols(), 80);
  EXPECT_EQ(cell(24, 79), (Cell{.ch = 'x', .attr = 0x1F}));
  EXPECT_EQ(frame().rows, 43);
  // Rows 30 to 42 exist only after the switch, so this opens only if windows are checked against
  // the new size.
  EXPECT_GT(Wopen(30, 0, 42, 10, BOX_SNG, 7, 7), 0);
  CurSet(42, 0);
  ASSERT_EQ(VidLines(25), 0);
  int r, c;
  CurGet(&r, &c);
  // The cursor stood on row 42, which 25 lines no longer have, so it is pulled up to the last row.
  EXPECT_EQ(r, 24);
  kit::headless::stop();
}

TEST_F(Kit, MonoFlagsReachTheFrame) {
  EXPECT_EQ(VidFlags(), 0);
  ASSERT_EQ(VidSetFlags(VID_MONO), 0);
  EXPECT_TRUE(frame().mono);
  VidSetFlags(0);
  EXPECT_FALSE(frame().mono);
}

TEST_F(Kit, SavedScreenIsRestoredIntoTheBase) {
  VidFill(0xB1, 0x78);
  Wopen(5, 5, 10, 40, BOX_DBL, 0x1E, 0x1E);
  Wprts(0, 0, 0x1E, "saved");
  Wshadow(8);
  kit::Frame shown = frame();
  // The saved picture includes the window and its shadow. Closing the window and blanking the base
  // afterwards leaves the saved copy as the only source of the cells compared below.
  void *saved = VidSave();
  ASSERT_NE(saved, nullptr);
  Wclose();
  VidFill(' ', 0x07);
  ASSERT_EQ(VidRestore(saved), 0);
  EXPECT_EQ(frame().cells, shown.cells);
  VidFree(saved);
  EXPECT_EQ(VidRestore(nullptr), -1);
}

int shown_help = 0;

TEST_F(Kit, HelpKeyShowsHelpAndReadsOn) {
  kit::state().help.key = 0x3B00;
  kit::state().help.show = [] {
    ++shown_help;
    EXPECT_EQ(KeyGet(), 0x3B00);  // inside help, F1 is an ordinary key
  };
  // The first F1 runs the hook and the second is read by the KeyGet inside it. If the hook were
  // not suspended while it runs, the second F1 would call it again and the count would be 2.
  push_key(0x3B00);
  push_key(0x3B00);
  push_key(0x1E61);
  EXPECT_EQ(KeyGet(), 0x1E61);
  EXPECT_EQ(shown_help, 1);
}

TEST_F(Kit, EmptyQueueAnswersEscAfterTheIdleHook) {
  kit::headless::on_idle([] { push_key(0x1C0D); });
  EXPECT_EQ(KeyGet(), 0x1C0D);
  kit::headless::on_idle({});
  EXPECT_EQ(KeyGet(), 0x011B);
}

TEST(KitStart, EndIsSafeTwiceAndStartsAfresh) {
  kit::headless::start();
  Wopen(0, 0, 3, 3, BOX_SNG, 7, 7);
  KeyPut(0x1C0D);
  KitEnd();
  KitEnd();
  EXPECT_EQ(Wactive(), -1);
  kit::headless::start();
  // Neither the window nor the type-ahead of the first run survives, and window handles count from
  // 1 again.
  EXPECT_EQ(Wactive(), -1);
  EXPECT_EQ(KeyReady(), 0);
  EXPECT_EQ(Wopen(0, 0, 3, 3, BOX_SNG, 7, 7), 1);
  kit::headless::stop();
}

}  // namespace

namespace {

// The threadsafe style runs the dying statement in a freshly started test process. A KeyGet on an
// empty queue answers Esc at first, so the statement loops until the backend gives up.
TEST(KitHeadless, ProgramWaitingForKeysNeverQueuedAbortsInsteadOfHanging) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        kit::headless::start();
        for (;;) KeyGet();
      },
      "never queued");
}

TEST_F(Kit, ResumeShowsTheScreenAgain) {
  Wopen(0, 0, 3, 3, BOX_SNG, 7, 7);
  // The wait shows the newly opened window before the count is taken, so the one further present
  // comes from KitResume, with nothing on the screen changed.
  KitWait(1);
  int shown = kit::headless::presents();
  KitSuspend();
  KitResume();
  EXPECT_EQ(kit::headless::presents(), shown + 1);
}

}  // namespace

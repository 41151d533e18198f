// Item and menu functions: select functions and the close flags, MnuTag,
// before/after functions, open functions, enabling and disabling items while
// the tree runs, and a tree run from inside a select function.
#include "menu_fixture.h"

using namespace menu_test;
using kit::headless::cell;
using kit::headless::on_idle;
using kit::headless::push_keys;

namespace {

// Menu functions take no arguments and the lambdas below capture nothing, so they report through
// this shared log, which the tests compare after the run. Order counts in that comparison.
void note(const std::string &what) { log().push_back(what); }
void note_tag() { note("select " + std::to_string(MnuTag())); }

// A vertical menu at (5, 10)-(9, 30) with three items, tags 1 to 3.
void define_three(int flags2, KVFN select2, KVFN open_fn = NULL, int type = MNU_VER) {
  // The ASSERT macros return from the function they stand in, so this helper has to return void.
  // The frame takes rows 5 and 9, which puts item rows 0 to 2 on screen rows 6 to 8, with the text
  // starting at column 11.
  ASSERT_EQ(MnuDef(5, 10, 9, 30, BOX_SNG, normal, normal, open_fn, 3), ERR_NUL);
  ASSERT_EQ(MnuItm(0, 0, "One", 'O', 1, ITM_NOR, NULL, 0, 0), ERR_NUL);
  ASSERT_EQ(MnuItm(1, 0, "Two", 'T', 2, flags2, select2, 0, 0), ERR_NUL);
  // Quick letter H, because Two already has T.
  ASSERT_EQ(MnuItm(2, 0, "Three", 'H', 3, ITM_NOR, NULL, 0, 0), ERR_NUL);
  ASSERT_EQ(MnuEnd(1, type, 0, 0, normal, quick, dim, bar), ERR_NUL);
}

TEST_F(Kit, SelectFunctionsAndCloseFlags) {
  struct Case {
    const char *what;
    int flags;
    std::vector<int> keys;  // after "t" chose Two
    int result;
    std::vector<std::string> log;
  };
  // Only the ITM_BEF row expects "closed". Its absence from the ITM_ALL and ITM_AFT logs checks
  // that a window is still active while their select function runs.
  const Case cases[] = {
      {"no flag: the menu stays up", ITM_NOR, {key_down, key_enter}, 3, {"select 2"}},
      {"ITM_ALL: the tree ends with the tag", ITM_ALL, {}, 2, {"select 2"}},
      {"ITM_AFT on the top menu ends the tree with the tag", ITM_AFT, {}, 2, {"select 2"}},
      {"ITM_BEF: closed before, the tag still readable", ITM_BEF, {}, 2, {"closed", "select 2"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    log().clear();
    // Defined anew for each case, because MnuGet uses up the tree it runs.
    define_three(c.flags, +[] {
      // With ITM_BEF the menu's window is gone when the function runs.
      if (Wactive() == -1) note("closed");
      note_tag();
    });
    ASSERT_EQ(KeyPutStr("t"), 0);
    for (int k : c.keys) KeyPut(k);
    EXPECT_EQ(MnuGet(), c.result);
    EXPECT_EQ(log(), c.log);
    // Drops any keys left unread, so that one case cannot feed the next.
    KeyFlush();
  }
}

TEST_F(Kit, AftAndBefInAPullDownGoBackToTheParent) {
  for (int flag : {ITM_AFT, ITM_BEF}) {
    SCOPED_TRACE(flag);
    log().clear();
    ASSERT_EQ(MnuDef(0, 0, 0, 79, BOX_SPA, normal, normal, NULL, 2), ERR_NUL);
    ASSERT_EQ(MnuItm(0, 1, "File", 'F', 1, ITM_NOR, NULL, 0, 0), ERR_NUL);
    // A MnuDef right after an item makes a submenu of that item. The matching MnuEnd returns to
    // the parent, so Edit below lands on the bar again.
    ASSERT_EQ(MnuDef(1, 0, 4, 14, BOX_SNG, normal, normal, NULL, 1), ERR_NUL);
    ASSERT_EQ(MnuItm(0, 0, "Open", 'O', 2, flag, note_tag, 0, 0), ERR_NUL);
    ASSERT_EQ(MnuEnd(2, MNU_VER, 0, 0, normal, quick, dim, bar), ERR_NUL);
    ASSERT_EQ(MnuItm(0, 10, "Edit", 'E', 3, ITM_NOR, NULL, 0, 0), ERR_NUL);
    ASSERT_EQ(MnuEnd(1, MNU_HOR, 0, 0, normal, quick, dim, bar), ERR_NUL);
    // The pull-down closes after Open; the bar reads on: "e" chooses Edit.
    ASSERT_EQ(KeyPutStr("foe"), 0);
    // The result is Edit's tag, not Open's 2: inside a pull-down these flags close one level and
    // leave the tree running, whereas on a top menu they end it.
    EXPECT_EQ(MnuGet(), 3);
    EXPECT_EQ(log(), std::vector<std::string>{"select 2"});
  }
}

TEST_F(Kit, ItmAllDeepInTheTreeClosesEveryMenu) {
  ASSERT_EQ(MnuDef(0, 0, 0, 79, BOX_SPA, normal, normal, NULL, 1), ERR_NUL);
  ASSERT_EQ(MnuItm(0, 1, "File", 'F', 1, ITM_NOR, NULL, 0, 0), ERR_NUL);
  ASSERT_EQ(MnuDef(1, 0, 4, 14, BOX_SNG, normal, normal, NULL, 1), ERR_NUL);
  ASSERT_EQ(MnuItm(0, 0, "Export", 'E', 2, ITM_NOR, NULL, 0, 0), ERR_NUL);
  ASSERT_EQ(MnuDef(2, 15, 5, 28, BOX_SNG, normal, normal, NULL, 1), ERR_NUL);
  ASSERT_EQ(MnuItm(0, 0, "Text", 'T', 3, ITM_ALL, note_tag, 0, 0), ERR_NUL);
  // Menus are ended from the innermost outwards. The first argument is the tag the bar starts on,
  // here 3, then 2, then 1.
  ASSERT_EQ(MnuEnd(3, MNU_VER, 0, 0, normal, quick, dim, bar), ERR_NUL);
  ASSERT_EQ(MnuEnd(2, MNU_VER, 0, 0, normal, quick, dim, bar), ERR_NUL);
  ASSERT_EQ(MnuEnd(1, MNU_HOR, 0, 0, normal, quick, dim, bar), ERR_NUL);
  // Each letter is read by the menu the one before it opened: File, Export, Text.
  ASSERT_EQ(KeyPutStr("fet"), 0);
  EXPECT_EQ(MnuGet(), 3);
  EXPECT_EQ(log(), std::vector<std::string>{"select 3"});
  EXPECT_EQ(Wactive(), -1);
}

TEST_F(Kit, BeforeAndAfterFunctionsFollowTheBar) {
  ASSERT_EQ(MnuDef(5, 10, 9, 30, BOX_SNG, normal, normal, +[] { note("open"); }, 3), ERR_NUL);
  for (int tag = 1; tag <= 3; ++tag) {
    const char *texts[] = {"One", "Two", "Three"};
    // The quick letters are the digits '1' to '3'. Item 2 is not selectable, so the bar should
    // never reach it.
    ASSERT_EQ(MnuItm(tag - 1, 0, texts[tag - 1], '0' + tag, tag, tag == 2 ? ITM_NSL : ITM_NOR, NULL, 0, 0),
              ERR_NUL);
    // ItmFun belongs to the item defined just before it, so it has to follow that item's MnuItm.
    ASSERT_EQ(ItmFun(+[] { note("before " + std::to_string(MnuTag())); },
                     +[] { note("after " + std::to_string(MnuTag())); }),
              ERR_NUL);
  }
  ASSERT_EQ(MnuEnd(1, MNU_VER, 0, 0, normal, quick, dim, bar), ERR_NUL);
  push_keys({key_down, key_esc});
  EXPECT_EQ(MnuGet(), -1);
  // Down goes from 1 straight to 3, and item 2's functions stay silent. The after function still
  // reads the tag of the item being left, and Esc runs it for the last item too.
  EXPECT_EQ(log(), (std::vector<std::string>{"open", "before 1", "after 1", "before 3", "after 3"}));
}

TEST_F(Kit, OpenFunctionRunsEachTimeTheWindowIsDrawn) {
  // The pull-down opens twice in one run; its open function runs with the
  // pull-down's window active, so Wshadow shadows it.
  ASSERT_EQ(MnuDef(0, 0, 0, 79, BOX_SPA, normal, normal, NULL, 2), ERR_NUL);
  ASSERT_EQ(MnuItm(0, 1, "File", 'F', 1, ITM_NOR, NULL, 0, 0), ERR_NUL);
  ASSERT_EQ(MnuDef(1, 0, 4, 14, BOX_SNG, normal, normal, +[] {
              note("open");
              Wshadow(0x08);
            }, 1),
            ERR_NUL);
  ASSERT_EQ(MnuItm(0, 0, "Open", 'O', 2, ITM_NOR, NULL, 0, 0), ERR_NUL);
  ASSERT_EQ(MnuEnd(2, MNU_VER, 0, 0, normal, quick, dim, bar), ERR_NUL);
  ASSERT_EQ(MnuItm(0, 10, "Edit", 'E', 3, ITM_NOR, NULL, 0, 0), ERR_NUL);
  ASSERT_EQ(MnuEnd(1, MNU_HOR, 0, 0, normal, quick, dim, bar), ERR_NUL);
  // The keys open the pull-down, close it with Esc and open it again, so the idle function looks
  // at the second opening.
  ASSERT_EQ(KeyPutStr("f"), 0);
  KeyPut(key_esc);
  ASSERT_EQ(KeyPutStr("f"), 0);
  on_idle([] {
    // The pull-down ends at row 4 and column 14, so column 15 and row 5 are the first cells
    // outside it.
    EXPECT_EQ(cell(3, 15).attr, 0x08) << "right of the pull-down";
    EXPECT_EQ(cell(5, 4).attr, 0x08) << "below it";
    // One Esc closes the pull-down, the other the bar.
    push_keys({key_esc, key_esc});
  });
  EXPECT_EQ(MnuGet(), -1);
  EXPECT_EQ(log(), (std::vector<std::string>{"open", "open"}));
}

TEST_F(Kit, DisablingWhileRunningRedrawsAndMovesTheBar) {
  // A select function greys the item after it and itself: the bar moves on
  // to the next selectable item.
  define_three(ITM_NOR, +[] {
    // With Three and Two both greyed, nothing below is left to choose, so the bar wraps round to
    // One.
    ItmDisable(3);
    ItmDisable(2);
  });
  ASSERT_EQ(KeyPutStr("t"), 0);
  on_idle([] {
    EXPECT_EQ(cell(7, 11).attr, dim) << "Two";
    EXPECT_EQ(cell(8, 11).attr, dim) << "Three";
    EXPECT_EQ(cell(6, 11).attr, bar) << "One";
    // A running tree without that tag answers ERR_ARG. With no tree running the same call answers
    // ERR_SEQ.
    EXPECT_EQ(ItmDisable(99), ERR_ARG);
    EXPECT_EQ(ItmEnable(3), ERR_NUL);
    kit::headless::push_key(key_up);
    kit::headless::push_key(key_enter);
    // Removes this idle function. Run a second time it would fail, because Three is enabled by
    // then and no longer dim.
    kit::headless::on_idle({});
  });
  // Up from One wraps to Three, enabled again; Two stays skipped.
  EXPECT_EQ(MnuGet(), 3);
}

TEST_F(Kit, ATreeRunFromASelectFunction) {
  define_three(ITM_NOR, +[] {
    ASSERT_EQ(MnuDef(10, 40, 13, 60, BOX_DBL, normal, normal, NULL, 1), ERR_NUL);
    ASSERT_EQ(MnuItm(0, 0, "Inner", 'I', 50, ITM_NOR, +[] { note("inner " + std::to_string(MnuTag())); },
                     0, 0),
              ERR_NUL);
    ASSERT_EQ(MnuEnd(50, MNU_VER, 0, 0, normal, quick, dim, bar), ERR_NUL);
    // Keys from KeyPut are read before those of the headless keyboard. Enter and Esc therefore
    // reach the inner tree, although the outer tree's Esc was pushed earlier.
    KeyPut(key_enter);
    KeyPut(key_esc);
    // Inner has no close flag, so Enter runs its function and the menu stays up until Esc makes
    // MnuGet answer -1.
    note("inner tree " + std::to_string(MnuGet()));
    // Back in the outer tree.
    note_tag();
  });
  ASSERT_EQ(KeyPutStr("t"), 0);
  kit::headless::push_key(key_esc);  // typed: read after the inner tree's keys
  EXPECT_EQ(MnuGet(), -1);
  // The last entry shows that MnuTag names the outer item again once the inner tree has ended.
  EXPECT_EQ(log(), (std::vector<std::string>{"inner 50", "inner tree -1", "select 2"}));
}

TEST_F(Kit, EveryMenuOpensOnItsFirstSelectableItem) {
  struct Case {
    const char *what;
    int first_tag, flags_one;
    int result;  // Enter at once
  };
  // A first tag that is dimmed or names no item falls back to a selectable one: with One dimmed
  // the bar starts on Two, and with 77 it starts on One.
  const Case cases[] = {
      {"first tag", 1, ITM_NOR, 1},
      {"first tag names the third item", 3, ITM_NOR, 3},
      {"first item dimmed", 1, ITM_NSL, 2},
      {"first tag names no item", 77, ITM_NOR, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(MnuDef(5, 10, 9, 30, BOX_SNG, normal, normal, NULL, 3), ERR_NUL);
    ASSERT_EQ(MnuItm(0, 0, "One", 'O', 1, c.flags_one, NULL, 0, 0), ERR_NUL);
    ASSERT_EQ(MnuItm(1, 0, "Two", 'T', 2, ITM_NOR, NULL, 0, 0), ERR_NUL);
    ASSERT_EQ(MnuItm(2, 0, "Three", 'H', 3, ITM_NOR, NULL, 0, 0), ERR_NUL);
    ASSERT_EQ(MnuEnd(c.first_tag, MNU_VER, 0, 0, normal, quick, dim, bar), ERR_NUL);
    KeyPut(key_enter);
    EXPECT_EQ(MnuGet(), c.result);
  }
}

TEST_F(Kit, MenuWithoutSelectableItemsIsShownOnlyWithMnuDsp) {
  for (int type : {MNU_VER, MNU_VER | MNU_DSP}) {
    SCOPED_TRACE(type);
    log().clear();
    ASSERT_EQ(MnuDef(5, 10, 8, 30, BOX_SNG, normal, normal, +[] { note("open"); }, 1), ERR_NUL);
    ASSERT_EQ(MnuItm(0, 0, "One", 'O', 1, ITM_NSL, NULL, 0, 0), ERR_NUL);
    ASSERT_EQ(MnuEnd(1, type, 0, 0, normal, quick, dim, bar), ERR_NUL);
    // Neither key can choose the dimmed item. Esc is there to end the run when MNU_DSP keeps the
    // menu on the screen.
    KeyPut(key_enter);
    KeyPut(key_esc);
    EXPECT_EQ(MnuGet(), -1);
    // MnuGet answers -1 for both types, so the count of open calls is what tells a shown menu from
    // one that was never drawn.
    EXPECT_EQ(log().size(), (type & MNU_DSP) ? 1u : 0u);
    KeyFlush();
  }
}

TEST_F(Kit, OmniMenusMoveToTheNearestItemInTheDirection) {
  // A 2 x 2 grid: A B / C D.
  ASSERT_EQ(MnuDef(5, 10, 8, 40, BOX_SNG, normal, normal, NULL, 4), ERR_NUL);
  ASSERT_EQ(MnuItm(0, 0, "Alpha", 'A', 1, ITM_NOR, NULL, 0, 0), ERR_NUL);
  ASSERT_EQ(MnuItm(0, 10, "Beta", 'B', 2, ITM_NOR, NULL, 0, 0), ERR_NUL);
  ASSERT_EQ(MnuItm(1, 0, "Gamma", 'G', 3, ITM_NOR, NULL, 0, 0), ERR_NUL);
  ASSERT_EQ(MnuItm(1, 10, "Delta", 'D', 4, ITM_NOR, NULL, 0, 0), ERR_NUL);
  ASSERT_EQ(MnuEnd(1, MNU_OMN, 0, 0, normal, quick, dim, bar), ERR_NUL);
  // Right to Beta, Down to Delta, Left to Gamma, Up to Alpha, Up stays.
  push_keys({key_right, key_down, key_left});
  kit::headless::push_key(key_enter);
  // Tag 3 proves moves by position: the bar visits 1, 2, 4, 3. Stepping through the items in the
  // order of definition would end on 2.
  EXPECT_EQ(MnuGet(), 3);
}

TEST_F(Kit, QuickSelectOffWithMnuNqs) {
  define_three(ITM_NOR, NULL, NULL, MNU_VER | MNU_NQS);
  on_idle([] {
    // This cell holds the T of Two, its quick letter, which would otherwise stand out in the quick
    // attribute.
    EXPECT_EQ(cell(7, 11).attr, normal) << "no quick attribute shown";
    kit::headless::push_key(key_enter);
  });
  ASSERT_EQ(KeyPutStr("h"), 0);
  // The "h" would have chosen Three. It is ignored, and Enter takes One, where the bar still
  // stands.
  EXPECT_EQ(MnuGet(), 1);
}

}  // namespace

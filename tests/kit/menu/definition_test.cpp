// Menu tree definitions: the order of the calls, counts and argument checks,
// and that a refused call drops the unfinished tree.  These need no screen
// except where MnuGet runs.
#include <functional>

#include "menu_fixture.h"

using namespace menu_test;

namespace {

int open_menu(int count = 2) { return MnuDef(5, 5, 10, 30, BOX_SNG, 0x30, 0x30, NULL, count); }
int add_item(int row = 0, int tag = 0) { return MnuItm(row, 0, "Item", 'I', tag, ITM_NOR, NULL, 0, 0); }
int end_menu(int type = MNU_VER) { return MnuEnd(0, type, 0, 0, normal, quick, dim, bar); }

TEST(MenuDefinition, RefusedCallsAnswerTheirCode) {
  struct Case {
    const char *what;
    std::function<int()> before;  // calls that succeed first
    std::function<int()> call;    // the call that must be refused
    int code;
  };
  const Case cases[] = {
      {"item without MnuDef", [] { return 0; }, [] { return add_item(); }, ERR_SEQ},
      {"MnuTxt without MnuDef", [] { return 0; }, [] { return MnuTxt(0, 0, 0x1E); }, ERR_SEQ},
      {"MnuEnd without MnuDef", [] { return 0; }, [] { return end_menu(); }, ERR_SEQ},
      {"ItmTxt before an item", [] { return open_menu(); }, [] { return ItmTxt("x"); }, ERR_SEQ},
      {"ItmFun before an item", [] { return open_menu(); }, [] { return ItmFun(NULL, NULL); }, ERR_SEQ},
      {"submenu before any item", [] { return open_menu(); }, [] { return open_menu(); }, ERR_SEQ},
      {"more items than declared",
       [] { return open_menu(2) | add_item(0) | add_item(1); }, [] { return add_item(2); }, ERR_CNT},
      {"more items in a submenu than it declared",
       [] { return open_menu(2) | add_item(0) | open_menu(1) | add_item(0); },
       [] { return add_item(1); }, ERR_CNT},
      {"second submenu for one item",
       [] { return open_menu() | add_item() | open_menu(1) | add_item() | end_menu(); },
       [] { return open_menu(); }, ERR_SEQ},
      {"bottom above top", [] { return 0; },
       [] { return MnuDef(5, 5, 4, 30, BOX_SNG, 0x30, 0x30, NULL, 1); }, ERR_ARG},
      {"framed window of one row", [] { return 0; },
       [] { return MnuDef(5, 5, 5, 30, BOX_SNG, 0x30, 0x30, NULL, 1); }, ERR_ARG},
      {"unknown box type", [] { return 0; },
       [] { return MnuDef(5, 5, 9, 30, 6, 0x30, 0x30, NULL, 1); }, ERR_ARG},
      {"negative item count", [] { return 0; }, [] { return open_menu(-1); }, ERR_ARG},
      {"attribute above 255", [] { return 0; },
       [] { return MnuDef(5, 5, 9, 30, BOX_SNG, 0x130, 0x30, NULL, 1); }, ERR_ARG},
      {"item text NULL", [] { return open_menu(); },
       [] { return MnuItm(0, 0, NULL, 'I', 0, ITM_NOR, NULL, 0, 0); }, ERR_ARG},
      {"unknown item flag", [] { return open_menu(); },
       [] { return MnuItm(0, 0, "Item", 'I', 0, 0x20, NULL, 0, 0); }, ERR_ARG},
      {"item below the interior", [] { return open_menu(); }, [] { return add_item(4); }, ERR_POS},
      {"item right of the interior", [] { return open_menu(); },
       [] { return MnuItm(0, 24, "Item", 'I', 0, ITM_NOR, NULL, 0, 0); }, ERR_POS},
      {"ItmTxt NULL", [] { return open_menu() | add_item(); }, [] { return ItmTxt(NULL); }, ERR_ARG},
      {"unknown menu type bit", [] { return open_menu() | add_item(); },
       [] { return end_menu(MNU_VER | 0x80); }, ERR_ARG},
      {"negative width", [] { return open_menu() | add_item(); },
       [] { return MnuEnd(0, MNU_VER, -1, 0, normal, quick, dim, bar); }, ERR_ARG},
      {"bar attribute above 255", [] { return open_menu() | add_item(); },
       [] { return MnuEnd(0, MNU_VER, 0, 0, normal, quick, dim, 0x100); }, ERR_ARG},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(c.before(), ERR_NUL);
    EXPECT_EQ(c.call(), c.code);
    EXPECT_EQ(KitError(), c.code);
    // The unfinished tree is gone: nothing can be added to it any more.
    EXPECT_EQ(add_item(), ERR_SEQ);
  }
}

TEST(MenuDefinition, GeneratedCallShapesAreAccepted) {
  // The shapes the menu source generator writes, exploding box included.
  EXPECT_EQ(MnuDef(2, 10, 8, 30, BOX_SNG | BOX_EXP, LGREY | _BLUE, WHITE | _BLUE, NULL, 3), ERR_NUL);
  EXPECT_EQ(MnuTxt(4, 1, YELLOW | _BLUE), ERR_NUL);
  EXPECT_EQ(MnuItm(0, 1, "Open", 'O', 0, ITM_NOR, NULL, 0, 0), ERR_NUL);
  EXPECT_EQ(ItmFun(NULL, NULL), ERR_NUL);
  EXPECT_EQ(ItmTxt("Opens a file"), ERR_NUL);
  EXPECT_EQ(MnuItm(1, 1, "Close", '\0', 1, ITM_PUL | ITM_AFT, NULL, 0x3C00, 7), ERR_NUL);
  EXPECT_EQ(MnuDef(4, 32, 7, 45, BOX_DBL, 0x1E, 0x1E, NULL, 1), ERR_NUL);
  EXPECT_EQ(MnuItm(0, 0, "All", 'A', 2, ITM_ALL | ITM_BEF, NULL, 0, 0), ERR_NUL);
  EXPECT_EQ(MnuEnd(2, MNU_VER, 10, 1, 0x1E, 0x1F, 0x17, 0x70), ERR_NUL);
  // Fewer items than declared are fine.
  EXPECT_EQ(MnuEnd(0, MNU_VER | MNU_PUL | MNU_SAV, 0, 0, 0x30, 0x34, 0x38, 0x4F), ERR_NUL);
  // Further definition calls find no open menu.
  EXPECT_EQ(add_item(), ERR_SEQ);
}

TEST_F(Kit, MnuGetNeedsACompleteTreeAndConsumesIt) {
  // Nothing defined.
  EXPECT_EQ(MnuGet(), -1);
  EXPECT_EQ(KitError(), ERR_SEQ);
  // Unfinished: MnuEnd missing.
  ASSERT_EQ(open_menu(1) | add_item(), ERR_NUL);
  EXPECT_EQ(MnuGet(), -1);
  EXPECT_EQ(KitError(), ERR_SEQ);
  // Complete: runs once.
  ASSERT_EQ(open_menu(1) | add_item(0, 42) | end_menu(), ERR_NUL);
  KeyPut(key_enter);
  EXPECT_EQ(MnuGet(), 42);
  EXPECT_EQ(MnuGet(), -1);
  EXPECT_EQ(KitError(), ERR_SEQ);
}

TEST_F(Kit, AFreshDefinitionFollowsARefusedOne) {
  ASSERT_EQ(open_menu(1) | add_item(), ERR_NUL);
  ASSERT_EQ(add_item(1), ERR_CNT);
  // A new tree from the top, as the next run of a table menu does.
  ASSERT_EQ(open_menu(1) | add_item(0, 7) | end_menu(), ERR_NUL);
  KeyPut(key_enter);
  EXPECT_EQ(MnuGet(), 7);
}

TEST_F(Kit, AMenuTypeWithoutDirectionIsVertical) {
  // The generator writes MNU_PUL alone for a pull-down menu.
  ASSERT_EQ(open_menu(2) | add_item(0, 1) | add_item(1, 2) | end_menu(MNU_PUL), ERR_NUL);
  KeyPut(key_down);
  KeyPut(key_enter);
  EXPECT_EQ(MnuGet(), 2);
}

TEST(MenuDefinition, ItemStateCallsNeedARunningTree) {
  EXPECT_EQ(ItmDisable(1), ERR_SEQ);
  EXPECT_EQ(ItmEnable(1), ERR_SEQ);
  EXPECT_EQ(MnuTag(), -1);
}

}  // namespace

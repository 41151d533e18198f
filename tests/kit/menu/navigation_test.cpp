// Running the bar tree of menu_fixture.h: arrows, quick characters, Esc one
// level at a time, dimmed items, neighbouring pull-downs, hot keys and
// mouse clicks.
#include "menu_fixture.h"

using namespace menu_test;
using kit::headless::push_click;
using kit::headless::push_keys;

namespace {

struct Flow {
  const char *what;
  std::vector<int> keys;
  int result;
};

std::vector<int> text(const char *s) {
  std::vector<int> keys;
  for (; *s; ++s) keys.push_back(static_cast<unsigned char>(*s));
  return keys;
}

// Keys as KeyPut takes them: characters get their codes from KeyPutStr.
void type(const std::vector<int> &keys) {
  for (int k : keys) {
    if (k < 0x100) {
      char s[2] = {static_cast<char>(k), 0};
      ASSERT_EQ(KeyPutStr(s), 0);
    } else {
      ASSERT_EQ(KeyPut(k), 0);
    }
  }
}

TEST_F(Kit, BarFlowsEndWithTheirTag) {
  const Flow flows[] = {
      {"Esc on the bar", {key_esc}, -1},
      {"quick key on the bar, no submenu", text("q"), 10},
      {"quick key pulls down, Enter chooses", {'f', key_enter}, 2},
      {"quick keys ignore case", {'F', 'O'}, 2},
      {"nested submenu by Enter", {'f', key_down, key_enter, key_down, key_enter}, 6},
      {"nested submenu by quick keys", text("fet"), 5},
      {"Esc goes one level up", {'f', 'e', key_esc, key_down, key_enter}, 2},
      {"Esc at every level", {'f', 'e', key_esc, key_esc, key_esc}, -1},
      {"a dimmed item's quick key does nothing", {'f', 's', key_enter}, 2},
      {"Up wraps past the dimmed item", {'f', key_up, key_up, key_enter}, 2},
      {"End and Home", {'f', key_end, key_home, key_enter}, 2},
      {"Right on the bar pulls the neighbour down (ITM_PUL)", {key_right, key_enter}, 8},
      {"Right in a pull-down goes to the neighbour's", {'f', key_right, key_down, key_enter}, 9},
      {"Left wraps to an item without submenu", {'f', key_left, key_enter}, 10},
      {"Left from Edit's pull-down back to File's", {'e', key_left, key_enter}, 2},
      {"Down on the bar pulls the submenu down", {key_down, key_enter}, 2},
  };
  for (const Flow &f : flows) {
    SCOPED_TRACE(f.what);
    define_bar();
    type(f.keys);
    EXPECT_EQ(MnuGet(), f.result);
    EXPECT_EQ(Wactive(), -1) << "every menu window is closed";
    KeyFlush();
  }
}

TEST_F(Kit, MnuSavReopensWhereTheBarWasWithinTheRun) {
  // File: Down to Export, Right to Edit, Left back: File reopens on Export.
  define_bar(MNU_SAV);
  type({'f', key_down, key_right, key_left, key_enter, 'h'});
  EXPECT_EQ(MnuGet(), 6);
  // Without MNU_SAV it reopens on its first item.
  define_bar();
  type({'f', key_down, key_right, key_left, key_enter});
  EXPECT_EQ(MnuGet(), 2);
  // A new run opens every menu on its first item again.
  define_bar(MNU_SAV);
  type({'f', key_enter});
  EXPECT_EQ(MnuGet(), 2);
}

TEST_F(Kit, HotKeySelectsFromAnywhereInTheTree) {
  // Html in File's pull-down has F2.  Pressed in Edit's pull-down, that one
  // closes, File's opens (its open function runs) and Html is chosen.
  ASSERT_EQ(MnuDef(0, 0, 0, 79, BOX_SPA, normal, normal, NULL, 2), ERR_NUL);
  ASSERT_EQ(MnuItm(0, 1, "File", 'F', 1, ITM_NOR, NULL, 0, 0), ERR_NUL);
  ASSERT_EQ(MnuDef(1, 0, 4, 14, BOX_SNG, normal, normal, +[] { log().push_back("file opened"); }, 2),
            ERR_NUL);
  ASSERT_EQ(MnuItm(0, 0, "Open", 'O', 2, ITM_NOR, NULL, 0, 0), ERR_NUL);
  ASSERT_EQ(MnuItm(1, 0, "Html", 'H', 3, ITM_NOR, +[] { log().push_back("html " + std::to_string(MnuTag())); },
                   key_f2, 0),
            ERR_NUL);
  ASSERT_EQ(MnuEnd(2, MNU_VER, 0, 0, normal, quick, dim, bar), ERR_NUL);
  ASSERT_EQ(MnuItm(0, 10, "Edit", 'E', 4, ITM_NOR, NULL, 0, 0), ERR_NUL);
  ASSERT_EQ(MnuDef(1, 9, 3, 22, BOX_SNG, normal, normal, +[] { log().push_back("edit opened"); }, 1),
            ERR_NUL);
  ASSERT_EQ(MnuItm(0, 0, "Cut", 'C', 5, ITM_NOR, NULL, 0, 0), ERR_NUL);
  ASSERT_EQ(MnuEnd(5, MNU_VER, 0, 0, normal, quick, dim, bar), ERR_NUL);
  ASSERT_EQ(MnuEnd(1, MNU_HOR, 0, 0, normal, quick, dim, bar), ERR_NUL);
  // Html's select function keeps its menu up: Enter then chooses Html again
  // from File's pull-down, Esc twice leaves.
  type({key_right, key_enter, key_f2, key_enter, key_esc, key_esc});
  EXPECT_EQ(MnuGet(), -1);
  EXPECT_EQ(log(), (std::vector<std::string>{"edit opened", "file opened", "html 3", "html 3"}));
}

TEST_F(Kit, ClicksMoveTheBarBeforeTheKeyActsInMouseMode2) {
  ASSERT_EQ(MsMode(MS_MENU, 2), 0);
  // Click "Edit" (row 0, col 11): its pull-down comes down; click "Paste"
  // (screen row 3: window top 1, frame, item row 1).
  define_bar();
  push_click(0, 11, MS_LEFT);
  push_click(3, 12, MS_LEFT);
  EXPECT_EQ(MnuGet(), 9);
  // In File's pull-down a click on "Quit" in the bar closes the pull-down
  // and chooses Quit.
  define_bar();
  type({'f'});
  push_click(0, 21, MS_LEFT);
  EXPECT_EQ(MnuGet(), 10);
  // Left clicks beside the items (on the desktop, on dimmed Save) choose
  // nothing; a right click anywhere is Esc.
  define_bar();
  type({'f'});
  push_click(20, 40, MS_LEFT);
  push_click(3, 3, MS_LEFT);
  push_click(20, 40, MS_RIGHT);
  kit::headless::push_key(key_left);  // back on the bar, Left goes to Quit
  kit::headless::push_key(key_enter);
  EXPECT_EQ(MnuGet(), 10);
  // In mode 1 the click only gives Enter: the highlighted item is chosen.
  ASSERT_EQ(MsMode(MS_MENU, 1), 0);
  define_bar();
  type({'e'});
  push_click(3, 12, MS_LEFT);
  EXPECT_EQ(MnuGet(), 8);
}

TEST_F(Kit, MenusReadKeysInTheMenuMouseContext) {
  ASSERT_EQ(MnuDef(5, 5, 8, 20, BOX_SNG, normal, normal,
                   +[] { log().push_back("context " + std::to_string(kit::state().mouse.context)); }, 1),
            ERR_NUL);
  ASSERT_EQ(MnuItm(0, 0, "One", 'O', 1, ITM_NOR, NULL, 0, 0), ERR_NUL);
  ASSERT_EQ(MnuEnd(1, MNU_VER, 0, 0, normal, quick, dim, bar), ERR_NUL);
  type({key_enter});
  EXPECT_EQ(MnuGet(), 1);
  EXPECT_EQ(log(), std::vector<std::string>{"context " + std::to_string(MS_MENU)});
  EXPECT_EQ(kit::state().mouse.context, MS_APP);
}

}  // namespace

namespace {

TEST_F(Kit, ItmPulInAVerticalMenuPullsDownWhenTheBarArrives) {
  // As the designer's form menu: "Window" (ITM_PUL) pulls its submenu down as
  // soon as Down reaches it; Esc comes back to it without pulling again.
  ASSERT_EQ(MnuDef(1, 20, 5, 34, BOX_SNG, normal, normal, NULL, 2), ERR_NUL);
  ASSERT_EQ(MnuItm(0, 0, "Form", 'F', 80, ITM_NOR, NULL, 0, 0), ERR_NUL);
  ASSERT_EQ(MnuItm(1, 0, "Window", 'W', 81, ITM_PUL, NULL, 0, 0), ERR_NUL);
  ASSERT_EQ(MnuDef(5, 20, 8, 36, BOX_SNG | BOX_EXP, normal, normal, +[] { log().push_back("open"); }, 1),
            ERR_NUL);
  ASSERT_EQ(MnuItm(0, 0, "window Color", 'C', 0, ITM_NOR, NULL, 0, 0), ERR_NUL);
  ASSERT_EQ(MnuEnd(0, 0x0022, 15, 0, normal, quick, dim, bar), ERR_NUL);
  ASSERT_EQ(MnuEnd(80, 0x0022, 13, 1, normal, quick, dim, bar), ERR_NUL);
  push_keys({key_down, key_esc, key_up, key_enter});
  EXPECT_EQ(MnuGet(), 80);
  EXPECT_EQ(log(), std::vector<std::string>{"open"});
}

}  // namespace

// The designer's command menu bar as its table runtime defines it: a bar of
// type 0x0001 with eight items, pull-downs of type 0x002A, open functions
// that grey items, a before function on "Project", the tag table as select
// function, and the keys its main loop types ahead ("/" and a quick letter).
#include "menu_fixture.h"

using namespace menu_test;
using kit::headless::cell;
using kit::headless::on_idle;

namespace {

// The designer's state that its menu functions read and write.
struct Designer {
  bool project_open = false;
  int selection_kind = -1;   // -1 nothing, 0 window, 1 menu, 2 form
  int pending_command = 0;
};
Designer designer;

void standard_shadow() { Wshadow(0x08); }

// The tag table: the current item's tag becomes a pending command.
void tag_table() {
  struct Row {
    int tag, command;
  };
  static const Row table[] = {{35, 1}, {36, 2}, {37, 3}, {38, 4}, {39, 5}, {40, 6},
                              {52, 23}, {53, 24}, {54, 25}, {55, 15}};
  int tag = MnuTag();
  for (const Row &r : table)
    if (r.tag == tag) designer.pending_command = r.command;
}

void project_before() {
  if (designer.project_open) ItmEnable(27);
  else ItmDisable(27);
}

void project_open_fn() {
  standard_shadow();
  ItmDisable(designer.project_open ? 29 : 25);
}

void create_open_fn() {
  standard_shadow();
  for (int tag : {38, 39, 40}) ItmDisable(tag);
  if (!designer.project_open) {
    for (int tag : {35, 36, 37}) ItmDisable(tag);
    return;
  }
  if (designer.selection_kind == 0) ItmEnable(38);
  if (designer.selection_kind == 1) ItmEnable(40);
  if (designer.selection_kind == 2) ItmEnable(38), ItmEnable(39);
}

void misc_open_fn() {
  standard_shadow();
  if (!designer.project_open) ItmDisable(70), ItmDisable(71);
}

void lines_open_fn() {
  standard_shadow();
  ItmDisable(53);
  ItmDisable(54);
  int adapter = VidAdapter();
  if (adapter == 6 || adapter == 9) ItmEnable(53);
  if (adapter == 11) ItmEnable(54);
  if (VidRows() == 43 || VidRows() == 50) KeyPut(key_down);
}

constexpr int pull_type = 0x002A, other_type = 0x0022;

struct Entry {
  const char *text;
  int quick, tag, flags;
  KVFN select;
  int help;
};

// One pull-down: window, items (row = position), MnuEnd with the designer's
// colours; `sub` defines a submenu after the item with that tag.
void pull_down(int top, int left, int bottom, int right, KVFN open_fn, int width, int type,
               std::initializer_list<Entry> items, int sub_tag = -1, void (*sub)() = nullptr) {
  ASSERT_EQ(MnuDef(top, left, bottom, right, BOX_SNG, 0x30, 0x30, open_fn, static_cast<int>(items.size())),
            ERR_NUL);
  int row = 0;
  for (const Entry &e : items) {
    ASSERT_EQ(MnuItm(row++, 0, e.text, e.quick, e.tag, e.flags, e.select, 0, e.help), ERR_NUL);
    if (e.tag == sub_tag) sub();
  }
  ASSERT_EQ(MnuEnd(items.begin()->tag, type, width, 1, 0x30, 0x34, 0x38, 0x4F), ERR_NUL);
}

void screen_lines_menu() {
  pull_down(4, 66, 8, 78, lines_open_fn, 0, other_type,
            {{"25 lines", '2', 52, ITM_ALL, tag_table, 42},
             {"43 lines", '4', 53, ITM_ALL, tag_table, 43},
             {"50 lines", '5', 54, ITM_ALL, tag_table, 44}});
}

void define_designer_bar() {
  ASSERT_EQ(MnuDef(0, 0, 0, 79, BOX_SPA, 0x30, 0x30, standard_shadow, 8), ERR_NUL);
  ASSERT_EQ(MnuItm(0, 1, "Project", 'P', 15, ITM_PUL, NULL, 0, 1), ERR_NUL);
  ASSERT_EQ(ItmFun(project_before, NULL), ERR_NUL);
  pull_down(1, 1, 8, 11, project_open_fn, 9, pull_type,
            {{"Close", 'C', 25, ITM_NOR, NULL, 6}, {"cReate", 'R', 26, ITM_NOR, NULL, 7},
             {"dEstroy", 'E', 27, ITM_NOR, NULL, 8}, {"Modify", 'M', 28, ITM_NOR, NULL, 9},
             {"Open", 'O', 29, ITM_ALL, NULL, 10}, {"Delete", 'D', 30, ITM_NOR, NULL, 11}});
  ASSERT_EQ(MnuItm(0, 13, "Create", 'C', 16, ITM_PUL, NULL, 0, 12), ERR_NUL);
  pull_down(1, 13, 8, 25, create_open_fn, 11, pull_type,
            {{"Window", 'W', 35, ITM_ALL, tag_table, 13}, {"Form", 'F', 36, ITM_ALL, tag_table, 14},
             {"Menu", 'M', 37, ITM_ALL, tag_table, 15}, {"String", 'S', 38, ITM_ALL, tag_table, 16},
             {"fiEld", 'E', 39, ITM_ALL, tag_table, 17},
             {"menu Item", 'I', 40, ITM_ALL, tag_table, 18}});
  ASSERT_EQ(MnuItm(0, 24, "Modify", 'M', 17, ITM_PUL, NULL, 0, 19), ERR_NUL);
  ASSERT_EQ(MnuItm(0, 35, "Output", 'O', 18, ITM_PUL, NULL, 0, 26), ERR_NUL);
  pull_down(1, 35, 4, 50, standard_shadow, 14, pull_type,
            {{"Source code", 'S', 55, ITM_ALL, tag_table, 27},
             {"Header file", 'H', 56, ITM_ALL, NULL, 28}});
  ASSERT_EQ(MnuItm(0, 46, "oBject", 'B', 19, ITM_PUL, NULL, 0, 29), ERR_NUL);
  ASSERT_EQ(MnuItm(0, 57, "mIsc", 'I', 20, ITM_PUL, NULL, 0, 36), ERR_NUL);
  pull_down(1, 57, 5, 73, misc_open_fn, 15, pull_type,
            {{"Video mode", 'V', 70, ITM_NOR, NULL, 37}, {"Screen lines", 'S', 71, ITM_NOR, NULL, 38},
             {"Dos shell", 'D', 72, ITM_ALL, NULL, 39}},
            71, screen_lines_menu);
  ASSERT_EQ(MnuItm(0, 66, "Help", 'H', 21, ITM_ALL, NULL, 0, 0), ERR_NUL);
  ASSERT_EQ(MnuItm(0, 75, "Quit", 'Q', 22, ITM_ALL, NULL, 0, 0), ERR_NUL);
  ASSERT_EQ(MnuEnd(15, 0x0001, 0, 0, 0x30, 0x34, 0x38, 0x4F), ERR_NUL);
}

// The main loop's part: it reads "/" and runs the bar.
int main_loop_turn() {
  EXPECT_EQ(KeyGet(), 0x352F);
  define_designer_bar();
  return MnuGet();
}

class DesignerMenus : public Kit {
 protected:
  void SetUp() override {
    Kit::SetUp();
    designer = Designer{};
  }
};

TEST_F(DesignerMenus, SlashPOpensTheBarWithTheProjectPullDownDown) {
  ASSERT_EQ(KeyPutStr("/p"), 0);
  bool looked = false;
  on_idle([&] {
    if (looked) return;
    looked = true;
    // The pull-down's items in their width-9 fields, one blank before.
    EXPECT_EQ(text_at(2, 2, 9), " Close   ");
    EXPECT_EQ(text_at(4, 2, 9), " dEstroy ");
    // No project: "Close" greyed by the open function, "dEstroy" by
    // Project's before function; the bar starts on "cReate".
    EXPECT_EQ(cell(2, 3).attr, 0x38);
    EXPECT_EQ(cell(4, 3).attr, 0x38);
    for (int c = 2; c <= 10; ++c) EXPECT_EQ(cell(3, c).attr, 0x4F) << c;
    EXPECT_EQ(cell(6, 3).attr, 0x34) << "quick letter of Open";
    EXPECT_EQ(kit::state().help.category, 7);
    // The open function shadowed the pull-down: right of it and below.
    EXPECT_EQ(cell(5, 12).attr, 0x08);
    EXPECT_EQ(cell(9, 5).attr, 0x08);
    // The bar stays up with "Project" highlighted.
    EXPECT_EQ(text_at(0, 1, 7), "Project");
    EXPECT_EQ(cell(0, 1).attr, 0x4F);
    kit::headless::push_keys({key_esc, key_esc});
  });
  EXPECT_EQ(main_loop_turn(), -1);
  EXPECT_TRUE(looked);
  EXPECT_EQ(Wactive(), -1);
}

TEST_F(DesignerMenus, ProjectBeforeFunctionFollowsTheOpenProject) {
  designer.project_open = true;
  ASSERT_EQ(KeyPutStr("/p"), 0);
  on_idle([] {
    EXPECT_EQ(cell(4, 3).attr, 0x30) << "dEstroy selectable";
    EXPECT_EQ(cell(6, 3).attr, 0x38) << "Open greyed";
    EXPECT_EQ(cell(2, 3).attr, 0x4F) << "the bar on Close";
    kit::headless::push_keys({key_esc, key_esc});
  });
  EXPECT_EQ(main_loop_turn(), -1);
}

TEST_F(DesignerMenus, AltLetterFlowsReachTheirPullDowns) {
  struct Case {
    const char *what;
    bool project_open;
    int selection_kind;
    const char *keys;
    int result, pending;
  };
  const Case cases[] = {
      {"Alt-C, String for a window", true, 0, "/cs", 38, 4},
      {"Alt-C, fiEld for a form", true, 2, "/ce", 39, 5},
      {"Alt-C, greyed String does nothing", true, 1, "/cs\x1b\x1b", -1, 0},
      {"Alt-C without a project: all greyed", false, -1, "/cw\x1b\x1b", -1, 0},
      {"Alt-O, Source code", true, -1, "/os", 55, 15},
      {"Alt-O, Header file has no select function", true, -1, "/oh", 56, 0},
      {"Alt-P, Open", false, -1, "/po", 29, 0},
      {"Quit on the bar", false, -1, "/q", 22, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    designer = Designer{.project_open = c.project_open, .selection_kind = c.selection_kind};
    ASSERT_EQ(KeyPutStr(c.keys), 0);
    EXPECT_EQ(main_loop_turn(), c.result);
    EXPECT_EQ(designer.pending_command, c.pending);
    EXPECT_EQ(Wactive(), -1);
    KeyFlush();
  }
}

TEST_F(DesignerMenus, ScreenLinesBarStartsOnTheCurrentSetting) {
  // 50 lines on a display that offers them (adapter 11): "43 lines" is
  // greyed and the Down typed ahead by the open function skips it.
  designer.project_open = true;
  ASSERT_EQ(VidLines(50), 0);
  // Alt-I types "/" and "i" ahead; the user types "s" and Enter.
  ASSERT_EQ(KeyPutStr("/i"), 0);
  kit::headless::push_text("s");
  kit::headless::push_key(key_enter);
  EXPECT_EQ(main_loop_turn(), 54);
  EXPECT_EQ(designer.pending_command, 25);
  // At 25 lines no Down is typed: the bar starts on "25 lines".
  designer = Designer{.project_open = true};
  ASSERT_EQ(VidLines(25), 0);
  ASSERT_EQ(KeyPutStr("/i"), 0);
  kit::headless::push_text("s");
  kit::headless::push_key(key_enter);
  EXPECT_EQ(main_loop_turn(), 52);
  EXPECT_EQ(designer.pending_command, 23);
}

TEST_F(DesignerMenus, MiscWithoutProjectGreysVideoAndLines) {
  ASSERT_EQ(KeyPutStr("/is"), 0);
  on_idle([] {
    EXPECT_EQ(cell(2, 58).attr, 0x38);
    EXPECT_EQ(cell(3, 58).attr, 0x38);
    EXPECT_EQ(cell(4, 58).attr, 0x4F) << "the bar on Dos shell";
    kit::headless::push_keys({key_esc, key_esc});
  });
  EXPECT_EQ(main_loop_turn(), -1);
}

}  // namespace

// What a running menu looks like: item fields of width and gap, the bar,
// dimmed items, quick letters, item descriptions, and the screen put back
// when the tree ends.
#include "menu_fixture.h"

using namespace menu_test;
using kit::headless::cell;
using kit::headless::on_idle;
using kit::headless::push_key;

namespace {

// Attributes of `n` cells from (row, col), as one string of hex pairs.
std::string attrs(int row, int col, int n) {
  std::string s;
  char buf[4];
  for (int c = col; c < col + n; ++c) {
    std::snprintf(buf, sizeof buf, "%02X ", cell(row, c).attr);
    s += buf;
  }
  return s;
}

TEST_F(Kit, PullDownItemsShowBarDimAndQuickAttributes) {
  define_bar();
  ASSERT_EQ(KeyPutStr("f"), 0);
  bool looked = false;
  on_idle([&] {
    if (looked) return;
    looked = true;
    // File's pull-down: window (1, 0)-(5, 14), items width 13, gap 1.
    EXPECT_EQ(text_at(2, 1, 13), " Open        ");
    EXPECT_EQ(text_at(3, 1, 13), " Save        ");
    EXPECT_EQ(text_at(4, 1, 13), " Export      ");
    EXPECT_EQ(attrs(2, 1, 13), "4F 4F 4F 4F 4F 4F 4F 4F 4F 4F 4F 4F 4F ")
        << "the bar over the whole field";
    EXPECT_EQ(attrs(3, 1, 3), "38 38 38 ") << "dimmed Save, no quick letter";
    EXPECT_EQ(attrs(4, 1, 3), "30 34 30 ") << "quick letter E of Export";
    // The bar: File highlighted, Edit's quick letter, and the frame.
    EXPECT_EQ(attrs(0, 1, 4), "4F 4F 4F 4F ");
    EXPECT_EQ(attrs(0, 10, 2), "34 30 ");
    EXPECT_EQ(cell(1, 0).ch, 0xDA);
    push_key(key_esc);
    push_key(key_esc);
  });
  EXPECT_EQ(MnuGet(), -1);
  EXPECT_TRUE(looked);
}

TEST_F(Kit, QuickLetterPrefersTheSameCase) {
  // "sub1 opt B" shows its quick letter on the B, not on the b of "sub1".
  ASSERT_EQ(MnuDef(10, 51, 13, 70, BOX_DBL, 0x1E, 0x1E, NULL, 2), ERR_NUL);
  ASSERT_EQ(MnuItm(0, 0, "  sub1 opt A  ", 'A', 4, ITM_NOR, NULL, 0, 0), ERR_NUL);
  ASSERT_EQ(MnuItm(1, 0, "  sub1 opt B   ", 'B', 5, ITM_NOR, NULL, 0, 0), ERR_NUL);
  ASSERT_EQ(MnuEnd(4, MNU_VER, 0, 0, 0x1E, 0x1F, 0, 0x70), ERR_NUL);
  on_idle([] {
    EXPECT_EQ(attrs(12, 52, 15), "1E 1E 1E 1E 1E 1E 1E 1E 1E 1E 1E 1F 1E 1E 1E ");
    EXPECT_EQ(attrs(11, 52, 3), "70 70 70 ");
    push_key(key_esc);
  });
  EXPECT_EQ(MnuGet(), -1);
}

// The MnuTxt place is a screen position: the description covers what is
// there while its item is highlighted, is cut at the screen's edge, and
// what it covered comes back.
TEST_F(Kit, DescriptionsShowWhileTheirItemIsHighlighted) {
  ASSERT_EQ(VidFill(0xB1, 0x78), 0);
  const std::string before = kit::headless::dump();
  for (const int col : {0, 66}) {
    SCOPED_TRACE(col);
    ASSERT_EQ(MnuDef(5, 10, 10, 40, BOX_SNG, normal, normal, NULL, 2), ERR_NUL);
    ASSERT_EQ(MnuTxt(24, col, 0x1E), ERR_NUL);
    ASSERT_EQ(MnuItm(0, 0, "Open", 'O', 1, ITM_NOR, NULL, 0, 0), ERR_NUL);
    ASSERT_EQ(ItmTxt("Opens a long file name"), ERR_NUL);
    ASSERT_EQ(MnuItm(1, 0, "Save", 'S', 2, ITM_NOR, NULL, 0, 0), ERR_NUL);
    ASSERT_EQ(ItmTxt("Saves it"), ERR_NUL);
    ASSERT_EQ(MnuEnd(1, MNU_VER, 0, 0, normal, quick, dim, bar), ERR_NUL);
    int looks = 0;
    on_idle([&] {
      if (looks++ == 0) {
        EXPECT_EQ(text_at(24, col, 80 - col),
                  std::string("Opens a long file name").substr(0, static_cast<std::size_t>(80 - col)) +
                      std::string(col == 0 ? 58 : 0, '\xB1'));
        EXPECT_EQ(cell(24, col).attr, 0x1E);
        EXPECT_EQ(text_at(6, 11, 4), "Open") << "the menu stays as it was";
        push_key(key_down);
      } else {
        EXPECT_EQ(text_at(24, col, 9), "Saves it\xB1");
        EXPECT_EQ(cell(24, col + 8).attr, 0x78);
        push_key(key_esc);
      }
    });
    EXPECT_EQ(MnuGet(), -1);
    EXPECT_EQ(looks, 2);
    EXPECT_EQ(kit::headless::dump(), before);
  }
}

// One description line: a pulled-down submenu with descriptions of its own
// takes its parent's off the line while it runs, so the two never show over
// each other; back in the parent, the parent's comes back.
TEST_F(Kit, ASubmenusDescriptionReplacesItsParents) {
  ASSERT_EQ(VidFill(0xB1, 0x78), 0);
  const std::string before = kit::headless::dump();
  ASSERT_EQ(MnuDef(0, 0, 2, 40, BOX_SNG, normal, normal, NULL, 1), ERR_NUL);
  ASSERT_EQ(MnuTxt(24, 0, 0x1E), ERR_NUL);
  ASSERT_EQ(MnuItm(0, 1, "File", 'F', 1, ITM_NOR, NULL, 0, 0), ERR_NUL);
  ASSERT_EQ(ItmTxt("File and program commands"), ERR_NUL);
  ASSERT_EQ(MnuDef(3, 1, 6, 20, BOX_SNG, normal, normal, NULL, 1), ERR_NUL);
  ASSERT_EQ(MnuTxt(24, 0, 0x1E), ERR_NUL);
  ASSERT_EQ(MnuItm(0, 0, "Open", 'O', 2, ITM_NOR, NULL, 0, 0), ERR_NUL);
  ASSERT_EQ(ItmTxt("Open a file"), ERR_NUL);
  ASSERT_EQ(MnuEnd(2, MNU_VER, 0, 0, normal, quick, dim, bar), ERR_NUL);
  ASSERT_EQ(MnuEnd(1, MNU_HOR, 0, 0, normal, quick, dim, bar), ERR_NUL);
  ASSERT_EQ(KeyPut(key_enter), 0);
  std::vector<std::string> lines;
  on_idle([&] {
    lines.push_back(text_at(24, 0, 26));
    push_key(key_esc);
  });
  EXPECT_EQ(MnuGet(), -1);
  const std::string fill(15, '\xB1');
  EXPECT_EQ(lines, (std::vector<std::string>{"Open a file" + fill, "File and program commands\xB1"}));
  EXPECT_EQ(kit::headless::dump(), before);
}

TEST_F(Kit, TheScreenIsPutBackAndTheCursorRestored) {
  ASSERT_EQ(VidFill(0xB1, 0x78), 0);
  ASSERT_EQ(CurSet(12, 40), 0);
  ASSERT_EQ(CurShape(CUR_BLOCK), 0);
  std::string before = kit::headless::dump();
  define_bar();
  ASSERT_EQ(KeyPutStr("fe"), 0);
  on_idle([] {
    EXPECT_FALSE(kit::headless::frame().cursor_visible);
    push_key(key_esc);
    push_key(key_esc);
    push_key(key_esc);
  });
  EXPECT_EQ(MnuGet(), -1);
  EXPECT_EQ(kit::headless::dump(), before);
  kit::Frame f = kit::headless::frame();
  EXPECT_TRUE(f.cursor_visible);
  EXPECT_EQ(f.cursor_row, 12);
  EXPECT_EQ(f.cursor_shape, CUR_BLOCK);
  EXPECT_EQ(cell(0, 0).attr, 0x78);
}

TEST_F(Kit, HelpCategoryFollowsTheHighlightedItem) {
  kit::state().help.category = 5;
  define_bar();
  ASSERT_EQ(KeyPutStr("f"), 0);
  std::vector<int> seen;
  on_idle([&] {
    seen.push_back(kit::state().help.category);
    if (seen.size() == 1) push_key(key_down);
    else push_key(key_esc), push_key(key_esc);
  });
  EXPECT_EQ(MnuGet(), -1);
  EXPECT_EQ(seen, (std::vector<int>{102, 104}));
  EXPECT_EQ(kit::state().help.category, 5);
}

}  // namespace

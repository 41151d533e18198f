// menu_fixture.h - the kit on the headless backend for menu tests, key
// codes, a log that callbacks write to, and a small bar tree used by several
// tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/kit_state.h"
#include "headless.h"
#include "kvkit.h"

namespace menu_test {

constexpr int key_enter = 0x1C0D, key_esc = 0x011B;
constexpr int key_up = 0x4800, key_down = 0x5000, key_left = 0x4B00, key_right = 0x4D00;
constexpr int key_home = 0x4700, key_end = 0x4F00, key_f2 = 0x3C00;

// Colours of the menus in these tests: normal, quick, dim, bar.
constexpr int normal = 0x30, quick = 0x34, dim = 0x38, bar = 0x4F;

// What the callbacks did, in order.
inline std::vector<std::string> &log() {
  static std::vector<std::string> entries;
  return entries;
}

class Kit : public ::testing::Test {
 protected:
  void SetUp() override {
    log().clear();
    kit::headless::start();
  }
  void TearDown() override {
    kit::headless::on_idle({});
    kit::headless::stop();
  }
};

// The cp437 bytes of a row from column `col`, `n` characters long.
inline std::string text_at(int row, int col, int n) {
  return kit::headless::row_text(row).substr(static_cast<std::size_t>(col), static_cast<std::size_t>(n));
}

// A bar across row 0 with two pull-downs, the first holding a dimmed item
// and an item with a nested submenu:
//
//   File (1, ITM_PUL)  -> Open 2 | Save 3 (ITM_NSL) | Export 4 -> Text 5 | Html 6
//   Edit (7, ITM_PUL)  -> Cut 8 | Paste 9
//   Quit (10)
//
// The pull-downs are MNU_VER | MNU_PUL with `pull_type` added; each item
// has help category tag + 100.
inline void define_bar(int pull_type = 0) {
  ASSERT_EQ(MnuDef(0, 0, 0, 79, BOX_SPA, normal, normal, NULL, 3), ERR_NUL);
  ASSERT_EQ(MnuItm(0, 1, "File", 'F', 1, ITM_PUL, NULL, 0, 101), ERR_NUL);
  ASSERT_EQ(MnuDef(1, 0, 5, 14, BOX_SNG, normal, normal, NULL, 3), ERR_NUL);
  ASSERT_EQ(MnuItm(0, 0, "Open", 'O', 2, ITM_NOR, NULL, 0, 102), ERR_NUL);
  ASSERT_EQ(MnuItm(1, 0, "Save", 'S', 3, ITM_NSL, NULL, 0, 103), ERR_NUL);
  ASSERT_EQ(MnuItm(2, 0, "Export", 'E', 4, ITM_NOR, NULL, 0, 104), ERR_NUL);
  ASSERT_EQ(MnuDef(3, 15, 6, 28, BOX_SNG, normal, normal, NULL, 2), ERR_NUL);
  ASSERT_EQ(MnuItm(0, 0, "Text", 'T', 5, ITM_NOR, NULL, 0, 105), ERR_NUL);
  ASSERT_EQ(MnuItm(1, 0, "Html", 'H', 6, ITM_NOR, NULL, 0, 106), ERR_NUL);
  ASSERT_EQ(MnuEnd(5, MNU_VER, 12, 1, normal, quick, dim, bar), ERR_NUL);
  ASSERT_EQ(MnuEnd(2, MNU_VER | MNU_PUL | pull_type, 13, 1, normal, quick, dim, bar), ERR_NUL);
  ASSERT_EQ(MnuItm(0, 10, "Edit", 'E', 7, ITM_PUL, NULL, 0, 107), ERR_NUL);
  ASSERT_EQ(MnuDef(1, 9, 4, 22, BOX_SNG, normal, normal, NULL, 2), ERR_NUL);
  ASSERT_EQ(MnuItm(0, 0, "Cut", 'C', 8, ITM_NOR, NULL, 0, 108), ERR_NUL);
  ASSERT_EQ(MnuItm(1, 0, "Paste", 'P', 9, ITM_NOR, NULL, 0, 109), ERR_NUL);
  ASSERT_EQ(MnuEnd(8, MNU_VER | MNU_PUL | pull_type, 12, 1, normal, quick, dim, bar), ERR_NUL);
  ASSERT_EQ(MnuItm(0, 20, "Quit", 'Q', 10, ITM_NOR, NULL, 0, 110), ERR_NUL);
  ASSERT_EQ(MnuEnd(1, MNU_HOR, 0, 0, normal, quick, dim, bar), ERR_NUL);
}

}  // namespace menu_test

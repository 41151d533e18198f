// menu_state.h - the menu trees of the kit: what MnuDef..MnuEnd build and
// what MnuGet runs.
//
// A tree is a Menu owning its Items; an item owns the submenu defined between
// it and the next item.  The definition side (definition.cpp) builds one tree
// at a time; MnuGet (runner.cpp) takes it over, runs it and drops it.  Trees
// can run inside each other (a select function may define and run another
// tree), so the running trees form a stack: MnuTag, ItmEnable and ItmDisable
// act on the innermost one.  All of it is one member of kit::KitState.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kvkit.h"

namespace kit::menu {

struct Menu;

struct Item {
  int row = 0, col = 0;        // in the menu window's interior
  std::string text;            // cp437 bytes, drawn as given
  int quick = 0;               // quick character, 0 = none
  int tag = 0;
  int flags = ITM_NOR;         // ITM_ bits
  KVFN select = nullptr;
  int hot_key = 0;             // 0 = none
  int help = 0;                // help category while highlighted
  std::string description;     // ItmTxt, shown at the menu's MnuTxt place
  KVFN before = nullptr;       // the bar reaches the item
  KVFN after = nullptr;        // the bar leaves it
  std::unique_ptr<Menu> submenu;
  bool enabled = true;         // false: dim and skipped (ITM_NSL, ItmDisable)
};

struct Menu {
  // MnuDef
  int top = 0, left = 0, bottom = 0, right = 0;
  int box = BOX_SNG;           // may carry BOX_EXP
  int border_attr = 0x07, text_attr = 0x07;
  KVFN open_fn = nullptr;
  int declared = 0;            // item count MnuDef announced
  // MnuTxt: a screen position, not one in the menu's window
  bool has_desc = false;
  int desc_row = 0, desc_col = 0, desc_attr = 0x07;
  std::vector<Item> items;     // in definition order
  // MnuEnd
  bool ended = false;
  int first_tag = 0;
  int type = MNU_VER;          // MNU_ bits
  int width = 0;               // columns of an item's field, 0 = text + gaps
  int gap = 0;                 // blanks before (and, width 0, after) the text
  int normal_attr = 0x07, quick_attr = 0x07, dim_attr = 0x07, bar_attr = 0x70;

  // While the tree runs
  int handle = -1;             // the menu's window while it is open
  int current = -1;            // index of the highlighted item, -1 none
  int resume = -1;             // MNU_SAV: where to reopen within this run
  int desc_handle = -1;        // the window showing the description, -1 none
  bool entered = false;        // the current item's before function ran,
                               // its after function is still due
  bool dirty = false;          // items changed while another window was active
};

// A tree being run by MnuGet: its open menus, outermost first.
struct Run {
  Menu *root = nullptr;
  std::vector<Menu *> levels;
};

struct MenuState {
  std::unique_ptr<Menu> tree;  // the tree being defined, or defined and not run
  std::vector<Menu *> open;    // menus of `tree` still waiting for MnuEnd
  std::vector<Run *> runs;     // running trees, innermost last
};

}  // namespace kit::menu

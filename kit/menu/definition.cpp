// definition.cpp - building a menu tree: MnuDef, MnuTxt, MnuItm, ItmTxt,
// ItmFun and MnuEnd.
//
// The calls nest: MnuDef opens a menu, MnuItm adds an item to the innermost
// open menu, and a MnuDef while a menu is open defines the submenu of that
// menu's last item; MnuEnd closes the innermost menu.  When the outermost
// menu is closed the tree is complete and waits for MnuGet (runner.cpp).
//
// Rules the calls check (the answer is the ERR_ code, KitError says it too):
//  - ERR_SEQ: MnuTxt, MnuItm, ItmTxt, ItmFun or MnuEnd with no menu open;
//    ItmTxt or ItmFun before the menu's first item; a submenu MnuDef before
//    the menu's first item or for an item that has its submenu already.
//  - ERR_CNT: an item beyond the count that MnuDef announced.  Fewer items
//    than announced are fine.
//  - ERR_ARG: a corner, box type, attribute, flag, count, width or gap out of
//    range, a NULL text, a menu type with an unknown bit.  A type without
//    MNU_HOR, MNU_VER or MNU_OMN is taken as vertical.
//  - ERR_POS: an item outside the window's interior.  The MnuTxt place is
//    not checked: a description that does not fit is cut where it leaves
//    the window, as every print is.
//  - ERR_MEM: out of memory.
// Any refused call drops the whole unfinished tree, so the next MnuDef starts
// a fresh one instead of growing a broken one.  A MnuDef with no menu open
// always starts a new tree; a complete tree not yet run is dropped then.
#include <new>

#include "core/kit_state.h"

namespace kit::menu {
namespace {

MenuState &ms() { return state().menus; }

bool valid_attr(int attr) { return attr >= 0 && attr <= 0xFF; }

int refuse(int code) {
  ms().tree.reset();
  ms().open.clear();
  state().error = code;
  return code;
}

int interior_rows(const Menu &m) {
  return (m.box & 0x7F) == BOX_SPA ? m.bottom - m.top + 1 : m.bottom - m.top - 1;
}

int interior_cols(const Menu &m) {
  return (m.box & 0x7F) == BOX_SPA ? m.right - m.left + 1 : m.right - m.left - 1;
}

Item *last_item() {
  auto &open = ms().open;
  if (open.empty() || open.back()->items.empty()) return nullptr;
  return &open.back()->items.back();
}

int define(int top, int left, int bottom, int right, int box, int border_attr, int text_attr,
           KVFN open_fn, int item_count) {
  MenuState &s = ms();
  int kind = box & 0x7F;
  bool framed = kind != BOX_SPA;
  if ((box & ~(0x7F | BOX_EXP)) != 0 || kind > BOX_SPA) return refuse(ERR_ARG);
  if (top < 0 || left < 0 || bottom < top || right < left) return refuse(ERR_ARG);
  if (framed && (bottom - top < 1 || right - left < 1)) return refuse(ERR_ARG);
  if (!valid_attr(border_attr) || !valid_attr(text_attr) || item_count < 0) return refuse(ERR_ARG);

  auto menu = std::make_unique<Menu>();
  menu->top = top;
  menu->left = left;
  menu->bottom = bottom;
  menu->right = right;
  menu->box = box;
  menu->border_attr = border_attr;
  menu->text_attr = text_attr;
  menu->open_fn = open_fn;
  menu->declared = item_count;
  Menu *raw = menu.get();
  if (s.open.empty()) {
    s.tree = std::move(menu);
  } else {
    Item *owner = last_item();
    if (!owner || owner->submenu) return refuse(ERR_SEQ);
    owner->submenu = std::move(menu);
  }
  s.open.push_back(raw);
  return ERR_NUL;
}

int description_place(int row, int col, int attr) {
  auto &open = ms().open;
  if (open.empty()) return refuse(ERR_SEQ);
  Menu &m = *open.back();
  if (row < 0 || col < 0 || !valid_attr(attr)) return refuse(ERR_ARG);
  m.has_desc = true;
  m.desc_row = row;
  m.desc_col = col;
  m.desc_attr = attr;
  return ERR_NUL;
}

int item(int row, int col, const char *text, int quick_char, int tag, int flags, KVFN select_fn,
         int hot_key, int help) {
  auto &open = ms().open;
  if (open.empty()) return refuse(ERR_SEQ);
  Menu &m = *open.back();
  if (static_cast<int>(m.items.size()) >= m.declared) return refuse(ERR_CNT);
  constexpr int known_flags = ITM_PUL | ITM_NSL | ITM_AFT | ITM_ALL | ITM_BEF;
  if (!text || row < 0 || col < 0 || (flags & ~known_flags) != 0) return refuse(ERR_ARG);
  if (quick_char < 0 || quick_char > 0xFF || hot_key < 0 || hot_key > 0xFFFF) return refuse(ERR_ARG);
  if (row >= interior_rows(m) || col >= interior_cols(m)) return refuse(ERR_POS);
  Item &it = m.items.emplace_back();
  it.row = row;
  it.col = col;
  it.text = text;
  it.quick = quick_char;
  it.tag = tag;
  it.flags = flags;
  it.select = select_fn;
  it.hot_key = hot_key;
  it.help = help;
  it.enabled = (flags & ITM_NSL) == 0;
  return ERR_NUL;
}

int item_text(const char *description) {
  Item *it = last_item();
  if (!it) return refuse(ERR_SEQ);
  if (!description) return refuse(ERR_ARG);
  it->description = description;
  return ERR_NUL;
}

int item_functions(KVFN before, KVFN after) {
  Item *it = last_item();
  if (!it) return refuse(ERR_SEQ);
  it->before = before;
  it->after = after;
  return ERR_NUL;
}

int end(int first_tag, int type, int width, int gap, int normal_attr, int quick_attr, int dim_attr,
        int bar_attr) {
  auto &open = ms().open;
  if (open.empty()) return refuse(ERR_SEQ);
  constexpr int known_types = MNU_HOR | MNU_VER | MNU_OMN | MNU_PUL | MNU_NQS | MNU_SAV | MNU_DSP;
  if ((type & ~known_types) != 0) return refuse(ERR_ARG);
  // A type without direction (a generated MNU_PUL menu) is a vertical one.
  if ((type & (MNU_HOR | MNU_VER | MNU_OMN)) == 0) type |= MNU_VER;
  if (width < 0 || gap < 0) return refuse(ERR_ARG);
  for (int attr : {normal_attr, quick_attr, dim_attr, bar_attr})
    if (!valid_attr(attr)) return refuse(ERR_ARG);
  Menu &m = *open.back();
  m.ended = true;
  m.first_tag = first_tag;
  m.type = type;
  m.width = width;
  m.gap = gap;
  m.normal_attr = normal_attr;
  m.quick_attr = quick_attr;
  m.dim_attr = dim_attr;
  m.bar_attr = bar_attr;
  open.pop_back();
  return ERR_NUL;
}

// Every entry point answers ERR_MEM instead of letting bad_alloc escape
// into C code.
template <typename F>
int guarded(F &&f) {
  try {
    return f();
  } catch (const std::bad_alloc &) {
    return refuse(ERR_MEM);
  }
}

}  // namespace
}  // namespace kit::menu

using namespace kit::menu;

extern "C" {

int MnuDef(int top, int left, int bottom, int right, int box, int border_attr, int text_attr,
           KVFN open_fn, int item_count) {
  return guarded([&] {
    return define(top, left, bottom, right, box, border_attr, text_attr, open_fn, item_count);
  });
}

int MnuTxt(int row, int col, int attr) {
  return guarded([&] { return description_place(row, col, attr); });
}

int MnuItm(int row, int col, const char *text, int quick_char, int tag, int flags, KVFN select_fn,
           int hot_key, int help) {
  return guarded(
      [&] { return item(row, col, text, quick_char, tag, flags, select_fn, hot_key, help); });
}

int ItmTxt(const char *description) {
  return guarded([&] { return item_text(description); });
}

int ItmFun(KVFN before, KVFN after) {
  return guarded([&] { return item_functions(before, after); });
}

int MnuEnd(int first_tag, int type, int width, int gap, int normal_attr, int quick_attr,
           int dim_attr, int bar_attr) {
  return guarded([&] {
    return end(first_tag, type, width, gap, normal_attr, quick_attr, dim_attr, bar_attr);
  });
}

}  // extern "C"

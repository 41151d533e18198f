// items.h - a menu's items on the screen and the bar's moves between them:
// drawing fields, quick letters and descriptions, entering and leaving an
// item (its before and after functions, the help category), and finding
// the next selectable item.  The runner (runner.cpp) decides when.
//
// All drawing goes to the active window, which is the menu's own while the
// menu reads keys.
#pragma once

#include "menu/menu_state.h"

namespace kit::menu {

bool any_enabled(const Menu &m);
// Columns of an item's field (see README.md, Drawing).
int field_length(const Menu &m, const Item &it);
// Whether a key is the item's quick character, in either case.
bool quick_matches(const Item &it, int key);

// Makes the menu's window the active one again after a callback.
void activate(const Menu &m);
void draw_item(const Menu &m, int i);
void draw_items(Menu &m);  // all of them; clears `dirty`

// Shows the current item's description at the menu's MnuTxt place (in
// place of the one shown before); takes it off the screen.
void show_description(Menu &m);
void close_description(Menu &m);

// The bar reaches the current item: bar, description, help category, then
// its before function.  Does nothing when it was entered already.
void enter(Menu &m);
// The bar leaves the current item: its after function.
void leave(Menu &m);
// Leaves the current item, redraws it, enters item i.
void move_to(Menu &m, int i);
// Sets the help category, answers the old one.
int set_help_category(int category);

// The next enabled item from `from` in item order (dir +1 or -1), wrapping;
// `from` itself only when it is the only one; -1 when none is enabled.
int step(const Menu &m, int from, int dir);
// The enabled item at `start` or the first one after it, or -1.
int settle(const Menu &m, int start);
// Omni menus: the nearest enabled item in the direction (dr, dc), nearest
// row first, then nearest column; -1 when there is none that way.
int nearest(const Menu &m, int dr, int dc);
int index_of_tag(const Menu &m, int tag);

}  // namespace kit::menu

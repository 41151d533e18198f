// designers/menu_designer.h - the menu designer: creating a menu (a window
// named and placed as the window designer does, with the project's menu
// defaults), dropping menu items at the cursor with the overlap rules of
// the menu's type, the menu and item dialogs, moving and deleting items,
// drawing them into the menu's window, and closing a menu with the
// question whether to save it.
//
// The commands work on the current menu of store::current(); the item
// commands on the selected item (selection kind 5, its list position in
// selection_index).  The menu's window itself is edited by the window
// designer's commands; saving goes through the object store.
#pragma once

#include <string>

#include "store/records.h"

namespace designers {

// Ctrl-F3: names a new menu, lets the user place and size its window, and
// makes it the current menu.
void new_menu_command();

// Ctrl-F6: a new item at the cursor in the current menu's window, edited in
// the item dialog; nothing unless a menu is current (current kind 1).
void new_menu_item_command();

// The menu menu's "Menu": the menu's own properties in the menu dialog.
void menu_properties_command();

// The item menu's commands; each works on the selected item of the current
// menu and does nothing without one.
void item_properties_command();
void move_item_command();
void delete_item_command();

// The window redisplay's hook: prints every item into the active window in
// the menu record's item attribute.
void draw_items(store::MenuObject &menu);

// The text an item shows: its stored string with trailing blanks cut and
// one final double quote dropped.
std::string displayed_text(const store::MenuItemRecord &item);

// The description (item text line) of the selected item of the current
// menu, shown where the user's program shows it: at the menu's item-text
// place, a screen position, in its item-text attribute, over whatever is
// there.  Nothing without a selected item or with a blank description.
// hide_item_description() takes it off the screen again; the main loop
// hides it before each hit test, so that the hit test never finds it.
void show_item_description();
void hide_item_description();

// Closes the current menu (asking whether to save a changed one), frees it
// with all its records and removes it from the open menu list; nothing is
// current afterwards.
void close_menu();

}  // namespace designers

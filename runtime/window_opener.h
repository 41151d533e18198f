// runtime/window_opener.h - opens a WINDOW row of the UI tables with its
// title, texts, shadow, function keys and open function, by the same fixed
// sequence of kit calls that generated window functions make.
#pragma once

#include "runtime/ui_tables.h"

namespace runtime {

// Opens window row `index`; the new window is active.  Answers its kit
// handle, or -1 when the kit could not open it (only WpopUp is checked).
int open_window(int index);

// Draws the row's fixed texts into the active window, in index order.
void draw_window_texts(const WINDOW &row);

// Puts an empty binding list in force, binds FUNC_KEY rows first .. first +
// count - 1 and answers the list that was in force before.
KBND *bind_window_keys(int first, int count);

// Gives the active window the standard shadow (attribute 8); also the open
// function of most menus, of the help window and of pick lists.
void standard_shadow();

}  // namespace runtime

// runtime/menu_runner.h - runs a MENU row of the UI tables with every
// submenu below its items as one kit menu tree: defined first with nested
// kit calls, then run once.
#pragma once

#include "runtime/ui_tables.h"

namespace runtime {

// The kit's nonzero error when the tree could not be defined; otherwise
// MnuGet's answer.
int run_menu(int index);

// Defines menu `index` and, depth-first, each item's submenu right after
// the item; 0 or the first nonzero answer of a kit call.
int define_menu(int index);

// The default action of items without a command of their own.
void nothing_connected();

}  // namespace runtime

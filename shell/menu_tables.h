// shell/menu_tables.h - the designer's own UI tables that the shell owns:
// window[] (dialog windows and the field order list), menu[] and
// menu_item[] (the command menu tree), func_key[] (the designer binds no
// function keys), and the tag table that turns item tags into pending
// commands.  The dialogs' form[], field[] and win_string[] are in dialogs/.
#pragma once

#include "runtime/ui_tables.h"
#include "shell/ui/table_rows.h"

namespace shell {

inline constexpr int window_rows = 20;
inline constexpr int menu_rows = 22;
inline constexpr int menu_item_rows = 99;

extern runtime::WINDOW window[window_rows];
extern const runtime::FUNC_KEY func_key[1];
extern const runtime::MENU menu[menu_rows];
extern const runtime::MENU_ITEM menu_item[menu_item_rows];

// The pending command of an item tag; 0 when the tag has none.
int command_of_tag(int tag);

// Select function of the items that leave a pending command: looks up the
// tag of the running menu's current item; an unknown tag leaves
// pending_command as it was.
void tag_command();

}  // namespace shell

/*
 * table_runtime.h - the demo's small table runtime: it keeps the seven UI
 * tables of the program and runs a menu[] row, with every submenu below
 * its items, as one menu tree of the kit.
 *
 * Tables are passed in the order window, form, field, win_string,
 * func_key, menu, menu_item; NULL stands for a table the program does not
 * have.  Rows are in the layout of kv_struc.h: an item's tag is its
 * menu_item[] row, and a submenu of -1 means none.
 */
#ifndef TABLE_RUNTIME_H
#define TABLE_RUNTIME_H

#include "kv_struc.h"

void register_tables(WINDOW *window_table, FORM *form_table, FIELD *field_table,
                     WIN_STRING *win_string_table, FUNC_KEY *func_key_table,
                     MENU *menu_table, MENU_ITEM *menu_item_table);

/* Defines menu row m and runs it: the first nonzero result of a definition
 * call, else what MnuGet answers (the tag of the item that ended the tree,
 * -1 for Esc on the top menu). */
int run_menu(int m);

/* Defines menu row m with its submenus, depth first: 0, or the first
 * nonzero result of a kit call; ERR_ARG when the menu tables are missing
 * or a menu would be its own submenu. */
int define_menu(int m);

#endif /* TABLE_RUNTIME_H */

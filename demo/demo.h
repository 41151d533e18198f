/*
 * demo.h - what the demo's parts share: the row numbers of its windows and
 * menus (the #define lines a KORVANE header gives each object), its UI
 * tables, and the select functions that its menu items name.
 *
 * The tables are rows in the record layout of kv_struc.h; demo_tables.c
 * holds them, demo_items.c the functions, and the kit's table runtime
 * (kvtables.h) runs them.  The headers are included as a program includes
 * the installed ones.
 */
#ifndef DEMO_H
#define DEMO_H

#include <korvane/kv_struc.h>
#include <korvane/krvnkeys.def>

/* window[] rows */
#define MAIN_WINDOW       0
#define SUB1_WINDOW       1

/* menu[] rows */
#define MAIN_MENU         0
#define SUB1_MENU         1

/* menu_item[].submenu of an item that pulls nothing down */
#define NO_SUBMENU       -1

extern WINDOW window[];
extern MENU menu[];
extern MENU_ITEM menu_item[];

/* Select functions of the menu items (demo_items.c). */
void option_three(void);
void option_four(void);
void option_a(void);
void option_b(void);

#endif /* DEMO_H */

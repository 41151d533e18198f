/*
 * runtime_test.c - the demo's table runtime defining menu trees from rows:
 * the demo's own tables, a kit refusal passed up unchanged, and menus that
 * name themselves or each other as submenus, which must be refused instead
 * of being defined without end.  Only definitions are made (MnuDef needs no
 * started kit); running the demo's tree is the terminal test's part.
 */
#include <stdio.h>

#include "demo.h"
#include "table_runtime.h"

/* One frame for every test menu: rows 2-7, columns 10-40. */
static WINDOW test_window[] = {
    {.top = 2, .left = 10, .bottom = 7, .right = 40, .border_type = BOX_SNG,
     .border_attr = 0x1E, .text_attr = 0x1E, .shadow_attr = -1,
     .title_pos = TTL_CNT, .title = "", .fill_char = ' '},
};

#define TEST_MENU(first, count)                                              \
    {.window = 0, .bar_attr = 0x70, .quick_attr = 0x1F, .normal_attr = 0x1E, \
     .desc_attr = 0x1E, .menu_type = MNU_VER, .first_item = (first),         \
     .item_count = (count)}
#define TEST_ITEM(r, quick, sub)                                             \
    {.row = (r), .col = 0, .quick_char = (quick), .submenu = (sub),          \
     .item_flags = ITM_NOR, .text = " item "}

/* Menu 0 holds items 0-1, menu 1 items 2-3, menu 2 item 4. */
static MENU test_menu[] = {TEST_MENU(0, 2), TEST_MENU(2, 2), TEST_MENU(4, 1)};

struct runtime_case {
    const char *what;
    MENU_ITEM items[5];
    int menu;          /* the row defined */
    int expected;      /* define_menu's answer */
};

static const struct runtime_case cases[] = {
    {"a tree two levels deep, blank quick characters",
     {TEST_ITEM(0, ' ', 1), TEST_ITEM(1, 'b', NO_SUBMENU),
      TEST_ITEM(0, ' ', 2), TEST_ITEM(1, 'd', NO_SUBMENU),
      TEST_ITEM(0, 'e', NO_SUBMENU)}, 0, ERR_NUL},
    {"a menu that is its own submenu (submenu 0 where -1 was meant)",
     {TEST_ITEM(0, 'a', 0), TEST_ITEM(1, 'b', NO_SUBMENU),
      TEST_ITEM(0, 'c', NO_SUBMENU), TEST_ITEM(1, 'd', NO_SUBMENU),
      TEST_ITEM(0, 'e', NO_SUBMENU)}, 0, ERR_ARG},
    {"two menus that pull each other down",
     {TEST_ITEM(0, 'a', NO_SUBMENU), TEST_ITEM(1, 'b', 1),
      TEST_ITEM(0, 'c', NO_SUBMENU), TEST_ITEM(1, 'd', 0),
      TEST_ITEM(0, 'e', NO_SUBMENU)}, 0, ERR_ARG},
    {"the same submenu under two items is no cycle",
     {TEST_ITEM(0, 'a', 2), TEST_ITEM(1, 'b', 2),
      TEST_ITEM(0, 'c', NO_SUBMENU), TEST_ITEM(1, 'd', NO_SUBMENU),
      TEST_ITEM(0, 'e', NO_SUBMENU)}, 0, ERR_NUL},
    {"an item below the window's interior: the kit's refusal",
     {TEST_ITEM(0, 'a', NO_SUBMENU), TEST_ITEM(1, 'b', 2),
      TEST_ITEM(0, 'c', NO_SUBMENU), TEST_ITEM(1, 'd', NO_SUBMENU),
      TEST_ITEM(9, 'e', NO_SUBMENU)}, 0, ERR_POS},
};

int main(void)
{
    MENU_ITEM items[5];
    size_t c, i;
    int failures = 0;
    int ret;

    for (c = 0; c < sizeof cases / sizeof cases[0]; c++) {
        for (i = 0; i < 5; i++)
            items[i] = cases[c].items[i];
        register_tables(test_window, NULL, NULL, NULL, NULL, test_menu, items);
        ret = define_menu(cases[c].menu);
        if (ret != cases[c].expected) {
            printf("FAIL: %s: define_menu answered %d, wanted %d\n",
                   cases[c].what, ret, cases[c].expected);
            failures++;
        }
    }

    register_tables(window, NULL, NULL, NULL, NULL, menu, menu_item);
    ret = define_menu(MAIN_MENU);
    if (ret != ERR_NUL) {
        printf("FAIL: the demo's own menu tree: define_menu answered %d\n", ret);
        failures++;
    }

    register_tables(window, NULL, NULL, NULL, NULL, NULL, NULL);
    ret = run_menu(MAIN_MENU);
    if (ret != ERR_ARG) {
        printf("FAIL: no menu tables: run_menu answered %d, wanted %d\n", ret, ERR_ARG);
        failures++;
    }

    if (failures == 0)
        printf("runtime_test: ok\n");
    return failures != 0;
}

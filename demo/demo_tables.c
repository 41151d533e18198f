/*
 * demo_tables.c - the demo's UI tables: two windows, two menus and six
 * menu items, written as KORVANE's header generator writes them (members
 * in the order of kv_struc.h, colours as colour expressions, constants by
 * name).  The demo has no forms, fields, window strings or function keys.
 *
 * Members marked "run time" in kv_struc.h start as 0 or NULL here.
 */
#include "demo.h"

WINDOW window[] = {
    /* MAIN_WINDOW: the frame of the main menu */
    {.handle = 0, .centre = 0,
     .top = 8, .left = 40, .bottom = 13, .right = 56,
     .border_type = BOX_DBL, .border_attr = BLACK|_CYAN, .text_attr = BLACK|_CYAN,
     .shadow_attr = DGREY|_BLACK,
     .first_key = 0, .key_count = 0, .saved_keys = NULL,
     .first_string = 0, .string_count = 0,
     .title_pos = TTL_CNT, .title_attr = WHITE|_BLUE, .title = "",
     .open_fn = NULL, .fill_char = ' '},
    /* SUB1_WINDOW: the frame of the submenu under "option 1" */
    {.handle = 0, .centre = 0,
     .top = 10, .left = 51, .bottom = 13, .right = 70,
     .border_type = BOX_DBL, .border_attr = YELLOW|_BLUE, .text_attr = YELLOW|_BLUE,
     .shadow_attr = DGREY|_BLACK,
     .first_key = 0, .key_count = 0, .saved_keys = NULL,
     .first_string = 0, .string_count = 0,
     .title_pos = TTL_CNT, .title_attr = WHITE|_BLUE, .title = "",
     .open_fn = NULL, .fill_char = ' '},
};

MENU menu[] = {
    /* MAIN_MENU: items 0 to 3 */
    {.window = MAIN_WINDOW,
     .bar_attr = WHITE|_RED, .quick_attr = RED|_CYAN, .dim_attr = BLACK|_BLACK,
     .normal_attr = BLACK|_CYAN, .desc_attr = YELLOW|_BLUE,
     .desc_row = 0, .desc_col = 0, .item_gap = 0, .item_width = 0,
     .menu_type = MNU_VER, .first_item = 0, .item_count = 4, .initial_item = 0},
    /* SUB1_MENU: items 4 and 5 */
    {.window = SUB1_WINDOW,
     .bar_attr = BLACK|_LGREY, .quick_attr = WHITE|_BLUE, .dim_attr = BLACK|_BLACK,
     .normal_attr = YELLOW|_BLUE, .desc_attr = YELLOW|_BLUE,
     .desc_row = 0, .desc_col = 0, .item_gap = 0, .item_width = 0,
     .menu_type = MNU_VER, .first_item = 4, .item_count = 2, .initial_item = 0},
};

MENU_ITEM menu_item[] = {
    /* MAIN_MENU */
    {.row = 0, .col = 0, .quick_char = '1', .submenu = SUB1_MENU,
     .hot_key = KEY_NONE, .help = 0, .description = NULL, .item_flags = ITM_NOR,
     .select_fn = NULL, .before_fn = NULL, .after_fn = NULL,
     .text = "  option 1   "},
    {.row = 1, .col = 0, .quick_char = '2', .submenu = NO_SUBMENU,
     .hot_key = KEY_NONE, .help = 0, .description = NULL, .item_flags = ITM_NOR,
     .select_fn = NULL, .before_fn = NULL, .after_fn = NULL,
     .text = "  option 2   "},
    {.row = 2, .col = 0, .quick_char = '3', .submenu = NO_SUBMENU,
     .hot_key = KEY_NONE, .help = 0, .description = NULL, .item_flags = ITM_NOR,
     .select_fn = option_three, .before_fn = NULL, .after_fn = NULL,
     .text = "  option 3   "},
    {.row = 3, .col = 0, .quick_char = '4', .submenu = NO_SUBMENU,
     .hot_key = KEY_NONE, .help = 0, .description = NULL, .item_flags = ITM_NOR,
     .select_fn = option_four, .before_fn = NULL, .after_fn = NULL,
     .text = "  option 4   "},
    /* SUB1_MENU */
    {.row = 0, .col = 0, .quick_char = 'A', .submenu = NO_SUBMENU,
     .hot_key = KEY_NONE, .help = 0, .description = NULL, .item_flags = ITM_NOR,
     .select_fn = option_a, .before_fn = NULL, .after_fn = NULL,
     .text = "  sub1 opt A  "},
    {.row = 1, .col = 0, .quick_char = 'B', .submenu = NO_SUBMENU,
     .hot_key = KEY_NONE, .help = 0, .description = NULL, .item_flags = ITM_NOR,
     .select_fn = option_b, .before_fn = NULL, .after_fn = NULL,
     .text = "  sub1 opt B   "},
};

/*
 * table_runtime.c - the table registry of the demo and the menu definition
 * from menu[], menu_item[] and window[] rows through the kit's menu calls.
 *
 * The registry is the program's one piece of global state: set once by
 * main, read here.  What the kit builds from a definition belongs to the
 * kit; MnuGet consumes it.
 */
#include "table_runtime.h"

static struct {
    WINDOW *window;
    FORM *form;
    FIELD *field;
    WIN_STRING *win_string;
    FUNC_KEY *func_key;
    MENU *menu;
    MENU_ITEM *menu_item;
} tables;

/* The menus between the top of a tree and the menu being looked at,
 * innermost first: a submenu that names one of them would make the tree
 * endless. */
struct menu_path {
    int menu;
    const struct menu_path *outer;
};

void register_tables(WINDOW *window_table, FORM *form_table, FIELD *field_table,
                     WIN_STRING *win_string_table, FUNC_KEY *func_key_table,
                     MENU *menu_table, MENU_ITEM *menu_item_table)
{
    tables.window = window_table;
    tables.form = form_table;
    tables.field = field_table;
    tables.win_string = win_string_table;
    tables.func_key = func_key_table;
    tables.menu = menu_table;
    tables.menu_item = menu_item_table;
}

static int on_path(const struct menu_path *path, int m)
{
    for (; path != NULL; path = path->outer)
        if (path->menu == m)
            return 1;
    return 0;
}

/* Whether menu m and every submenu below it stay clear of the menus above.
 * The whole tree is checked before the first kit call: a definition given
 * up between kit calls would stay open in the kit, and the next MnuDef
 * would nest in it. */
static int tree_is_finite(int m, const struct menu_path *outer)
{
    const struct menu_path path = {m, outer};
    const MENU *mnu = &tables.menu[m];
    int i;

    if (on_path(outer, m))
        return 0;
    for (i = mnu->first_item; i < mnu->first_item + mnu->item_count; i++)
        if (tables.menu_item[i].submenu != -1 &&
            !tree_is_finite(tables.menu_item[i].submenu, &path))
            return 0;
    return 1;
}

static int define_item(int i);

/* Menu m and, depth first, its submenus through the kit's definition
 * calls; a refused call drops the kit's unfinished tree, so its code is
 * simply passed up. */
static int define_tree(int m)
{
    const MENU *mnu = &tables.menu[m];
    const WINDOW *win = &tables.window[mnu->window];
    int ret;
    int i;

    ret = MnuDef(win->top, win->left, win->bottom, win->right, win->border_type,
                 win->border_attr, win->text_attr, win->open_fn, mnu->item_count);
    if (ret)
        return ret;
    ret = MnuTxt(mnu->desc_row, mnu->desc_col, mnu->desc_attr);
    if (ret)
        return ret;
    for (i = mnu->first_item; i < mnu->first_item + mnu->item_count; i++) {
        ret = define_item(i);
        if (ret)
            return ret;
    }
    return MnuEnd(mnu->first_item, mnu->menu_type, mnu->item_width, mnu->item_gap,
                  mnu->normal_attr, mnu->quick_attr, mnu->dim_attr, mnu->bar_attr);
}

/* One item and, right after it, its submenu: the kit attaches a menu
 * defined between two items to the first of them. */
static int define_item(int i)
{
    const MENU_ITEM *itm = &tables.menu_item[i];
    /* The header writes a blank for "no quick character"; the kit's none is 0. */
    int quick = itm->quick_char == ' ' ? '\0' : (unsigned char)itm->quick_char;
    int ret;

    ret = MnuItm(itm->row, itm->col, itm->text, quick, i, itm->item_flags,
                 itm->select_fn, itm->hot_key, itm->help);
    if (ret)
        return ret;
    if (itm->description != NULL) {
        ret = ItmTxt(itm->description);
        if (ret)
            return ret;
    }
    if (itm->before_fn != NULL || itm->after_fn != NULL) {
        ret = ItmFun(itm->before_fn, itm->after_fn);
        if (ret)
            return ret;
    }
    if (itm->submenu != -1)
        return define_tree(itm->submenu);
    return 0;
}

int define_menu(int m)
{
    if (tables.menu == NULL || tables.menu_item == NULL || tables.window == NULL)
        return ERR_ARG;
    if (!tree_is_finite(m, NULL))
        return ERR_ARG;
    return define_tree(m);
}

int run_menu(int m)
{
    int ret = define_menu(m);

    if (ret)
        return ret;
    return MnuGet();
}

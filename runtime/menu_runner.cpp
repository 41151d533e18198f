// runtime/menu_runner.cpp - the menu runner and the default item action.
#include "runtime/menu_runner.h"

#include "runtime/window_opener.h"

namespace runtime {

int run_menu(int index)
{
    if (const int r = define_menu(index); r != 0)
        return r;
    return MnuGet();
}

int define_menu(int index)
{
    const MENU &m = tables().menu[index];
    int r = MnuDef(m.top, m.left, m.bottom, m.right, m.border_type, m.border_attr,
                   m.text_attr, m.open_fn, m.item_count);
    if (r != 0)
        return r;
    for (int i = m.first_item; i < m.first_item + m.item_count; ++i) {
        const MENU_ITEM &it = tables().menu_item[i];
        if ((r = MnuItm(it.row, it.col, it.text, it.quick_char, i, it.item_flags,
                        it.select_fn, it.hot_key, it.help)) != 0)
            return r;
        if (it.description && (r = ItmTxt(it.description)) != 0)
            return r;
        if ((it.before_fn || it.after_fn) && (r = ItmFun(it.before_fn, it.after_fn)) != 0)
            return r;
        // A submenu is defined between its item and the next item, so that
        // the kit attaches it to this item.  Menu 0 is never a submenu.
        if (it.submenu > 0 && (r = define_menu(it.submenu)) != 0)
            return r;
    }
    return MnuEnd(m.first_item, m.menu_type, m.item_width, m.item_gap, m.normal_attr,
                  m.quick_attr, m.dim_attr, m.bar_attr);
}

void nothing_connected()
{
    if (WpopUp(CNT_CNT, 0, 0, 6, 25, BOX_DBL, 0x4E, 0x4E) == -1)
        return;
    standard_shadow();
    Wprts(1, 2, 0x4E, "Nothing is connected");
    Wprts(2, 2, 0x4E, "to this menu item");
    Wprts(3, 2, 0x4E, "yet.  Maybe later.");
    KeyGet();
    Wclose();
}

}  // namespace runtime

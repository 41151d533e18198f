// designers/menu_designer.cpp - new menu, new menu item, the menu and item
// dialogs, move and delete item, drawing the items and close menu.  Item
// positions are relative to the interior of the menu's window; the window
// itself is opened, placed and sized by the window designer's modes, and
// its strings are the window text pieces'.
#include "designers/menu_designer.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "designers/placing.h"
#include "designers/undo.h"
#include "designers/window_designer.h"
#include "designers/window_text.h"
#include "kvkit.h"
#include "runtime/form_runner.h"
#include "shell/ui/message_box.h"
#include "shell/ui/table_rows.h"
#include "store/current.h"
#include "store/object_store.h"

namespace designers {

namespace {

constexpr int16_t menu_type_vertical = 1;  // MNU_VER's index in the menu record
constexpr int selection_item = 5;          // selection kind of a menu item

// Activates `handle` again unless it is none.
void reactivate(int handle)
{
    if (handle != -1)
        Wactivate(handle);
}

// A stored text as the menu shows it: trailing blanks cut and one final
// double quote dropped.
std::string shown_text(const char *text, std::size_t size)
{
    std::string shown(text, ::strnlen(text, size));
    shown.erase(shown.find_last_not_of(' ') + 1);
    if (!shown.empty() && shown.back() == '"')
        shown.pop_back();
    return shown;
}

void print_items(const store::RecordList<store::MenuItemRecord> &items, int attr)
{
    for (const auto &item : items)
        Wprts(item->row, item->col, attr, displayed_text(*item).c_str());
}

// The current pointers a new menu replaces while it is being made, so that
// an abandoned menu leaves them as they were.
struct SavedCurrent {
    store::WindowObject *window;
    store::WindowRecord *window_record;
    store::MenuObject *menu;
    store::MenuRecord *menu_record;

    static SavedCurrent take(const store::Current &state)
    {
        return {state.window, state.window_record, state.menu, state.menu_record};
    }
    void restore(store::Current &state) const
    {
        state.window = window;
        state.window_record = window_record;
        state.menu = menu;
        state.menu_record = menu_record;
    }
};

void make_current(store::Current &state, store::MenuObject &menu)
{
    state.window = menu.window.get();
    state.window_record = menu.window->record.get();
    state.menu = &menu;
    state.menu_record = menu.record.get();
}

// A zeroed menu object with its window object, window record and menu
// record; nullptr when any block could not be had.
std::unique_ptr<store::MenuObject> new_menu_object()
{
    auto menu = std::unique_ptr<store::MenuObject>(new (std::nothrow) store::MenuObject);
    if (!menu)
        return nullptr;
    menu->window.reset(new (std::nothrow) store::WindowObject);
    if (!menu->window)
        return nullptr;
    menu->window->record = store::new_record<store::WindowRecord>();
    menu->record = store::new_record<store::MenuRecord>();
    if (!menu->window->record || !menu->record)
        return nullptr;
    return menu;
}

// The project's menu-window defaults into the window record and its menu
// defaults into the menu record.
void apply_menu_defaults(const store::ProjectRecord &p, store::WindowRecord &w,
                         store::MenuRecord &m)
{
    const store::WindowDefaults &d = p.menu_window;
    w.title_pos = d.title_pos;
    w.title_attr = d.title_attr;
    w.shadow_attr = d.shadow_attr;
    w.window_attr = d.window_attr;
    w.box_type = d.box_type;
    w.border_attr = d.border_attr;
    m.item_attr = p.menu_item_attr;
    m.bar_attr = p.menu_bar_attr;
    m.select_attr = p.menu_select_attr;
    m.dim_attr = p.menu_dim_attr;
    m.text_attr = p.menu_text_attr;
    m.menu_type = p.menu_type;
    m.options = p.menu_options;
}

// Corner placement and size setting of the new menu's window; a cancelled
// size setting goes back to the corner.  false when the corner placement
// was cancelled (nothing is left open).
bool place_window(store::WindowRecord &r, int16_t default_box)
{
    CurPush();
    CurShow();
    CurShape(CUR_BLOCK);
    for (;;) {
        // Each attempt starts from the default border: a corner on the last
        // rows turns only that attempt's window borderless.
        r.box_type = default_box;
        if (!corner_placement(r)) {
            CurPop();
            return false;
        }
        if (size_setting(r))
            break;
        if (Wactivate(r.handle) == 0)
            Wclose();
    }
    CurPop();
    return true;
}

// True when a new item at interior (row, col) would overlap an item of the
// menu: on a vertical menu any item on that row, otherwise an item whose
// text covers the column or ends just before it.
bool overlaps_item(const store::MenuObject &menu, int row, int col)
{
    const bool vertical = menu.record->menu_type == menu_type_vertical;
    for (const auto &item : menu.items) {
        if (item->row != row)
            continue;
        if (vertical)
            return true;
        const int length = static_cast<int>(::strnlen(item->string, sizeof item->string));
        if (col >= item->col && col <= item->col + length)
            return true;
    }
    return false;
}

// The current menu when it is what the designer works on, else nullptr.
store::MenuObject *designed_menu()
{
    store::Current &state = store::current();
    store::MenuObject *menu = state.menu;
    if (state.current_kind != 1 || !menu || !menu->record || !menu->window ||
        !menu->window->record)
        return nullptr;
    return menu;
}

struct ItemSelection {
    store::MenuObject *menu = nullptr;
    store::MenuItemRecord *item = nullptr;
    std::size_t index = 0;
};

// The selected item of the current menu, made the current item.
ItemSelection selected_item()
{
    store::Current &state = store::current();
    ItemSelection s;
    store::MenuObject *menu = designed_menu();
    if (!menu || state.selection_kind != selection_item || state.selection_index < 0)
        return s;
    const auto index = static_cast<std::size_t>(state.selection_index);
    auto *element = menu->items.at(index);
    if (!element || !*element)
        return s;
    s.menu = menu;
    s.item = element->get();
    s.index = index;
    state.item = s.item;
    state.menu_record = menu->record.get();
    return s;
}

}  // namespace

void hide_item_description()
{
    store::Current &state = store::current();
    const int handle = state.description_window;
    if (handle == -1)
        return;
    state.description_window = -1;
    const int active = Wactive();
    if (Wactivate(handle) == 0)
        Wclose();
    if (active != handle)
        reactivate(active);
}

void show_item_description()
{
    hide_item_description();
    store::Current &state = store::current();
    if (state.current_kind != 1 || state.selection_kind != selection_item || !state.menu ||
        !state.menu->record || state.selection_index < 0)
        return;
    const auto *element = state.menu->items.at(static_cast<std::size_t>(state.selection_index));
    if (!element || !*element)
        return;
    const std::string text = shown_text((*element)->text_line, sizeof (*element)->text_line);
    const store::MenuRecord &m = *state.menu->record;
    if (text.empty() || m.text_row < 0 || m.text_col < 0 || m.text_row >= VidRows() ||
        m.text_col >= VidCols())
        return;
    // The window the user works in stays active (and on top).
    const int active = Wactive();
    const int right = std::min(m.text_col + static_cast<int>(text.size()), VidCols()) - 1;
    const int handle = Wopen(m.text_row, m.text_col, m.text_row, right, BOX_SPA, m.text_attr, m.text_attr);
    if (handle == -1)
        return;
    Wprts(0, 0, m.text_attr, text.c_str());
    state.description_window = handle;
    reactivate(active);
}

std::string displayed_text(const store::MenuItemRecord &item)
{
    return shown_text(item.string, sizeof item.string);
}

void draw_items(store::MenuObject &menu)
{
    if (menu.record)
        print_items(menu.items, menu.record->item_attr);
}

void new_menu_command()
{
    store::Current &state = store::current();
    std::unique_ptr<store::MenuObject> menu = new_menu_object();
    if (!menu)
        return;
    const SavedCurrent previous = SavedCurrent::take(state);
    make_current(state, *menu);
    store::WindowRecord &r = *menu->window->record;

    int row = 0, col = 0;
    CurGet(&row, &col);
    const int named = runtime::run_form(shell::form_object_name);
    CurSet(row, col);
    apply_menu_defaults(state.open_project, r, *menu->record);
    // Item descriptions go to the last screen row, a status line.
    menu->record->text_row = static_cast<int16_t>(VidRows() - 1);
    menu->record->text_col = 0;
    if (named == -1 || !place_window(r, state.open_project.menu_window.box_type)) {
        previous.restore(state);
        return;
    }

    store::MenuObject *raw = menu.get();
    if (!state.open_menus.append(std::move(menu))) {
        if (Wactivate(r.handle) == 0)
            Wclose();
        previous.restore(state);
        return;
    }
    r.key.type = store::type_menu_window;
    raw->record->key.type = store::type_menu;
    std::memcpy(raw->record->key.owner, r.key.owner, sizeof r.key.owner);
    raw->window->changed =
        store::changed_never_stored | store::changed_menu | store::changed_window;
    state.item = nullptr;
    state.selection_index = -1;
    state.selection_kind = 1;
    state.current_kind = 1;
}

void new_menu_item_command()
{
    store::Current &state = store::current();
    store::MenuObject *menu = designed_menu();
    if (!menu)
        return;
    store::WindowRecord &r = *menu->window->record;
    Corners c;
    if (!displayed_corners(r, c))
        return;
    int row = 0, col = 0;
    CurGet(&row, &col);
    const int frame = has_border(r) ? 1 : 0;
    // Items live in the interior; the border is no place for one.
    if (row < c.top + frame || row > c.bottom - frame || col < c.left + frame ||
        col > c.right - frame)
        return;
    const int in_row = row - c.top - frame, in_col = col - c.left - frame;
    if (overlaps_item(*menu, in_row, in_col)) {
        static const char *const lines[] = {"You can not overlap menu items,",
                                            "nor have two on the same row on",
                                            "a vertical menu.", nullptr};
        shell::message_box(lines);
        return;
    }

    auto item = store::new_record<store::MenuItemRecord>();
    if (!item)
        return;
    item->options = state.open_project.item_options;
    store::MenuItemRecord *previous = state.item;
    state.item = item.get();
    state.menu_record = menu->record.get();
    if (runtime::run_form(shell::form_item_information) == -1) {
        state.item = previous;
        return;
    }
    item->row = static_cast<int16_t>(in_row);
    item->col = static_cast<int16_t>(in_col);
    item->key.type = store::type_menu_item;
    std::memcpy(item->key.owner, r.key.owner, sizeof item->key.owner);
    item->key.sequence = menu->record->next_item;
    if (!menu->items.append(std::move(item))) {
        state.item = previous;
        return;
    }
    ++menu->record->next_item;
    const int remembered = Wactive();
    if (Wactivate(r.handle) == 0)
        draw_items(*menu);
    reactivate(remembered);
    menu->window->changed |= store::changed_items;
}

void menu_properties_command()
{
    store::Current &state = store::current();
    store::MenuObject *menu = designed_menu();
    if (!menu)
        return;
    const int remembered = Wactive();
    Wactivate(menu->window->record->handle);
    state.menu_record = menu->record.get();
    if (runtime::run_form(shell::form_menu_information) != -1)
        menu->window->changed |= store::changed_menu;
    reactivate(remembered);
}

void item_properties_command()
{
    const ItemSelection sel = selected_item();
    if (!sel.item)
        return;
    store::MenuObject &menu = *sel.menu;
    const int handle = menu.window->record->handle;
    const int remembered = Wactive();
    if (Wactivate(handle) != 0)
        return;
    int row = 0, col = 0;
    CurGet(&row, &col);
    const int result = runtime::run_form(shell::form_item_information);
    CurSet(row, col);
    if (result != -1) {
        menu.window->changed |= store::changed_items;
        Wactivate(handle);
        redraw_strings(menu.window->strings);
        draw_items(menu);
    }
    reactivate(remembered);
}

void move_item_command()
{
    const ItemSelection sel = selected_item();
    if (!sel.item)
        return;
    store::MenuObject &menu = *sel.menu;
    store::WindowRecord &r = *menu.window->record;
    store::MenuItemRecord &item = *sel.item;
    const int remembered = Wactive();
    Corners c;
    if (Wactivate(r.handle) != 0 || !displayed_corners(r, c)) {
        reactivate(remembered);
        return;
    }
    const std::string text = displayed_text(item);
    Wprts(item.row, item.col, r.window_attr, std::string(text.size(), ' ').c_str());
    const int frame = has_border(r) ? 1 : 0;
    const int origin_row = c.top + frame, origin_col = c.left + frame;
    int row = origin_row + item.row, col = origin_col + item.col;
    if (piece_move(row, col, text, c.bottom, c.right, origin_row, origin_col, r.box_type)) {
        menu.window->changed |= store::changed_items;
        item.row = static_cast<int16_t>(row - origin_row);
        item.col = static_cast<int16_t>(col - origin_col);
    }
    Wactivate(r.handle);
    print_items(menu.items, r.window_attr);
    reactivate(remembered);
}

void delete_item_command()
{
    const ItemSelection sel = selected_item();
    if (!sel.item)
        return;
    store::Current &state = store::current();
    store::MenuObject &menu = *sel.menu;
    const int remembered = Wactive();
    if (Wactivate(menu.window->record->handle) != 0) {
        reactivate(remembered);
        return;
    }
    // The current item and the selection pointed at the record freed here.
    state.item = nullptr;
    menu.items.remove(sel.index);
    menu.window->changed |= store::changed_items;
    state.selection_kind = state.current_kind;
    state.selection_index = -1;
    redraw_strings(menu.window->strings);
    draw_items(menu);
    reactivate(remembered);
}

void close_menu()
{
    store::Current &state = store::current();
    store::MenuObject *menu = state.menu;
    if (!menu || !menu->window || !menu->window->record)
        return;
    const std::size_t index = open_position(state.open_menus, menu);
    if (index == state.open_menus.size())
        return;
    if (wants_saving(*menu->window, "menu")) {
        // The save works on the current object by kind.  A menu the
        // database refused stays open, still marked as changed.
        state.current_kind = 1;
        state.menu_record = menu->record.get();
        if (store::save_current_object() < 0)
            return;
    }
    if (Wactivate(menu->window->record->handle) == 0)
        Wclose();
    // Frees the window object with its lists, the items and both records,
    // or keeps unsaved changes for undo.
    if (auto taken = state.open_menus.take(index))
        let_go(std::move(*taken));
    state.window = nullptr;
    state.window_record = nullptr;
    state.menu = nullptr;
    state.menu_record = nullptr;
    state.item = nullptr;
    state.string = nullptr;
    state.current_kind = -1;
    state.selection_kind = -1;
    state.selection_index = -1;
    state.last_hit_window = -1;
}

}  // namespace designers

// shell/main_loop.cpp - the main loop, its key table, the pending command
// table, modify_selection, the hit test and the mouse on the design screen.
//
// A key without a row in the key table, like a pending command without a
// row, does nothing.  Every command the loop runs for a key is watched: what
// it changed in a design becomes one step for undo and redo.
#include "shell/main_loop.h"

#include <cstring>
#include <iterator>
#include <optional>

#include "codegen/header_file.h"
#include "codegen/source_command.h"
#include "designers/dragging.h"
#include "designers/form_designer.h"
#include "designers/menu_designer.h"
#include "designers/preview.h"
#include "designers/undo.h"
#include "designers/window_designer.h"
#include "designers/window_text.h"
#include "kvkit.h"
#include "runtime/menu_runner.h"
#include "shell/menu_tables.h"
#include "shell/screen.h"
#include "shell/ui/message_box.h"
#include "shell/utility.h"
#include "store/current.h"
#include "store/object_store.h"
#include "krvnkeys.def"

namespace shell {

namespace {

// ---- key table ----------------------------------------------------------

void type_menu_ahead(int menu_key)
{
    KeyPut(KEY_SLASH);
    KeyPut(menu_key);
}

void open_object_menu(int action)
{
    store::current().object_action = action;
    runtime::run_menu(menu_object_kind);
}

// ---- the mouse ------------------------------------------------------------
// The main loop reads the mouse as events: a press first puts the cursor
// on its cell and runs the hit test there (press_here), so that what the
// gesture does is watched as a command on that object; then the right
// button opens the menu bar, the middle one shows help, and the left one
// either clicks (let go where it was pressed: the F5 menu of what is
// there) or drags (moved with the button held: designers/dragging.h).

// The press that starts a gesture, when the key is one.
bool pressed(int key, MSEVENT &press)
{
    return key == MS_EVENT && KeySource() == KEY_SRC_MOUSE && MsLast(&press) == 0 &&
           press.action == MS_PRESS;
}

void press_here(int key, LoopCursor &cursor)
{
    MSEVENT press;
    if (!pressed(key, press))
        return;
    cursor.row = press.row;
    cursor.col = press.col;
    CurSet(press.row, press.col);
    // The selected item's description is no part of the design: the press
    // acts on what lies beneath it.
    designers::hide_item_description();
    hit_test();
}

// The next event of a gesture; false for a key that is none (it is typed
// ahead again, to be read as the key it is).
bool next_event(MSEVENT &ev)
{
    const int events = MsEvents(1);
    const int key = KeyGet();
    MsEvents(events);
    if (key == MS_EVENT && KeySource() == KEY_SRC_MOUSE && MsLast(&ev) == 0)
        return true;
    KeyPut(key);
    return false;
}

void mouse_gesture(LoopCursor &cursor)
{
    MSEVENT press;
    // A drag or release without its press here belongs to a gesture that
    // ended elsewhere.
    if (!pressed(MS_EVENT, press))
        return;
    if (press.button == MS_RIGHT) {
        runtime::run_menu(menu_bar);
        return;
    }
    if (press.button == MS_MIDDLE) {
        HlpShow();
        return;
    }
    MSEVENT next;
    if (!next_event(next) || next.action == MS_RELEASE) {
        modify_selection();
        return;
    }
    if (next.action != MS_DRAG)
        return;
    if (designers::drag_from(press.row, press.col)) {
        // The cursor stays where the button was let go.
        MSEVENT last;
        if (MsLast(&last) == 0) {
            cursor.row = last.row;
            cursor.col = last.col;
        }
        return;
    }
    // Nothing to drag there: the gesture runs out.
    while (next_event(next) && next.action != MS_RELEASE) {
    }
}

struct KeyAction {
    int key;
    bool mouse_only;  // acts only when the key came from the mouse
    void (*run)(LoopCursor &cursor);
};

const KeyAction key_table[] = {
    {.key = KEY_SLASH, .mouse_only = false, .run = [](LoopCursor &) { runtime::run_menu(menu_bar); }},
    {.key = ALT_P, .mouse_only = false, .run = [](LoopCursor &) { type_menu_ahead(KEY_P); }},
    {.key = ALT_C, .mouse_only = false, .run = [](LoopCursor &) { type_menu_ahead(KEY_C); }},
    {.key = ALT_M, .mouse_only = false, .run = [](LoopCursor &) { type_menu_ahead(KEY_M); }},
    {.key = ALT_O, .mouse_only = false, .run = [](LoopCursor &) { type_menu_ahead(KEY_O); }},
    {.key = ALT_B, .mouse_only = false, .run = [](LoopCursor &) { type_menu_ahead(KEY_B); }},
    {.key = ALT_I, .mouse_only = false, .run = [](LoopCursor &) { type_menu_ahead(KEY_I); }},
    {.key = ALT_Q, .mouse_only = false, .run = [](LoopCursor &) { exit_command(); }},
    {.key = MS_EVENT, .mouse_only = true, .run = mouse_gesture},
    {.key = KEY_F3, .mouse_only = false, .run = [](LoopCursor &) { designers::create_window_command(); }},
    {.key = SHIFT_F3, .mouse_only = false, .run = [](LoopCursor &) { designers::new_form_command(); }},
    {.key = CTRL_F3, .mouse_only = false, .run = [](LoopCursor &) { designers::new_menu_command(); }},
    {.key = KEY_F4, .mouse_only = false, .run = [](LoopCursor &) {
         if (const int handle = store::current().last_hit_window; handle != -1)
             Wactivate(handle);
     }},
    {.key = KEY_F5, .mouse_only = false, .run = [](LoopCursor &) { modify_selection(); }},
    {.key = KEY_F6, .mouse_only = false, .run = [](LoopCursor &) { designers::string_command(); }},
    {.key = KEY_F7, .mouse_only = false, .run = [](LoopCursor &) { designers::preview_command(); }},
    {.key = SHIFT_F6, .mouse_only = false, .run = [](LoopCursor &) { designers::new_field_command(); }},
    {.key = CTRL_F6, .mouse_only = false, .run = [](LoopCursor &) { designers::new_menu_item_command(); }},
    {.key = KEY_F8, .mouse_only = false, .run = [](LoopCursor &) { codegen::source_command(); }},
    {.key = SHIFT_F8, .mouse_only = false, .run = [](LoopCursor &) { codegen::header_command(); }},
    {.key = KEY_F9, .mouse_only = false, .run = [](LoopCursor &) { store::close_command(); }},
    {.key = KEY_F10, .mouse_only = false, .run = [](LoopCursor &) { store::save_command(); }},
    {.key = SHIFT_F10, .mouse_only = false, .run = [](LoopCursor &) { open_object_menu(0); }},
    {.key = CTRL_F9, .mouse_only = false, .run = [](LoopCursor &) { open_object_menu(1); }},
    {.key = ALT_U, .mouse_only = false, .run = [](LoopCursor &) { designers::undo_command(); }},
    {.key = ALT_R, .mouse_only = false, .run = [](LoopCursor &) { designers::redo_command(); }},
    {.key = KEY_UPARROW, .mouse_only = false, .run = [](LoopCursor &c) { --c.row; }},
    {.key = KEY_DNARROW, .mouse_only = false, .run = [](LoopCursor &c) { ++c.row; }},
    {.key = KEY_LARROW, .mouse_only = false, .run = [](LoopCursor &c) { --c.col; }},
    {.key = KEY_RARROW, .mouse_only = false, .run = [](LoopCursor &c) { ++c.col; }},
    {.key = KEY_HOME, .mouse_only = false, .run = [](LoopCursor &c) { c.row = 0; c.col = 0; }},
    {.key = KEY_END, .mouse_only = false, .run = [](LoopCursor &c) { c.col = VidCols() - 1; }},
    {.key = KEY_PGUP, .mouse_only = false, .run = [](LoopCursor &c) { c.row = 0; }},
    {.key = KEY_PGDN, .mouse_only = false, .run = [](LoopCursor &c) { c.row = VidRows() - 1; }},
};

void dispatch(int key, LoopCursor &cursor)
{
    for (const KeyAction &action : key_table) {
        if (action.key != key)
            continue;
        if (!action.mouse_only || KeySource() == KEY_SRC_MOUSE)
            action.run(cursor);
        return;
    }
}

int clamp(int value, int limit)
{
    if (value < 0)
        return 0;
    return value >= limit ? limit - 1 : value;
}

// ---- pending commands ---------------------------------------------------

struct PendingCommand {
    int code;
    void (*run)();
};

const PendingCommand pending_table[] = {
    {.code = 1, .run = designers::create_window_command},
    {.code = 2, .run = designers::new_form_command},
    {.code = 3, .run = designers::new_menu_command},
    {.code = 4, .run = designers::string_command},
    {.code = 5, .run = designers::new_field_command},
    {.code = 6, .run = designers::new_menu_item_command},
    {.code = 8, .run = modify_selection},
    {.code = 9, .run = [] { KeyPut(KEY_F4); }},
    {.code = 10, .run = store::close_command},
    {.code = 14, .run = store::save_command},
    {.code = 15, .run = codegen::source_command},
    {.code = 23, .run = [] { switch_screen(2, 25); }},
    {.code = 24, .run = [] { switch_screen(2, 43); }},
    {.code = 25, .run = [] { switch_screen(2, 50); }},
    {.code = 26, .run = [] { switch_screen(1, 0); }},
    {.code = 27, .run = [] { switch_screen(1, 1); }},
    {.code = 28, .run = [] {
         const store::Current &state = store::current();
         paint_desktop(state.desktop_fill(), state.desktop_attr());
     }},
    {.code = 29, .run = designers::preview_command},
};

// ---- hit test -----------------------------------------------------------

// The interior's top-left corner of a window on the screen.
struct Origin {
    int row, col;
};

Origin interior_origin(int handle, const store::WindowRecord &w)
{
    int top = 0, left = 0, bottom = 0, right = 0;
    Wcorners(handle, &top, &left, &bottom, &right);
    const int frame = (w.box_type & 0x7F) == BOX_SPA ? 0 : 1;
    return {top + frame, left + frame};
}

// A text of the window under (row, col); its list index or -1.
int hit_text(const store::WindowObject &object, int handle, int row, int col)
{
    if (!object.record || object.strings.empty())
        return -1;
    const Origin origin = interior_origin(handle, *object.record);
    int index = 0;
    for (const auto &text : object.strings) {
        const int length = static_cast<int>(::strnlen(text->text, sizeof text->text));
        const int text_col =
            text->centred ? designers::centred_column(*object.record, length) : text->col;
        const int first = origin.col + text_col;
        if (row == origin.row + text->row && col >= first && col <= first + length - 1)
            return index;
        ++index;
    }
    return -1;
}

int hit_field(const store::FormObject &form, int rel_row, int rel_col)
{
    int index = 0;
    for (const auto &field : form.fields) {
        const int width = PicWidth(field->picture);
        if (rel_row == field->row && rel_col >= field->col && rel_col <= field->col + width)
            return index;
        ++index;
    }
    return -1;
}

int hit_item(const store::MenuObject &menu, int rel_row, int rel_col)
{
    int index = 0;
    for (const auto &item : menu.items) {
        const int length = static_cast<int>(::strnlen(item->string, sizeof item->string));
        if (rel_row == item->row && rel_col >= item->col && rel_col <= item->col + length)
            return index;
        ++index;
    }
    return -1;
}

bool shows(const std::unique_ptr<store::WindowObject> &w, int handle)
{
    return w && w->record && w->record->handle == handle;
}

// Makes the open object with this window handle current; false when none.
bool select_owner(int handle)
{
    store::Current &state = store::current();
    auto choose = [&state](int kind, store::WindowObject *window) {
        state.current_kind = kind;
        state.selection_kind = kind;
        state.window = window;
        state.window_record = window->record.get();
    };
    for (auto &form : state.open_forms) {
        if (shows(form->window, handle)) {
            choose(2, form->window.get());
            state.form = form.get();
            state.form_record = form->record.get();
            return true;
        }
    }
    for (auto &menu : state.open_menus) {
        if (shows(menu->window, handle)) {
            choose(1, menu->window.get());
            state.menu = menu.get();
            state.menu_record = menu->record.get();
            return true;
        }
    }
    for (auto &window : state.open_windows) {
        if (window && window->record && window->record->handle == handle) {
            choose(0, window.get());
            return true;
        }
    }
    return false;
}

// Without a project open a mouse press counts as a key: the right button
// opens the menu bar as "/" does, the middle one shows help as F1 does, the
// left one is refused like any other key.  True when the event was dealt
// with here; drags and releases are nothing.
bool mouse_without_project(int key)
{
    MSEVENT ev;
    if (key != MS_EVENT || KeySource() != KEY_SRC_MOUSE || MsLast(&ev) != 0)
        return false;
    if (ev.action != MS_PRESS)
        return true;
    if (ev.button == MS_RIGHT)
        runtime::run_menu(menu_bar);
    else if (ev.button == MS_MIDDLE)
        HlpShow();
    return ev.button != MS_LEFT;
}

}  // namespace

void enter_main_loop(LoopCursor &cursor)
{
    KeyPut(KEY_SLASH);
    KeyPut(KEY_P);
    cursor.row = VidRows() / 2;
    cursor.col = VidCols() / 2;
    CurShape(CUR_BLOCK);
}

void main_loop_turn(LoopCursor &cursor)
{
    store::Current &state = store::current();
    CurSet(cursor.row, cursor.col);
    const int events = MsEvents(1);
    const int key = KeyGet();
    MsEvents(events);
    if (state.current_project == -1 && key != KEY_SLASH && key != ALT_P) {
        if (mouse_without_project(key))
            return;
        static const char *const lines[] = {"   You MUST open a project before any",
                                            "other action may be taken.  Press the",
                                            "'/' key to get the main menu or Alt-P",
                                            "to get the Project menu.", nullptr};
        message_box(lines);
        return;
    }
    press_here(key, cursor);
    // Undo and redo are the history's own moves, not steps of it.
    std::optional<designers::ChangeRecorder> recorder;
    if (key != ALT_U && key != ALT_R)
        recorder.emplace();
    CurHide();
    dispatch(key, cursor);
    CurShow();
    cursor.row = clamp(cursor.row, VidRows());
    cursor.col = clamp(cursor.col, VidCols());
    CurSet(cursor.row, cursor.col);
    if (state.pending_command != 0) {
        CurShape(CUR_LINE);
        run_pending_command();
        CurShape(CUR_BLOCK);
    }
    if (recorder)
        recorder->finish();
    // The selected item's description is a preview, not a window to hit.
    designers::hide_item_description();
    hit_test();
    designers::show_item_description();
}

void main_loop()
{
    LoopCursor cursor;
    enter_main_loop(cursor);
    for (;;)
        main_loop_turn(cursor);
}

void run_pending_command()
{
    store::Current &state = store::current();
    const int code = state.pending_command;
    if (code == 0)
        return;
    for (const PendingCommand &command : pending_table) {
        if (command.code == code) {
            command.run();
            break;
        }
    }
    state.pending_command = 0;
}

void modify_selection()
{
    static constexpr int menu_of_kind[] = {menu_window_properties, menu_menu, menu_form,
                                           menu_window_text, menu_field, menu_menu_item};
    const int kind = store::current().selection_kind;
    if (kind >= 0 && kind < static_cast<int>(std::size(menu_of_kind))) {
        runtime::run_menu(menu_of_kind[kind]);
        return;
    }
    static const char *const lines[] = {"No object is selected.  You",
                                        "must select the object to be", "modified first.",
                                        nullptr};
    message_box(lines);
}

int hit_test()
{
    store::Current &state = store::current();
    int row = 0, col = 0;
    CurGet(&row, &col);
    const int handle = Wfind(row, col);
    if (handle == -1) {
        state.selection_kind = state.current_kind = state.selection_index = -1;
        state.last_hit_window = -1;
        return -1;
    }
    if (handle != state.last_hit_window) {
        state.last_hit_window = handle;
        if (!select_owner(handle))
            return 0;
    }
    // The same window as last time, but one that no open object owns.
    if (state.current_kind == -1 || !state.window || !state.window->record ||
        state.window->record->handle != handle)
        return 0;

    // Menus have no texts of their own, only items.
    int part = state.current_kind == 1 ? -1 : hit_text(*state.window, handle, row, col);
    int part_kind = 3;
    if (part == -1 && state.current_kind != 0) {
        const Origin origin = interior_origin(handle, *state.window->record);
        const int rel_row = row - origin.row;
        const int rel_col = col - origin.col;
        if (state.current_kind == 2 && state.form) {
            part = hit_field(*state.form, rel_row, rel_col);
            part_kind = 4;
        } else if (state.current_kind == 1 && state.menu) {
            part = hit_item(*state.menu, rel_row, rel_col);
            part_kind = 5;
        }
    }
    if (part == -1) {
        state.selection_kind = state.current_kind;
        state.selection_index = -1;
        return handle;
    }
    state.selection_kind = part_kind;
    state.selection_index = part;
    return 1;
}

}  // namespace shell

// designers/window_designer.cpp - create window, the window menu commands,
// the window redisplay and close window.  The commands work on the current
// window of store::current(); the dialogs they run edit the current window
// record, so that is pointed at the current window's record before each.
#include "designers/window_designer.h"

#include <cstring>
#include <string>

#include "designers/undo.h"
#include "designers/window_text.h"
#include "kvkit.h"
#include "runtime/form_runner.h"
#include "runtime/window_opener.h"
#include "shell/ui/table_rows.h"
#include "shell/ui/yes_no_box.h"
#include "store/current.h"

namespace designers {

DesignerHooks &designer_hooks()
{
    static DesignerHooks hooks;
    return hooks;
}

namespace {

// The current window object with its record, or nullptr; makes the record
// the one the dialogs edit.
store::WindowObject *designed_window()
{
    store::Current &state = store::current();
    if (!state.window || !state.window->record)
        return nullptr;
    state.window_record = state.window->record.get();
    return state.window;
}

// Activates `handle` again unless it is gone or the window just closed.
void reactivate(int handle, int closed)
{
    if (handle != -1 && handle != closed)
        Wactivate(handle);
}

// Closes the designed window and opens it again from its record.
void reopen(store::WindowObject &w)
{
    const int remembered = Wactive();
    const int old = w.record->handle;
    if (Wactivate(old) == 0)
        Wclose();
    window_redisplay(w);
    reactivate(remembered, old);
}

// Hides the active window when it is not the designed one (it is the
// window menu's): answers its handle for show_again, or -1.
int hide_menu_window(const store::WindowRecord &r)
{
    const int active = Wactive();
    if (active == -1 || active == r.handle)
        return -1;
    return Whide();
}

void show_again(int hidden)
{
    if (hidden != -1)
        Wunhide(hidden);
}

void run_and_reopen(int form)
{
    store::WindowObject *w = designed_window();
    if (w && runtime::run_form(form) != -1)
        reopen(*w);
}

}  // namespace

void create_window_command()
{
    store::Current &state = store::current();
    auto record = store::new_record<store::WindowRecord>();
    if (!record)
        return;
    store::WindowRecord *previous = state.window_record;
    state.window_record = record.get();
    const int named = runtime::run_form(shell::form_object_name);
    state.window_record = previous;
    if (named == -1)
        return;

    store::WindowRecord &r = *record;
    const store::WindowDefaults &d = state.open_project.window_defaults;
    int row = 0, col = 0;
    CurGet(&row, &col);
    r.border_attr = d.border_attr;
    r.window_attr = d.window_attr;
    r.title_pos = d.title_pos;
    r.title_attr = d.title_attr;
    r.shadow_attr = d.shadow_attr;
    r.fill_char = d.fill_char;
    CurSet(row, col);
    CurPush();
    CurShow();
    CurShape(CUR_BLOCK);
    for (;;) {
        // Every attempt starts from the default border: a corner on the
        // last rows turns only that attempt's window borderless.
        r.box_type = d.box_type;
        if (!corner_placement(r)) {
            CurPop();
            return;
        }
        if (size_setting(r))
            break;
        if (Wactivate(r.handle) == 0)
            Wclose();
    }
    CurPop();

    auto object = std::unique_ptr<store::WindowObject>(new (std::nothrow) store::WindowObject);
    if (!object) {
        if (Wactivate(r.handle) == 0)
            Wclose();
        return;
    }
    object->changed = store::changed_never_stored | store::changed_window;
    object->record = std::move(record);
    store::WindowObject *raw = object.get();
    if (!state.open_windows.append(std::move(object))) {
        if (Wactivate(raw->record->handle) == 0)
            Wclose();
        return;
    }
    state.window = raw;
    state.window_record = raw->record.get();
    state.selection_index = -1;
    state.selection_kind = 0;
    state.current_kind = 0;
}

void window_colour_command() { run_and_reopen(shell::form_window_colour); }

void window_border_command() { run_and_reopen(shell::form_window_border); }

void window_open_function_command()
{
    if (designed_window())
        runtime::run_form(shell::form_open_function);
}

void window_title_command()
{
    store::WindowObject *w = designed_window();
    if (w && has_border(*w->record))
        run_and_reopen(shell::form_window_title);
}

void window_function_keys_command()
{
    if (!designed_window())
        return;
    while (runtime::run_form(shell::form_function_keys) != -1) {
    }
}

void window_size_command()
{
    store::WindowObject *w = designed_window();
    if (!w)
        return;
    const int hidden = hide_menu_window(*w->record);
    size_setting(*w->record);
    // Reopened after Escape too: the window is drawn afresh at its size.
    reopen(*w);
    show_again(hidden);
}

void window_move_command()
{
    store::WindowObject *w = designed_window();
    if (!w)
        return;
    const int hidden = hide_menu_window(*w->record);
    window_move(*w->record);
    show_again(hidden);
}

void window_centre_command()
{
    store::WindowObject *w = designed_window();
    if (!w)
        return;
    static const char *const choices[] = {"NONE", "CNT_HOR", "CNT_VER", "CNT_CNT", nullptr};
    store::WindowRecord &r = *w->record;
    const int choice = PickList(10, 34, 15, -1, BOX_DBL, 0x30, 0x30, 0x4F, choices,
                                r.centre >= 0 && r.centre <= 3 ? r.centre : 0,
                                runtime::standard_shadow);
    if (choice == -1 || choice == r.centre)
        return;
    w->changed |= store::changed_window;
    r.centre = static_cast<int16_t>(choice);
    const int hidden = hide_menu_window(r);
    if (Wactivate(r.handle) == 0) {
        // From the stored corner, so a window centred one way and now the
        // other keeps nothing of the old centring.
        Wmove(r.top, r.left);
        if (choice != 0)
            Wcenter(choice);
    }
    show_again(hidden);
}

void draw_owner_parts(store::WindowObject &w)
{
    store::Current &state = store::current();
    const DesignerHooks &hooks = designer_hooks();
    if (state.current_kind == 2 && state.form && state.form->window.get() == &w) {
        if (hooks.draw_fields)
            hooks.draw_fields(*state.form);
    } else if (state.current_kind == 1 && state.menu && state.menu->window.get() == &w) {
        if (state.menu->record)
            state.menu->record->item_attr = w.record->window_attr;
        if (hooks.draw_items)
            hooks.draw_items(*state.menu);
    }
}

void window_redisplay(store::WindowObject &w)
{
    store::WindowRecord &r = *w.record;
    r.handle = static_cast<int16_t>(WpopUp(r.centre, r.top, r.left, r.bottom, r.right, r.box_type,
                                           r.border_attr, r.window_attr));
    if (r.handle == -1)
        return;
    if (r.shadow_attr != -1)
        Wshadow(r.shadow_attr);
    std::string title(r.title, ::strnlen(r.title, sizeof r.title));
    title.erase(title.find_last_not_of(' ') + 1);
    if (!title.empty() && title.back() == '"')
        title.pop_back();
    if (!title.empty() && has_border(r))
        Wtitle(title.c_str(), r.title_pos, r.title_attr);
    print_strings(w.strings);
    draw_owner_parts(w);
}

bool wants_saving(const store::WindowObject &w, std::string_view what)
{
    if (w.changed == 0)
        return false;
    const std::string question =
        "This " + std::string(what) + " has been changed, would you like to save the changes?";
    const int length = static_cast<int>(question.size());
    return shell::ask(VidRows() / 2 - 2, (VidCols() - length - 6) / 2, BOX_DBL, 0x1E, 8, 0, "YN", 'Y',
                      question.c_str()) == 'Y';
}

void close_window()
{
    store::Current &state = store::current();
    store::WindowObject *w = state.window;
    if (!w || !w->record)
        return;
    // Only a stand-alone window is closed here; the window of a form or
    // menu belongs to its object.
    const std::size_t index = open_position(state.open_windows, w);
    if (index == state.open_windows.size())
        return;
    if (wants_saving(*w, "window") && designer_hooks().save_window) {
        designer_hooks().save_window(*w);
        // A save the database refused leaves the window open, still marked
        // as changed (the user has been told): closing must not lose it.
        if (w->changed != 0)
            return;
    }
    if (Wactivate(w->record->handle) == 0)
        Wclose();
    // Frees the record with its string and function-key lists, or keeps
    // unsaved changes for undo.
    auto taken = state.open_windows.take(index);
    if (taken)
        let_go(std::move(*taken));
    state.window = nullptr;
    state.window_record = nullptr;
    state.string = nullptr;
    state.current_kind = -1;
    state.selection_kind = -1;
    state.selection_index = -1;
    state.last_hit_window = -1;
}

}  // namespace designers

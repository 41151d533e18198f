// designers/form_designer.cpp - new form, new field, the form and field
// menu commands, the drawing of fields and close form.  A field's row and
// column are relative to its form window's interior, so a moved or centred
// window takes its fields along; its width is the kit's picture width.
#include "designers/form_designer.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "designers/placing.h"
#include "designers/undo.h"
#include "designers/window_designer.h"
#include "designers/window_text.h"
#include "kvkit.h"
#include "runtime/form_runner.h"
#include "shell/ui/table_rows.h"
#include "store/current.h"
#include "store/object_store.h"

namespace designers {

namespace {

// Pictures longer than this are looked at only this far.
inline constexpr std::size_t template_limit = 80;
inline constexpr std::string_view position_characters = "#%9$?*ADFHLMPTUWXY";

std::string_view picture_of(const store::FieldRecord &f)
{
    return {f.picture, ::strnlen(f.picture, sizeof f.picture)};
}

// Gives the activity back to the window that had it.
class KeepActive {
public:
    KeepActive() : previous_(Wactive()) {}
    ~KeepActive()
    {
        if (previous_ != -1)
            Wactivate(previous_);
    }
    KeepActive(const KeepActive &) = delete;
    KeepActive &operator=(const KeepActive &) = delete;

private:
    int previous_;
};

// The current form with all its parts, or nullptr; makes its records the
// ones the dialogs edit.
store::FormObject *designed_form()
{
    store::Current &state = store::current();
    store::FormObject *form = state.form;
    if (!form || !form->record || !form->window || !form->window->record)
        return nullptr;
    state.form_record = form->record.get();
    state.window = form->window.get();
    state.window_record = form->window->record.get();
    return form;
}

// The selected field of the current form, made the current field.
struct Selection {
    store::FormObject *form = nullptr;
    store::FieldRecord *field = nullptr;
    std::size_t index = 0;
};

Selection selected_field()
{
    store::Current &state = store::current();
    Selection s;
    store::FormObject *form = designed_form();
    if (!form || state.selection_kind != 4 || state.selection_index < 0)
        return s;
    const auto index = static_cast<std::size_t>(state.selection_index);
    auto *element = form->fields.at(index);
    if (!element || !*element)
        return s;
    s.form = form;
    s.field = element->get();
    s.index = index;
    state.field = s.field;
    return s;
}

// Clears the form's (active) window and draws its strings and fields again.
void redraw_form(store::FormObject &form)
{
    redraw_strings(form.window->strings);
    draw_fields(form);
}

void close_form_window(const store::WindowRecord &r)
{
    if (Wactivate(r.handle) == 0)
        Wclose();
}

}  // namespace

std::string display_template(std::string_view picture)
{
    const std::string_view p = picture.substr(0, std::min(picture.size(), template_limit));
    std::string shown;
    bool point = false;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const char c = p[i];
        if (c == ' ' || c == '\n')
            continue;
        if (c == '"' || c == '\'') {
            // A literal must close within the characters looked at.
            const std::size_t end = p.find(c, i + 1);
            if (end == std::string_view::npos)
                return {};
            shown.append(p.substr(i + 1, end - i - 1));
            i = end;
        } else if (c == '<' || c == '[') {
            const std::size_t end = p.find(c == '<' ? '>' : ']', i + 1);
            if (end == std::string_view::npos)
                return {};
            shown.push_back(c == '<' ? 'i' : 'e');
            i = end;
        } else if (c == '.') {
            if (point)
                return {};
            point = true;
            shown.push_back(c);
        } else if (position_characters.find(c) != std::string_view::npos) {
            shown.push_back(c);
        } else {
            return {};
        }
    }
    shown.erase(shown.find_last_not_of(' ') + 1);
    return shown;
}

void draw_fields(store::FormObject &form)
{
    if (!form.window || !form.window->record)
        return;
    const int attr = form.window->record->window_attr;
    for (const auto &field : form.fields) {
        const std::string shown = display_template(picture_of(*field));
        if (!shown.empty())
            Wprts(field->row, field->col, attr, shown.c_str());
    }
}

void new_form_command()
{
    store::Current &state = store::current();
    auto form = std::unique_ptr<store::FormObject>(new (std::nothrow) store::FormObject);
    if (!form)
        return;
    form->record = store::new_record<store::FormRecord>();
    form->window = std::unique_ptr<store::WindowObject>(new (std::nothrow) store::WindowObject);
    if (!form->record || !form->window)
        return;
    form->window->record = store::new_record<store::WindowRecord>();
    if (!form->window->record)
        return;
    store::WindowObject &w = *form->window;
    store::WindowRecord &r = *w.record;

    // The dialogs and placing modes work on the current objects; what was
    // current comes back when the form is abandoned.
    store::WindowObject *previous_window = state.window;
    store::WindowRecord *previous_record = state.window_record;
    store::FormObject *previous_form = state.form;
    store::FormRecord *previous_form_record = state.form_record;
    auto abandon = [&] {
        state.window = previous_window;
        state.window_record = previous_record;
        state.form = previous_form;
        state.form_record = previous_form_record;
    };
    state.window = &w;
    state.window_record = &r;
    state.form = form.get();
    state.form_record = form->record.get();

    const store::WindowDefaults &d = state.open_project.form_window;
    r.key.type = store::type_form_window;
    r.border_attr = d.border_attr;
    r.window_attr = d.window_attr;
    r.title_pos = d.title_pos;
    r.title_attr = d.title_attr;
    r.shadow_attr = d.shadow_attr;

    int row = 0, col = 0;
    CurGet(&row, &col);
    const int named = runtime::run_form(shell::form_object_name);
    CurSet(row, col);
    if (named == -1) {
        abandon();
        return;
    }

    CurPush();
    CurShow();
    CurShape(CUR_BLOCK);
    for (;;) {
        // Each attempt starts from the default border, as for windows.
        r.box_type = d.box_type;
        if (!corner_placement(r)) {
            CurPop();
            abandon();
            return;
        }
        if (size_setting(r))
            break;
        close_form_window(r);
    }
    CurPop();

    const store::ProjectRecord &p = state.open_project;
    store::FormRecord &f = *form->record;
    f.key.type = store::type_form;
    f.input_attr = p.form_input_attr;
    f.disable_attr = p.form_disable_attr;
    f.input_mode = p.form_input_mode;
    f.global_insert = p.form_insert;
    f.global_updown = p.form_updown;
    static_assert(sizeof f.separators == sizeof p.form_separators &&
                  sizeof f.get_key_fn == sizeof p.form_get_key);
    std::memcpy(f.separators, p.form_separators, sizeof f.separators);
    std::memcpy(f.get_key_fn, p.form_get_key, sizeof f.get_key_fn);
    std::memcpy(f.key.owner, r.key.owner, sizeof f.key.owner);

    if (!state.open_forms.append(std::move(form))) {
        close_form_window(r);
        abandon();
        return;
    }
    w.changed = store::changed_never_stored | store::changed_window | store::changed_form;
    state.field = nullptr;
    state.selection_kind = 2;
    state.current_kind = 2;
    state.selection_index = -1;
}

void new_field_command()
{
    store::Current &state = store::current();
    if (state.current_kind != 2)
        return;
    store::FormObject *form = designed_form();
    if (!form)
        return;
    const store::WindowRecord &r = *form->window->record;
    Corners c;
    int row = 0, col = 0;
    CurGet(&row, &col);
    const int frame = has_border(r) ? 1 : 0;
    // A field belongs in the interior; the cursor on the frame or outside
    // the window places nothing.
    if (!displayed_corners(r, c) || row < c.top + frame || row > c.bottom - frame ||
        col < c.left + frame || col > c.right - frame)
        return;

    auto field = store::new_record<store::FieldRecord>();
    if (!field)
        return;
    field->row = static_cast<int16_t>(row - c.top - frame);
    field->col = static_cast<int16_t>(col - c.left - frame);
    field->options = static_cast<uint32_t>(static_cast<int32_t>(state.open_project.field_options));

    store::FieldRecord *previous = state.field;
    const int previous_index = state.selection_index;
    state.field = field.get();
    if (runtime::run_form(shell::form_field_information) == -1) {
        state.field = previous;
        state.selection_index = previous_index;
        return;
    }
    store::FormRecord &f = *form->record;
    field->key.type = store::type_field;
    std::memcpy(field->key.owner, f.key.owner, sizeof field->key.owner);
    field->key.sequence = f.next_field;
    store::FieldRecord *raw = field.get();
    if (!form->fields.append(std::move(field))) {
        state.field = previous;
        state.selection_index = previous_index;
        return;
    }
    ++f.next_field;
    form->window->changed |= store::changed_fields;
    state.field = raw;
    state.selection_kind = 4;
    state.selection_index = static_cast<int>(form->fields.size()) - 1;

    const KeepActive keep;
    const std::string shown = display_template(picture_of(*raw));
    if (Wactivate(r.handle) == 0 && !shown.empty())
        Wprts(raw->row, raw->col, r.window_attr, shown.c_str());
}

void form_properties_command()
{
    store::FormObject *form = designed_form();
    if (!form)
        return;
    const KeepActive keep;
    Wactivate(form->window->record->handle);
    if (runtime::run_form(shell::form_form_information) != -1)
        form->window->changed |= store::changed_form;
}

void field_properties_command()
{
    const Selection s = selected_field();
    if (!s.field)
        return;
    const KeepActive keep;
    Wactivate(s.form->window->record->handle);
    if (runtime::run_form(shell::form_field_information) == -1)
        return;
    s.form->window->changed |= store::changed_fields;
    if (Wactivate(s.form->window->record->handle) == 0)
        redraw_form(*s.form);
}

void move_field_command()
{
    const Selection s = selected_field();
    if (!s.field)
        return;
    const store::WindowRecord &r = *s.form->window->record;
    store::FieldRecord &f = *s.field;
    const KeepActive keep;
    Corners c;
    if (Wactivate(r.handle) != 0 || !displayed_corners(r, c))
        return;
    // The whole template is blanked, literal texts included, so nothing of
    // the field stays behind while the piece moves.
    const std::string piece = display_template(picture_of(f));
    const int width = std::max(PicWidth(f.picture), static_cast<int>(piece.size()));
    if (width > 0)
        Wprts(f.row, f.col, r.window_attr, std::string(static_cast<std::size_t>(width), ' ').c_str());
    const int frame = has_border(r) ? 1 : 0;
    const int origin_row = c.top + frame, origin_col = c.left + frame;
    int row = origin_row + f.row, col = origin_col + f.col;
    if (piece_move(row, col, piece, c.bottom, c.right, origin_row, origin_col, r.box_type)) {
        s.form->window->changed |= store::changed_fields;
        f.row = static_cast<int16_t>(row - origin_row);
        f.col = static_cast<int16_t>(col - origin_col);
    }
    if (Wactivate(r.handle) == 0)
        redraw_form(*s.form);
}

void delete_field_command()
{
    const Selection s = selected_field();
    if (!s.field)
        return;
    store::Current &state = store::current();
    const KeepActive keep;
    if (Wactivate(s.form->window->record->handle) != 0)
        return;
    s.form->fields.remove(s.index);
    s.form->window->changed |= store::changed_fields;
    // The selection pointed at the field just freed.
    state.field = nullptr;
    state.selection_kind = state.current_kind;
    state.selection_index = -1;
    redraw_form(*s.form);
}

void close_form()
{
    store::Current &state = store::current();
    store::FormObject *form = state.form;
    if (!form || !form->window || !form->window->record)
        return;
    const std::size_t index = open_position(state.open_forms, form);
    if (index == state.open_forms.size())
        return;
    if (wants_saving(*form->window, "form")) {
        // The save works on the current object by its kind.  A form the
        // database refused stays open, still marked as changed (the user
        // has been told), so that closing loses nothing.
        designed_form();
        state.current_kind = 2;
        if (store::save_current_object() < 0)
            return;
    }
    close_form_window(*form->window->record);
    // Frees the form record, the field list, the window object with its
    // record, strings and function keys, and the form object; or keeps
    // unsaved changes for undo.
    if (auto taken = state.open_forms.take(index))
        let_go(std::move(*taken));
    state.form = nullptr;
    state.form_record = nullptr;
    state.field = nullptr;
    state.window = nullptr;
    state.window_record = nullptr;
    state.string = nullptr;
    state.current_kind = -1;
    state.selection_kind = -1;
    state.selection_index = -1;
    state.last_hit_window = -1;
}

}  // namespace designers

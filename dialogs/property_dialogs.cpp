// dialogs/property_dialogs.cpp - load and unload functions of the property
// dialogs: which record fields each dialog shows, in field order, and how
// each value becomes text and back (dialogs/field_texts.h).
//
// The window dialogs compare what they store with what was there and set
// the changed flags of the current window object, so that saving writes
// only what changed.
#include "dialogs/property_dialogs.h"

#include <cstring>
#include <string>

#include "dialogs/field_texts.h"
#include "dialogs/names.h"
#include "kvkit.h"
#include "store/current.h"

namespace dialogs {

namespace {

using store::current;

constexpr int esc_result = -1;

// Field option bits of the field and default form dialogs.
constexpr std::uint32_t case_bits[] = {0, FLD_LWR, FLD_MIX, FLD_UPR};
constexpr std::uint32_t justify_bits[] = {0, FLD_LJS, FLD_RJS};
// Close choice of menu items: NONE, ITM_AFT, ITM_ALL, ITM_BEF.
constexpr int close_bits[] = {0, ITM_AFT, ITM_ALL, ITM_BEF};

int case_index(std::uint32_t options)
{
    for (int i = 1; i < 4; ++i)
        if (options & case_bits[i])
            return i;
    return 0;
}

int justify_index(std::uint32_t options)
{
    for (int i = 1; i < 3; ++i)
        if (options & justify_bits[i])
            return i;
    return 0;
}

int close_index(int options)
{
    for (int i = 1; i < 4; ++i)
        if (options & close_bits[i])
            return i;
    return 0;
}

std::uint32_t case_bit(int index) { return index >= 0 && index < 4 ? case_bits[index] : 0; }
std::uint32_t justify_bit(int index) { return index >= 0 && index < 3 ? justify_bits[index] : 0; }
int close_bit(int index) { return index >= 0 && index < 4 ? close_bits[index] : 0; }

void mark_changed(std::uint16_t bits)
{
    if (current().window)
        current().window->changed |= bits;
}

// Answers value in the member's type, marking the window changed when it
// differs from the member's value; the caller stores it.  Members of the
// packed records may lie at odd addresses, so they are passed by value and
// assigned, never bound to a reference.
template <class T, class V>
T changed_value(T current_value, V value, std::uint16_t bits)
{
    const T now = static_cast<T>(value);
    if (now != current_value)
        mark_changed(bits);
    return now;
}

// Texts that differ only in trailing blanks are the same value (a stored
// empty name and the blank field that shows it), so they change nothing.
template <std::size_t N>
void store_text_changed(char (&target)[N], std::string_view text, std::uint16_t bits)
{
    if (names::right_trim(field_text(target)) == names::right_trim(text.substr(0, N - 1)))
        return;
    store_text(target, text);
    mark_changed(bits);
}

store::WindowDefaults& edited_defaults()
{
    store::Current& c = current();
    switch (c.defaults_kind) {
    case store::DefaultsKind::form_window: return c.work_record.form_window;
    case store::DefaultsKind::menu_window: return c.work_record.menu_window;
    case store::DefaultsKind::standalone: break;
    }
    return c.work_record.window_defaults;
}

}  // namespace

// ---- " Window Color " -------------------------------------------------------
// Fields: window colour 0-2, "Add Shadow:" 3, shadow colour 4-6.

void load_window_colour()
{
    const store::WindowRecord* w = current().window_record;
    if (!w)
        return;
    FieldTexts t;
    t.put_colour(0, w->window_attr, true);
    t.put_yes(3, w->shadow_attr != -1);
    // No shadow (-1) shows as the colour of its low byte, 0xFF.
    t.put_colour(4, w->shadow_attr & 0xFF, true);
}

void unload_window_colour(int result)
{
    store::WindowRecord* w = current().window_record;
    if (result == esc_result || !w)
        return;
    FieldTexts t;
    w->window_attr = changed_value(w->window_attr, t.colour(0, true), store::changed_window);
    w->shadow_attr = changed_value(w->shadow_attr, t.yes(3) ? t.colour(4, true) : -1, store::changed_window);
}

// ---- " Window Border " ------------------------------------------------------

void load_window_border()
{
    const store::WindowRecord* w = current().window_record;
    if (!w)
        return;
    FieldTexts t;
    t.put_name(0, names::border_types, w->box_type & 0x7F);
    t.put_colour(1, w->border_attr, true);
}

void unload_window_border(int result)
{
    store::WindowRecord* w = current().window_record;
    if (result == esc_result || !w)
        return;
    FieldTexts t;
    // The exploding bit of a menu window survives a change of line style.
    const int type = t.exact(0, names::border_types);
    w->box_type = changed_value(w->box_type, type < 0 ? type : (w->box_type & BOX_EXP) | type,
                                store::changed_window);
    w->border_attr = changed_value(w->border_attr, t.colour(1, true), store::changed_window);
}

// ---- " Window Open Function " -----------------------------------------------

void load_open_function()
{
    if (const store::WindowRecord* w = current().window_record)
        FieldTexts().put(0, field_text(w->open_fn));
}

void unload_open_function(int result)
{
    store::WindowRecord* w = current().window_record;
    if (result == esc_result || !w)
        return;
    store_text_changed(w->open_fn, FieldTexts().raw(0), store::changed_window);
}

// ---- " Window Title " -------------------------------------------------------
// Fields: title text 0, foreground 1, background 2, "Title Position:" 3.

void load_window_title()
{
    const store::WindowRecord* w = current().window_record;
    if (!w)
        return;
    FieldTexts t;
    t.put(0, field_text(w->title));
    t.put_colour(1, w->title_attr, false);
    t.put_name(3, names::title_positions, w->title_pos - 1);
}

void unload_window_title(int result)
{
    store::WindowRecord* w = current().window_record;
    if (result == esc_result || !w)
        return;
    FieldTexts t;
    store_text_changed(w->title, t.text(0), store::changed_window);
    w->title_attr = changed_value(w->title_attr, t.colour(1, false), store::changed_window);
    w->title_pos = changed_value(w->title_pos, t.exact(3, names::title_positions) + 1, store::changed_window);
}

// ---- " Function Keys " ------------------------------------------------------
// Fields: "Key:" 0, "Pass:" 1, "Function:" 2.  The key fields are filled by
// the key capture, and leaving "Key:" on a key the window already binds
// makes the dialog edit that binding (current().binding_index).

void load_function_keys() { current().binding_index = -1; }

void unload_function_keys(int result)
{
    store::Current& c = current();
    store::WindowObject* object = c.window;
    if (result == esc_result || !object || !object->record)
        return;
    FieldTexts t;
    store::FuncKeyRecord* key = nullptr;
    if (c.binding_index >= 0) {
        auto* element = object->func_keys.at(static_cast<std::size_t>(c.binding_index));
        key = element ? element->get() : nullptr;
    }
    if (!key) {
        auto fresh = store::new_record<store::FuncKeyRecord>();
        if (!fresh)
            return;
        fresh->key.type = store::type_func_key;
        std::memcpy(fresh->key.owner, object->record->key.owner, sizeof fresh->key.owner);
        fresh->key.sequence = object->record->next_key;
        key = fresh.get();
        if (!object->func_keys.append(std::move(fresh)))
            return;
        ++object->record->next_key;
    }
    key->key_code = static_cast<int16_t>(t.key(0));
    key->pass_key = static_cast<int16_t>(t.key(1));
    store_text(key->function, t.raw(2));
    object->changed |= store::changed_func_keys;
    c.binding_index = -1;
}

// ---- " Window String Color " ------------------------------------------------

void load_string_colour()
{
    if (const store::StringRecord* s = current().string)
        FieldTexts().put_colour(0, s->attr, true);
}

void unload_string_colour(int result)
{
    store::StringRecord* s = current().string;
    if (result == esc_result || !s)
        return;
    s->attr = changed_value(s->attr, FieldTexts().colour(0, true), store::changed_strings);
}

// ---- " Object Name " / " New Object Name " ----------------------------------

void unload_object_name(int result)
{
    store::WindowRecord* w = current().window_record;
    if (result == esc_result || !w)
        return;
    char padded[33];
    std::string name = FieldTexts().text(0);
    name.resize(store::name_length, ' ');
    store_text(padded, name);
    std::memcpy(w->key.owner, padded, sizeof padded);
}

void unload_new_object_name(int result)
{
    if (result == esc_result)
        return;
    std::string name = FieldTexts().text(0);
    name.resize(store::name_length, ' ');
    current().new_name = name;
}

// ---- " Source Code Output " / " Header File " -------------------------------

namespace {

void load_output_file()
{
    store::Current& c = current();
    c.append_output = false;
    FieldTexts().put(0, std::string(names::right_trim(field_text(c.open_project.directory))) + "/");
}

}  // namespace

void load_source_output() { load_output_file(); }

void unload_source_output(int result)
{
    if (result == esc_result)
        return;
    FieldTexts t;
    current().output_path = t.text(0);
    current().function_name = t.text(1);
}

void load_header_file() { load_output_file(); }

void unload_header_file(int result)
{
    if (result == esc_result)
        return;
    current().output_path = FieldTexts().text(0);
}

// ---- " Project Definition " -------------------------------------------------
// Fields: name 0, directory 1, database name 2, fill character 3, desktop
// colour 4-6; on the work record (the project being created or modified).

void load_project_definition()
{
    const store::ProjectRecord& p = current().work_record;
    FieldTexts t;
    t.put(0, field_text(p.name));
    t.put(1, field_text(p.directory));
    t.put(2, field_text(p.database));
    t.put(3, std::string(1, static_cast<char>(p.desktop_fill)));
    t.put_colour(4, p.desktop_attr, true);
}

void unload_project_definition(int result)
{
    if (result == esc_result)
        return;
    store::ProjectRecord& p = current().work_record;
    FieldTexts t;
    std::string name(t.raw(0));
    name.resize(40, ' ');
    store_text(p.name, name);
    store_text(p.directory, t.raw(1));
    store_text(p.database, t.raw(2));
    p.desktop_fill = static_cast<unsigned char>(t.raw(3).empty() ? ' ' : t.raw(3)[0]);
    p.desktop_attr = static_cast<int16_t>(t.colour(4, true));
}

// ---- " Form Information " ---------------------------------------------------
// Fields: load 0, unload 1, disable colour 2-3, input colour 4-5, input
// mode 6, global insert 7, global up/down 8, first tag id 9, first field 10,
// help 11, get-key function 12, terminator key variable 13, separators 14.

void load_form_information()
{
    const store::FormRecord* f = current().form_record;
    if (!f)
        return;
    FieldTexts t;
    t.put(0, field_text(f->load_fn));
    t.put(1, field_text(f->unload_fn));
    t.put_colour(2, f->disable_attr, false);
    t.put_colour(4, f->input_attr, false);
    t.put_name(6, names::input_modes, f->input_mode);
    t.put_yes(7, f->global_insert != 0);
    t.put_yes(8, f->global_updown != 0);
    t.put_number(9, f->first_tag);
    t.put_number(10, f->first_field);
    t.put_number(11, f->help);
    t.put(12, field_text(f->get_key_fn));
    t.put(13, field_text(f->terminator));
    t.put(14, field_text(f->separators));
}

void unload_form_information(int result)
{
    store::FormRecord* f = current().form_record;
    if (result == esc_result || !f)
        return;
    FieldTexts t;
    store_text(f->load_fn, t.raw(0));
    store_text(f->unload_fn, t.raw(1));
    f->disable_attr = static_cast<int16_t>(t.colour(2, false));
    f->input_attr = static_cast<int16_t>(t.colour(4, false));
    f->input_mode = static_cast<int16_t>(t.exact(6, names::input_modes));
    f->global_insert = t.yes(7) ? 1 : 0;
    f->global_updown = t.yes(8) ? 1 : 0;
    f->first_tag = static_cast<int16_t>(t.number(9));
    f->first_field = static_cast<int16_t>(t.number(10));
    f->help = static_cast<int16_t>(t.number(11));
    store_text(f->get_key_fn, t.raw(12));
    store_text(f->terminator, t.raw(13));
    store_text(f->separators, t.raw(14));
}

// ---- " Field Information " --------------------------------------------------
// Fields: name 0, hot key 1, buffer name 2, format 3, case 4, justify 5,
// echo 6, decimal 7, currency 8, autowrap 9, trim 10, help 11, required 12,
// nested child form 13, start disabled 14, validate 15, before 16, after 17.

void load_field_information()
{
    store::Current& c = current();
    const store::FieldRecord* f = c.field;
    if (!f)
        return;
    FieldTexts t;
    if (names::is_blank(field_text(f->name))) {
        // A new field is offered a name from the form's field count.
        const std::size_t count = c.form ? c.form->fields.size() : 0;
        t.put(0, "field" + std::to_string(count));
    } else {
        t.put(0, field_text(f->name));
    }
    t.put_key(1, f->hot_key);
    t.put(2, field_text(f->buffer));
    t.put(3, field_text(f->picture));
    const std::uint32_t o = f->options;
    t.put_name(4, names::case_choices, case_index(o));
    t.put_name(5, names::justify_choices, justify_index(o));
    t.put_yes(6, !(o & FLD_PAS));
    t.put_yes(7, o & FLD_DEC);
    t.put_yes(8, o & FLD_CUR);
    t.put_yes(9, !(o & FLD_NWR));
    t.put_yes(10, o & FLD_TRM);
    t.put_number(11, f->help);
    t.put_yes(12, o & FLD_REQ);
    t.put_yes(13, o & FLD_SUB);
    t.put_yes(14, o & FLD_DIS);
    t.put(15, field_text(f->validate_fn));
    t.put(16, field_text(f->before_fn));
    t.put(17, field_text(f->after_fn));
}

void unload_field_information(int result)
{
    store::FieldRecord* f = current().field;
    if (result == esc_result || !f)
        return;
    FieldTexts t;
    std::string name(t.raw(0));
    name.resize(store::name_length, ' ');
    store_text(f->name, name);
    f->hot_key = static_cast<int16_t>(t.key(1));
    store_text(f->buffer, t.raw(2));
    // The picture is kept without the field's trailing fill: blanks are not
    // picture characters.
    store_text(f->picture, t.text(3));
    std::uint32_t o = case_bit(t.prefix(4, names::case_choices)) |
                      justify_bit(t.prefix(5, names::justify_choices));
    if (!t.yes(6)) o |= FLD_PAS;
    if (t.yes(7)) o |= FLD_DEC;
    if (t.yes(8)) o |= FLD_CUR;
    if (!t.yes(9)) o |= FLD_NWR;
    if (t.yes(10)) o |= FLD_TRM;
    if (t.yes(12)) o |= FLD_REQ;
    if (t.yes(13)) o |= FLD_SUB;
    if (t.yes(14)) o |= FLD_DIS;
    f->options = o;
    f->help = static_cast<int16_t>(t.number(11));
    store_text(f->validate_fn, t.raw(15));
    store_text(f->before_fn, t.raw(16));
    store_text(f->after_fn, t.raw(17));
}

// ---- " Menu Information " ---------------------------------------------------
// Fields: menu type 0, quick select on 1, save bar position 2, display if
// no selectable items 3, item-text row 4, column 5, then the colours (three
// fields each) of items 6, bar 9, select character 12, non-selectable 15,
// item text 18.

void load_menu_information()
{
    const store::MenuRecord* m = current().menu_record;
    if (!m)
        return;
    FieldTexts t;
    t.put_name(0, names::menu_types, m->menu_type);
    t.put_yes(1, !(m->options & 0x10));
    t.put_yes(2, m->options & 0x20);
    t.put_yes(3, m->options & 0x40);
    t.put_number(4, m->text_row);
    t.put_number(5, m->text_col);
    t.put_colour(6, m->item_attr, true);
    t.put_colour(9, m->bar_attr, true);
    t.put_colour(12, m->select_attr, true);
    t.put_colour(15, m->dim_attr, true);
    t.put_colour(18, m->text_attr, true);
}

void unload_menu_information(int result)
{
    store::MenuRecord* m = current().menu_record;
    if (result == esc_result || !m)
        return;
    FieldTexts t;
    m->menu_type = static_cast<int16_t>(t.exact(0, names::menu_types));
    m->options = static_cast<int16_t>((t.yes(1) ? 0 : 0x10) | (t.yes(2) ? 0x20 : 0) |
                                      (t.yes(3) ? 0x40 : 0));
    m->text_row = static_cast<int16_t>(t.number(4));
    m->text_col = static_cast<int16_t>(t.number(5));
    m->item_attr = static_cast<int16_t>(t.colour(6, true));
    m->bar_attr = static_cast<int16_t>(t.colour(9, true));
    m->select_attr = static_cast<int16_t>(t.colour(12, true));
    m->dim_attr = static_cast<int16_t>(t.colour(15, true));
    m->text_attr = static_cast<int16_t>(t.colour(18, true));
}

// ---- " Menu Item Information " ----------------------------------------------
// Fields: string 0, item text 1, submenu 2, select character 3, hot key 4,
// help 5, selectable 6, close 7, select 8, before 9, after 10.

void load_item_information()
{
    const store::MenuItemRecord* i = current().item;
    if (!i)
        return;
    FieldTexts t;
    t.put(0, field_text(i->string));
    t.put(1, field_text(i->text_line));
    t.put(2, field_text(i->submenu));
    t.put(3, std::string(1, i->select_char ? i->select_char : ' '));
    t.put_key(4, i->hot_key);
    t.put_number(5, i->help);
    t.put_yes(6, !(i->options & ITM_NSL));
    t.put_name(7, names::close_types, close_index(i->options));
    t.put(8, field_text(i->select_fn));
    t.put(9, field_text(i->before_fn));
    t.put(10, field_text(i->after_fn));
}

void unload_item_information(int result)
{
    store::MenuItemRecord* i = current().item;
    if (result == esc_result || !i)
        return;
    FieldTexts t;
    // The string and text line are kept without the fields' trailing fill:
    // their lengths are what the menu shows and the hit test measures.
    store_text(i->string, t.text(0));
    store_text(i->text_line, t.text(1));
    store_text(i->submenu, t.raw(2));
    i->select_char = t.raw(3).empty() ? ' ' : t.raw(3)[0];
    i->hot_key = static_cast<int16_t>(t.key(4));
    i->help = static_cast<int16_t>(t.number(5));
    i->options = static_cast<int16_t>((t.yes(6) ? 0 : ITM_NSL) |
                                      close_bit(t.prefix(7, names::close_types)));
    store_text(i->select_fn, t.raw(8));
    store_text(i->before_fn, t.raw(9));
    store_text(i->after_fn, t.raw(10));
}

// ---- default window definition ----------------------------------------------
// Fields: colours (three each) of window 0, border 3, title 6, shadow 9;
// use shadows 12, border type 13, centring 14, fill character 15, title
// position 16; on the work record's block chosen by the defaults selector.

// The open function of the dialog's window: the window has no title of its
// own, since it names the defaults it edits, which only the selector knows.
void default_window_title()
{
    const store::DefaultsKind kind = current().defaults_kind;
    std::string title = " Default ";
    if (kind == store::DefaultsKind::menu_window)
        title += "Menu-";
    else if (kind == store::DefaultsKind::form_window)
        title += "Form-";
    title += "Window Definition ";
    Wtitle(title.c_str(), TTL_CNT, 0x1F);
}

void load_default_window()
{
    const store::WindowDefaults& d = edited_defaults();
    FieldTexts t;
    t.put_colour(0, d.window_attr, true);
    t.put_colour(3, d.border_attr, true);
    t.put_colour(6, d.title_attr, true);
    t.put_colour(9, d.shadow_attr & 0xFF, true);
    t.put_yes(12, d.shadow_attr != -1);
    t.put_name(13, names::border_types, d.box_type);
    t.put_name(14, names::centring, d.centre);
    t.put(15, std::string(1, d.fill_char));
    t.put_name(16, names::title_positions, d.title_pos - 1);
}

void unload_default_window(int result)
{
    if (result == esc_result)
        return;
    store::WindowDefaults& d = edited_defaults();
    FieldTexts t;
    d.window_attr = static_cast<int16_t>(t.colour(0, true));
    d.border_attr = static_cast<int16_t>(t.colour(3, true));
    d.title_attr = static_cast<int16_t>(t.colour(6, true));
    d.shadow_attr = static_cast<int16_t>(t.yes(12) ? t.colour(9, true) : -1);
    d.box_type = static_cast<int16_t>(t.exact(13, names::border_types));
    d.centre = static_cast<int16_t>(t.exact(14, names::centring));
    d.fill_char = t.raw(15).empty() ? ' ' : t.raw(15)[0];
    d.title_pos = static_cast<int16_t>(t.exact(16, names::title_positions) + 1);
}

// ---- " Default Form Definition " --------------------------------------------
// Fields: input mode 0, global insert 1, global up/down 2, input colour 3-5,
// disable colour 6-8, separators 9, get key 10, case 11, decimal 12,
// currency 13, auto-wrap 14, required 15, justify 16, trim 17, disable
// input 18, nested 19.

void load_default_form()
{
    const store::ProjectRecord& p = current().work_record;
    FieldTexts t;
    t.put_name(0, names::input_modes, p.form_input_mode);
    t.put_name(1, names::yes_no_words, p.form_insert ? 1 : 0);
    t.put_name(2, names::yes_no_words, p.form_updown ? 1 : 0);
    t.put_colour(3, p.form_input_attr, true);
    t.put_colour(6, p.form_disable_attr, true);
    t.put(9, field_text(p.form_separators));
    t.put(10, field_text(p.form_get_key));
    const auto o = static_cast<std::uint16_t>(p.field_options);
    t.put_name(11, names::case_choices, case_index(o));
    t.put_yes(12, o & FLD_DEC);
    t.put_yes(13, o & FLD_CUR);
    t.put_yes(14, !(o & FLD_NWR));
    t.put_yes(15, o & FLD_REQ);
    t.put_name(16, names::justify_choices, justify_index(o));
    t.put_yes(17, o & FLD_TRM);
    t.put_yes(18, o & FLD_DIS);
    t.put_yes(19, o & FLD_SUB);
}

void unload_default_form(int result)
{
    if (result == esc_result)
        return;
    store::ProjectRecord& p = current().work_record;
    FieldTexts t;
    p.form_input_mode = static_cast<int16_t>(t.prefix(0, names::input_modes));
    p.form_insert = t.raw(1).starts_with('T') ? 1 : 0;
    p.form_updown = t.raw(2).starts_with('T') ? 1 : 0;
    p.form_input_attr = static_cast<int16_t>(t.colour(3, true));
    p.form_disable_attr = static_cast<int16_t>(t.colour(6, true));
    store_text(p.form_separators, t.raw(9));
    store_text(p.form_get_key, t.raw(10));
    std::uint32_t o = case_bit(t.prefix(11, names::case_choices)) |
                      justify_bit(t.prefix(16, names::justify_choices));
    if (t.yes(12)) o |= FLD_DEC;
    if (t.yes(13)) o |= FLD_CUR;
    if (!t.yes(14)) o |= FLD_NWR;
    if (t.yes(15)) o |= FLD_REQ;
    if (t.yes(17)) o |= FLD_TRM;
    if (t.yes(18)) o |= FLD_DIS;
    if (t.yes(19)) o |= FLD_SUB;
    p.field_options = static_cast<int16_t>(o);
}

// ---- " Default Menu Definition " --------------------------------------------
// Fields: menu type 0, pull down 1, disable quick selection 2, save
// position 3, display if no selectable items 4, colours (three each) of
// text 5, bar 8, select character 11, non-selectable 14, item text 17, bar
// width 20, bar offset 21, close type 22.

void load_default_menu()
{
    const store::ProjectRecord& p = current().work_record;
    FieldTexts t;
    t.put_name(0, names::menu_types, p.menu_type);
    t.put_yes(1, p.menu_options & 0x08);
    t.put_yes(2, p.menu_options & 0x10);
    t.put_yes(3, p.menu_options & 0x20);
    t.put_yes(4, p.menu_options & 0x40);
    t.put_colour(5, p.menu_item_attr, true);
    t.put_colour(8, p.menu_bar_attr, true);
    t.put_colour(11, p.menu_select_attr, true);
    t.put_colour(14, p.menu_dim_attr, true);
    t.put_colour(17, p.menu_text_attr, true);
    t.put_number(20, p.menu_bar_width);
    t.put_number(21, p.menu_bar_offset);
    t.put_name(22, names::close_types, close_index(p.item_options));
}

void unload_default_menu(int result)
{
    if (result == esc_result)
        return;
    store::ProjectRecord& p = current().work_record;
    FieldTexts t;
    p.menu_type = static_cast<int16_t>(t.exact(0, names::menu_types));
    p.menu_options = static_cast<int16_t>((t.yes(1) ? 0x08 : 0) | (t.yes(2) ? 0x10 : 0) |
                                          (t.yes(3) ? 0x20 : 0) | (t.yes(4) ? 0x40 : 0));
    p.menu_item_attr = static_cast<int16_t>(t.colour(5, true));
    p.menu_bar_attr = static_cast<int16_t>(t.colour(8, true));
    p.menu_select_attr = static_cast<int16_t>(t.colour(11, true));
    p.menu_dim_attr = static_cast<int16_t>(t.colour(14, true));
    p.menu_text_attr = static_cast<int16_t>(t.colour(17, true));
    p.menu_bar_width = static_cast<int16_t>(t.number(20));
    p.menu_bar_offset = static_cast<int16_t>(t.number(21));
    p.item_options = static_cast<int16_t>(close_bit(t.prefix(22, names::close_types)));
}

}  // namespace dialogs

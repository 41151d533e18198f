// store/object_store.cpp - loading, saving, deleting and copying windows,
// forms and menus in the open project's object database, and the object
// chooser, save and close commands built on them.
//
// Sub-records are found by their owner's name alone: object names are unique
// within a project across all three kinds, so every record (50, name, *)
// belongs to the window part of the one object called name.  Saving and
// deleting therefore walk every stored record of a kind under the name
// rather than trusting the owner record's count, so that a count that got
// out of step with the database (an interrupted save) leaves no stray
// record behind to turn up in a later object of the same name.
#include "store/object_store.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "kvkit.h"
#include "runtime/form_runner.h"
#include "runtime/window_opener.h"
#include "shell/ui/message_box.h"
#include "shell/ui/table_rows.h"
#include "store/current.h"
#include "store/database_writes.h"
#include "store/history.h"
#include "store/db/db.h"
#include "store/project_list.h"
#include "store/project_model.h"

namespace store {

DesignerHooks& designer_hooks()
{
    static DesignerHooks hooks;
    return hooks;
}

namespace {

// Large enough for every record of an object database (the largest is 384
// bytes); a longer foreign record ends a walk instead of being cut.  A read
// fills only the record's own length, so buffers start zeroed and a shorter
// record reads as zeros past its end.
using ReadBuffer = std::array<std::byte, 1024>;

// The object's name as keys hold it: 32 characters and a NUL.
struct Name {
    char text[33];
};

Name name_of(const RecordKey& key)
{
    Name n;
    pad_name(n.text, std::string_view(key.owner, ::strnlen(key.owner, name_length)));
    return n;
}

Name name_of(std::string_view text)
{
    Name n;
    pad_name(n.text, text);
    return n;
}

db::ObjectKey key_for(int16_t type, const Name& name, uint32_t sequence)
{
    return db::make_object_key(type, std::string_view(name.text, name_length), sequence);
}

RecordKey key_at(const ReadBuffer& buffer)
{
    RecordKey key;
    std::memcpy(&key, buffer.data(), sizeof key);
    return key;
}

bool same_name(const RecordKey& key, const Name& name)
{
    return std::strncmp(key.owner, name.text, sizeof key.owner) == 0;
}

// Remembers the first error of a sequence of steps that all run.
struct FirstError {
    int code = 0;
    void note(int rc)
    {
        if (rc < 0 && code == 0)
            code = rc;
    }
};

template <class Record>
std::span<const std::byte> bytes_of(const Record& record)
{
    return std::as_bytes(std::span(&record, 1));
}

// The engine's answers that mean "no such record" or "no more records",
// as against a failure to read.
bool absent(int rc)
{
    namespace err = db::err;
    return rc == err::key_not_found || rc == err::index_empty || rc == err::past_end || rc == err::before_start;
}

// Positions the index on the live record with exactly this key and reads
// it; rec_find passes over a deleted record to the next live one, which may
// carry another key.  0, key_not_found when there is none, or the error.
int16_t find_exact(const db::ObjectKey& key, ReadBuffer& buffer)
{
    const Current& c = current();
    int16_t rc = db::rec_find(c.database, c.index, db::key_bytes(key), buffer);
    if (rc < 0)
        return absent(rc) ? db::err::key_not_found : rc;
    const RecordKey found = key_at(buffer);
    if (found.type != key.type || std::strncmp(found.owner, key.owner, sizeof found.owner) != 0 ||
        found.sequence != key.sequence)
        return db::err::key_not_found;
    return 0;
}

// Reads into `record` the record with key (type, name, 0); a record that is
// not there (or could not be read) leaves a zeroed one carrying that key,
// so the object keeps its name.  1 when it was found, 0 when it is not
// there, or the error reading it.
template <class Record>
int read_owner_record(int16_t type, const Name& name, Record& record)
{
    ReadBuffer buffer{};
    const int16_t rc = find_exact(key_for(type, name, 0), buffer);
    if (rc == 0) {
        std::memcpy(&record, buffer.data(), sizeof record);
        terminate_texts(record);
        return 1;
    }
    record = Record{};
    record.key.type = type;
    std::memcpy(record.key.owner, name.text, sizeof record.key.owner);
    return rc == db::err::key_not_found ? 0 : rc;
}

// Writes an owner record: rewritten where it is stored, added where it is
// not (a new object, or one whose record has gone).
template <class Record>
int write_owner_record(int16_t type, const Name& name, Record& record)
{
    const Current& c = current();
    record.key.type = type;
    std::memcpy(record.key.owner, name.text, sizeof record.key.owner);
    record.key.sequence = 0;
    ReadBuffer buffer{};
    const int16_t found = find_exact(key_for(type, name, 0), buffer);
    if (found == 0) {
        const int16_t rc = db::db_update(c.database, c.index, bytes_of(record), buffer, true);
        return rc < 0 ? rc : 0;
    }
    if (found != db::err::key_not_found)
        return found;
    return db::db_add(c.database, bytes_of(record));
}

// Calls visit(buffer) on every stored record (type, name, *) in key order,
// the index standing on it, until visit answers non-zero, which is then the
// answer.  0 once they are all visited, or the error reading them.
template <class Visit>
int visit_sub_records(int16_t type, const Name& name, Visit visit)
{
    const Current& c = current();
    ReadBuffer buffer{};
    const db::ObjectKey start = key_for(type, name, 0);
    int16_t rc = db::rec_find_ge(c.database, c.index, db::key_bytes(start), buffer);
    for (; rc == 0; rc = db::rec_next(c.database, c.index, buffer)) {
        const RecordKey key = key_at(buffer);
        if (key.type != type || !same_name(key, name))
            return 0;
        if (const int stop = visit(buffer); stop != 0)
            return stop;
        buffer.fill(std::byte{0});  // a shorter next record leaves no bytes of this one
    }
    return absent(rc) ? 0 : rc;
}

// Appends a copy of every stored record (type, name, *) to the list, in key
// order.  0, no_memory, or the error reading them (the list then holds
// what was read).
template <class Record>
int read_sub_records(int16_t type, const Name& name, RecordList<Record>& list)
{
    return visit_sub_records(type, name, [&](const ReadBuffer& buffer) {
        auto block = new_record<Record>();
        if (!block)
            return no_memory;
        std::memcpy(block.get(), buffer.data(), sizeof(Record));
        terminate_texts(*block);
        return list.append(std::move(block)) ? 0 : no_memory;
    });
}

// Sequence numbers of the stored records (type, name, *), ascending; equal
// numbers (never written by the designer, but possible in a damaged
// database) are adjacent.  0 or the error reading them.
int stored_sequences(int16_t type, const Name& name, std::vector<uint32_t>& found)
{
    return visit_sub_records(type, name, [&](const ReadBuffer& buffer) {
        found.push_back(uint32_t{key_at(buffer).sequence});
        return 0;
    });
}

// Deletes the record with this key; one that is not there needs no deleting.
int delete_one(int16_t type, const Name& name, uint32_t sequence)
{
    const Current& c = current();
    ReadBuffer buffer{};
    const int16_t rc = find_exact(key_for(type, name, sequence), buffer);
    if (rc == db::err::key_not_found)
        return 0;
    if (rc < 0)
        return rc;
    return db::db_delete(c.database, c.index);
}

// Rewrites the stored record with the element's key when their bytes
// differ; adds the element when the record has gone.
template <class Record>
int update_one(const Record& record, const Name& name)
{
    const Current& c = current();
    ReadBuffer buffer{};
    const int16_t found = find_exact(key_for(record.key.type, name, record.key.sequence), buffer);
    if (found == db::err::key_not_found)
        return db::db_add(c.database, bytes_of(record));
    if (found < 0)
        return found;
    if (std::memcmp(buffer.data(), &record, sizeof record) == 0)
        return 0;
    ReadBuffer old{};
    const int16_t rc = db::db_update(c.database, c.index, bytes_of(record), old, true);
    return rc < 0 ? rc : 0;
}

// Brings the stored records (type, name, *) into line with the list: sorted
// by sequence number, the list and the stored numbers are walked together;
// a stored number missing from the list is deleted, one in both is
// rewritten when its bytes changed, one only in the list is added.
// Afterwards the database holds exactly the list's records under the name.
// Every element is given the type and the owner's name first, since they
// are its key.
template <class Record>
int synchronise(RecordList<Record>& list, int16_t type, const Name& name)
{
    const Current& c = current();
    list.sort([](const std::unique_ptr<Record>& a, const std::unique_ptr<Record>& b) {
        return a->key.sequence <=> b->key.sequence;
    });
    for (auto& element : list) {
        element->key.type = type;
        std::memcpy(element->key.owner, name.text, sizeof element->key.owner);
    }
    std::vector<uint32_t> stored;
    if (const int rc = stored_sequences(type, name, stored); rc < 0)
        return rc;
    FirstError error;
    std::size_t i = 0;
    auto element = list.begin();
    while (i < stored.size() || element != list.end()) {
        if (element == list.end() || (i < stored.size() && stored[i] < (*element)->key.sequence)) {
            error.note(delete_one(type, name, stored[i]));
            ++i;
        } else if (i == stored.size() || stored[i] > (*element)->key.sequence) {
            error.note(db::db_add(c.database, bytes_of(**element)));
            ++element;
        } else {
            // The same number on both sides; surplus stored copies go first,
            // so the one record left is the one compared and rewritten.
            std::size_t end = i + 1;
            while (end < stored.size() && stored[end] == stored[i])
                ++end;
            for (std::size_t k = i + 1; k < end; ++k)
                error.note(delete_one(type, name, stored[i]));
            error.note(update_one(**element, name));
            i = end;
            ++element;
        }
    }
    return error.code;
}

// Deletes every stored record (type, name, *).
int delete_sub_records(int16_t type, const Name& name)
{
    const Current& c = current();
    return visit_sub_records(type, name, [&](const ReadBuffer&) { return int{db::db_delete(c.database, c.index)}; });
}

int delete_owner_record(int16_t type, const Name& name)
{
    return delete_one(type, name, 0);
}

template <class Object>
std::unique_ptr<Object> new_object()
{
    return std::unique_ptr<Object>(new (std::nothrow) Object{});
}

template <class Record>
bool clone_list(const RecordList<Record>& from, RecordList<Record>& to)
{
    for (const auto& block : from) {
        auto copy = new_record<Record>();
        if (!copy)
            return false;
        *copy = *block;
        if (!to.append(std::move(copy)))
            return false;
    }
    return true;
}

// A loaded window object duplicated with all its records; changed flags 0.
bool duplicate_window(const WindowObject& from, WindowObject& to)
{
    to.changed = 0;
    to.record = new_record<WindowRecord>();
    if (!to.record)
        return false;
    if (from.record)
        *to.record = *from.record;
    return clone_list(from.strings, to.strings) && clone_list(from.func_keys, to.func_keys);
}

// A loaded form or menu duplicated with its window, its own record and its
// fields or items (`parts`); changed flags 0.  False when memory ran out.
template <class Object, class Part>
bool duplicate_owner(const Object& from, Object& to, RecordList<Part> Object::*parts)
{
    to.window = new_object<WindowObject>();
    to.record = new_record<typename decltype(to.record)::element_type>();
    if (!to.window || !to.record)
        return false;
    if (from.window && !duplicate_window(*from.window, *to.window))
        return false;
    if (!from.window && !(to.window->record = new_record<WindowRecord>()))
        return false;
    if (from.record)
        *to.record = *from.record;
    return clone_list(from.*parts, to.*parts);
}

template <class Record>
void rename_records(RecordList<Record>& list, const Name& name)
{
    for (auto& block : list)
        std::memcpy(block->key.owner, name.text, sizeof block->key.owner);
}

// Gives a window part a new name and marks all of it as never stored, so
// that saving adds every record under the new name.
void rename_window(WindowObject& w, const Name& name)
{
    std::memcpy(w.record->key.owner, name.text, sizeof w.record->key.owner);
    rename_records(w.strings, name);
    rename_records(w.func_keys, name);
    if (!w.strings.empty())
        w.changed |= changed_strings;
    if (!w.func_keys.empty())
        w.changed |= changed_func_keys;
    w.changed |= changed_never_stored;
    w.record->string_count = 0;
    w.record->key_count = 0;
    // The source's window may be on the screen; the copy is not.
    w.record->handle = -1;
}

template <class List, class RecordOf>
auto* loaded_in(List& list, const Name& name, RecordOf record_of)
{
    for (auto& element : list) {
        const RecordKey* key = element ? record_of(*element) : nullptr;
        if (key && std::memcmp(key->owner, name.text, name_length) == 0)
            return element.get();
    }
    return static_cast<decltype(list.begin()->get())>(nullptr);
}

WindowObject* loaded_window(const Name& name)
{
    return loaded_in(current().open_windows, name,
                     [](const WindowObject& w) { return w.record ? &w.record->key : nullptr; });
}

FormObject* loaded_form(const Name& name)
{
    return loaded_in(current().open_forms, name,
                     [](const FormObject& f) { return f.record ? &f.record->key : nullptr; });
}

MenuObject* loaded_menu(const Name& name)
{
    return loaded_in(current().open_menus, name,
                     [](const MenuObject& m) { return m.record ? &m.record->key : nullptr; });
}

void show(std::initializer_list<const char*> lines)
{
    std::vector<const char*> all(lines);
    all.push_back(nullptr);
    shell::message_box(all.data());
}

// "window", "menu" or "form" by current_kind; by record type for key blocks.
std::string kind_word(int kind)
{
    return kind == 2 ? "form" : kind == 1 ? "menu" : "window";
}

int kind_of_type(int16_t type)
{
    return type == type_form ? 2 : type == type_menu ? 1 : 0;
}

// "window MAIN", for messages.
std::string object_label(int kind, const RecordKey& key)
{
    return kind_word(kind) + " " + trimmed(key.owner, sizeof key.owner);
}

}  // namespace

// ---- loading ----------------------------------------------------------------

namespace {

// The loads, noting in `read_error` the first failure to read: what could
// be read is kept, as the designer's loads do; a copy refuses it.

int load_window_noting(const RecordKey& key, WindowObject& window, FirstError& read_error)
{
    const Name name = name_of(key);
    auto record = new_record<WindowRecord>();
    if (!record)
        return -1;
    const int found = read_owner_record(key.type, name, *record);
    read_error.note(found);
    // A stored handle belongs to a screen long gone.
    record->handle = -1;
    window.changed = 0;
    if (record->title_pos < 1 || record->title_pos > 3) {
        record->title_pos = 1;
        window.changed = changed_window;
    }
    window.func_keys.clear();
    window.strings.clear();
    int rc = 0;
    if (record->string_count != 0)
        read_error.note(rc = read_sub_records(type_string, name, window.strings));
    if (rc != no_memory && record->key_count != 0)
        read_error.note(rc = read_sub_records(type_func_key, name, window.func_keys));
    if (rc == no_memory) {
        window.func_keys.clear();
        window.strings.clear();
        window.changed = 0;
        return -1;
    }
    window.record = std::move(record);
    return found == 1 ? 1 : 0;
}

int load_form_noting(const RecordKey& key, FormObject& form, FirstError& read_error)
{
    const Name name = name_of(key);
    auto window = new_object<WindowObject>();
    auto record = new_record<FormRecord>();
    if (!window || !record)
        return -1;
    RecordKey window_key = key;
    window_key.type = type_form_window;
    if (load_window_noting(window_key, *window, read_error) < 0)
        return -1;
    const int found = read_owner_record(type_form, name, *record);
    read_error.note(found);
    form.fields.clear();
    if (record->field_count != 0) {
        const int rc = read_sub_records(type_field, name, form.fields);
        if (rc == no_memory) {
            form.fields.clear();
            return -1;
        }
        read_error.note(rc);
    }
    form.window = std::move(window);
    form.record = std::move(record);
    return found == 1 ? 1 : 0;
}

int load_menu_noting(const RecordKey& key, MenuObject& menu, FirstError& read_error)
{
    const Name name = name_of(key);
    auto record = new_record<MenuRecord>();
    if (!record)
        return -1;
    const int found = read_owner_record(type_menu, name, *record);
    read_error.note(found);
    if (found != 1)
        return 0;
    auto window = new_object<WindowObject>();
    if (!window)
        return -1;
    RecordKey window_key = key;
    window_key.type = type_menu_window;
    if (load_window_noting(window_key, *window, read_error) < 0)
        return -1;
    menu.items.clear();
    if (record->item_count != 0) {
        const int rc = read_sub_records(type_menu_item, name, menu.items);
        if (rc == no_memory) {
            menu.items.clear();
            return -1;
        }
        read_error.note(rc);
    }
    menu.window = std::move(window);
    menu.record = std::move(record);
    return 1;
}

}  // namespace

int load_window_part(const RecordKey& key, WindowObject& window)
{
    FirstError unused;
    return load_window_noting(key, window, unused);
}

int load_form(const RecordKey& key, FormObject& form)
{
    FirstError unused;
    return load_form_noting(key, form, unused);
}

int load_menu(const RecordKey& key, MenuObject& menu)
{
    FirstError unused;
    return load_menu_noting(key, menu, unused);
}

// ---- saving -----------------------------------------------------------------

int save_window_part(WindowObject& window, int16_t type)
{
    if (!window.record)
        return 0;
    const Name name = name_of(window.record->key);
    FirstError error;
    if (window.changed & changed_strings)
        error.note(synchronise(window.strings, type_string, name));
    if (window.changed & changed_func_keys)
        error.note(synchronise(window.func_keys, type_func_key, name));
    window.record->string_count = static_cast<int16_t>(window.strings.size());
    window.record->key_count = static_cast<int16_t>(window.func_keys.size());
    // The kit handle belongs to this session's screen: the stored record
    // carries none, so that storing an unchanged window stores the same
    // bytes in every session.
    WindowRecord stored = *window.record;
    stored.handle = -1;
    error.note(write_owner_record(type, name, stored));
    window.record->key = stored.key;
    return error.code;
}

int save_form(FormObject& form)
{
    if (!form.window || !form.record)
        return 0;
    WindowObject& w = *form.window;
    const Name name = name_of(form.record->key);
    FirstError error;
    // A form never stored needs its window record whatever else changed.
    if (w.changed & (changed_window | changed_strings | changed_func_keys | changed_never_stored))
        error.note(save_window_part(w, type_form_window));
    if (w.changed & changed_fields)
        error.note(synchronise(form.fields, type_field, name));
    form.record->field_count = static_cast<int16_t>(form.fields.size());
    error.note(write_owner_record(type_form, name, *form.record));
    return error.code;
}

int save_menu(MenuObject& menu)
{
    if (!menu.window || !menu.record)
        return 0;
    WindowObject& w = *menu.window;
    const Name name = name_of(menu.record->key);
    FirstError error;
    if (w.changed & (changed_window | changed_strings | changed_func_keys | changed_never_stored))
        error.note(save_window_part(w, type_menu_window));
    if (w.changed & changed_items)
        error.note(synchronise(menu.items, type_menu_item, name));
    menu.record->item_count = static_cast<int16_t>(menu.items.size());
    error.note(write_owner_record(type_menu, name, *menu.record));
    return error.code;
}

int save_object(const OpenDesign& design)
{
    Current& c = current();
    WindowObject* w = design.window;
    if (!design || w->changed == 0)
        return 0;
    const int kind = design.kind();
    const RecordKey& key = kind == 2 ? design.form->record->key : kind == 1 ? design.menu->record->key : w->record->key;
    const bool never_stored = (w->changed & changed_never_stored) != 0;
    const std::string what = object_label(kind, key);
    const int rc = write_in_transaction(
        "The " + what + " could not be saved:",
        {"Nothing of this save was written; the " + kind_word(kind) + " stays open", "and marked as changed."},
        [&] {
            return kind == 0 ? save_window_part(*w, type_window) : kind == 1 ? save_menu(*design.menu)
                                                                             : save_form(*design.form);
        });
    if (rc < 0)
        return rc;
    if (never_stored) {
        RecordList<RecordKey>& stored = kind == 0 ? c.stored_windows : kind == 1 ? c.stored_menus : c.stored_forms;
        auto block = new_record<RecordKey>();
        if (block) {
            block->type = kind == 0 ? type_window : kind == 1 ? type_menu : type_form;
            const Name name = name_of(key);
            std::memcpy(block->owner, name.text, sizeof block->owner);
            block->sequence = 0;
            stored.append(std::move(block));
        }
    }
    w->changed = 0;
    // Undo keeps its steps; the records as they stand are the stored ones.
    mark_saved(design);
    return 0;
}

int save_current_object()
{
    Current& c = current();
    switch (c.current_kind) {
    case 0: return c.window ? save_object(design_of(*c.window)) : 0;
    case 1: return c.menu ? save_object(design_of(*c.menu)) : 0;
    case 2: return c.form ? save_object(design_of(*c.form)) : 0;
    default: return 0;
    }
}

// ---- deleting ---------------------------------------------------------------

int delete_window_records(const RecordKey& key)
{
    const Name name = name_of(key);
    FirstError error;
    error.note(delete_owner_record(key.type, name));
    error.note(delete_sub_records(type_string, name));
    error.note(delete_sub_records(type_func_key, name));
    return error.code;
}

int delete_form_records(const RecordKey& key)
{
    const Name name = name_of(key);
    RecordKey window_key = key;
    window_key.type = type_form_window;
    FirstError error;
    error.note(delete_window_records(window_key));
    error.note(delete_owner_record(type_form, name));
    error.note(delete_sub_records(type_field, name));
    return error.code;
}

int delete_menu_records(const RecordKey& key)
{
    const Name name = name_of(key);
    RecordKey window_key = key;
    window_key.type = type_menu_window;
    FirstError error;
    error.note(delete_window_records(window_key));
    error.note(delete_owner_record(type_menu, name));
    error.note(delete_sub_records(type_menu_item, name));
    return error.code;
}

// ---- copying ----------------------------------------------------------------

int copy_window(const RecordKey& source, std::string_view new_name)
{
    auto w = new_object<WindowObject>();
    if (!w)
        return no_memory;
    if (const WindowObject* loaded = loaded_window(name_of(source))) {
        if (!duplicate_window(*loaded, *w))
            return no_memory;
    } else {
        RecordKey key = source;
        key.type = type_window;
        FirstError read_error;
        if (load_window_noting(key, *w, read_error) < 0)
            return no_memory;
        // A source that could not be read whole is not copied in part.
        if (read_error.code < 0)
            return read_error.code;
        w->changed = 0;
    }
    rename_window(*w, name_of(new_name));
    return save_window_part(*w, type_window);
}

int copy_form(const RecordKey& source, std::string_view new_name)
{
    const Name name = name_of(new_name);
    auto f = new_object<FormObject>();
    if (!f)
        return no_memory;
    if (const FormObject* loaded = loaded_form(name_of(source))) {
        if (!duplicate_owner(*loaded, *f, &FormObject::fields))
            return no_memory;
    } else {
        RecordKey key = source;
        key.type = type_form;
        FirstError read_error;
        if (load_form_noting(key, *f, read_error) < 0)
            return no_memory;
        if (read_error.code < 0)
            return read_error.code;
        f->window->changed = 0;
    }
    rename_records(f->fields, name);
    if (!f->fields.empty())
        f->window->changed |= changed_fields;
    rename_window(*f->window, name);
    std::memcpy(f->record->key.owner, name.text, sizeof f->record->key.owner);
    f->record->field_count = 0;
    return save_form(*f);
}

int copy_menu(const RecordKey& source, std::string_view new_name)
{
    const Name name = name_of(new_name);
    auto m = new_object<MenuObject>();
    if (!m)
        return no_memory;
    if (const MenuObject* loaded = loaded_menu(name_of(source))) {
        if (!duplicate_owner(*loaded, *m, &MenuObject::items))
            return no_memory;
    } else {
        RecordKey key = source;
        key.type = type_menu;
        FirstError read_error;
        const int rc = load_menu_noting(key, *m, read_error);
        if (rc < 0)
            return no_memory;
        if (read_error.code < 0)
            return read_error.code;
        if (rc == 0)
            return db::err::key_not_found;
        m->window->changed = 0;
    }
    rename_records(m->items, name);
    if (!m->items.empty())
        m->window->changed |= changed_items;
    rename_window(*m->window, name);
    std::memcpy(m->record->key.owner, name.text, sizeof m->record->key.owner);
    m->record->item_count = 0;
    return save_menu(*m);
}

// ---- commands ---------------------------------------------------------------

namespace {

int delete_object(const RecordKey& key)
{
    switch (key.type) {
    case type_window: return delete_window_records(key);
    case type_form: return delete_form_records(key);
    case type_menu: return delete_menu_records(key);
    default: return 0;
    }
}

int copy_object(const RecordKey& key, std::string_view new_name)
{
    switch (key.type) {
    case type_window: return copy_window(key, new_name);
    case type_form: return copy_form(key, new_name);
    case type_menu: return copy_menu(key, new_name);
    default: return 0;
    }
}

// Packs the database so that a deleted object's records do not stay in
// the files; a database without deleted records is left as it is.
int pack_database()
{
    std::vector<std::byte> buffer(65536);
    int32_t removed = 0;
    const int rc = db::db_pack(current().database, buffer, removed);
    return rc == db::err::nothing_to_pack ? 0 : rc;
}

void run_delete(RecordList<RecordKey>& stored, std::size_t chosen, const RecordKey& key)
{
    const std::string what = object_label(kind_of_type(key.type), key);
    // The key block stays when the delete fails, so the user sees the
    // object and can try again.
    if (write_in_transaction("The " + what + " could not be deleted:", {"Nothing was deleted."},
                             [&] { return delete_object(key); }) < 0)
        return;
    stored.remove(chosen);
    // A pack that fails leaves the deleted records in the files, harmless
    // until the next pack.
    write_in_transaction("The database could not be packed after deleting the " + what + ":",
                         {"The " + what + " is deleted; its records stay in the", "files until the next pack."},
                         pack_database);
}

void run_copy(RecordList<RecordKey>& stored, const RecordKey& key)
{
    Current& c = current();
    c.new_name.clear();
    if (runtime::run_form(shell::form_new_object_name) < 0)
        return;
    const Name name = name_of(c.new_name);
    if (std::string_view(name.text, name_length).find_first_not_of(' ') == std::string_view::npos)
        return;
    auto block = new_record<RecordKey>();
    if (!block)
        return;
    block->type = key.type;
    std::memcpy(block->owner, name.text, sizeof block->owner);
    block->sequence = 0;
    const std::string what = object_label(kind_of_type(key.type), key);
    if (write_in_transaction("The copy " + trimmed(name.text, sizeof name.text) + " of the " + what +
                                 " could not be stored:",
                             {"Nothing of the copy was written."},
                             [&] { return copy_object(key, std::string_view(name.text, name_length)); }) < 0)
        return;
    stored.append(std::move(block));
}

// Why the screen could not show a stored object's window, from the kit's
// error of the open that failed.
void refuse_unshown(const RecordKey& key, const WindowRecord& r, int error)
{
    std::string why;
    switch (error) {
    case ERR_POS:
        why = "its corners (top " + std::to_string(r.top) + ", left " + std::to_string(r.left) + ", bottom " +
              std::to_string(r.bottom) + ", right " + std::to_string(r.right) + ")" +
              (r.centre != 0 ? ", centred," : "") + " do not lie on the screen of " + std::to_string(VidRows()) +
              " rows and " + std::to_string(VidCols()) + " columns.";
        break;
    case ERR_ARG:
        why = "its border, centring or colours are not ones a window can have, or it is too small for its border.";
        break;
    case ERR_MEM:
        why = "there is not enough memory for it.";
        break;
    default:
        why = "the screen refused it (kit error " + std::to_string(error) + ").";
        break;
    }
    show_lines({"The " + object_label(kind_of_type(key.type), key) + " cannot be shown:", why,
                "Its stored record may be damaged.  It was not opened."});
}

// Adds a loaded object to its open list and shows its window.  A window
// the screen cannot show (a damaged or hand-made record) is taken out
// again with the reason: it would be open but nowhere to be seen, to be
// neither closed nor opened again.  Answers the object, or nullptr.
template <class Object>
Object* open_shown(RecordList<Object>& open, std::unique_ptr<Object> object, const RecordKey& key)
{
    Object* shown = object.get();
    if (!open.append(std::move(object)))
        return nullptr;
    const DesignerHooks& hooks = designer_hooks();
    if (!hooks.redisplay_window)
        return shown;
    WindowObject& window = *design_of(*shown).window;
    hooks.redisplay_window(window);
    if (window.record->handle >= 0)
        return shown;
    const int error = KitError();
    const WindowRecord record = *window.record;
    open.remove(open.size() - 1);
    refuse_unshown(key, record, error);
    return nullptr;
}

void run_open(const RecordKey& key)
{
    Current& c = current();
    const DesignerHooks& hooks = designer_hooks();
    switch (key.type) {
    case type_window: {
        auto w = new_object<WindowObject>();
        if (!w || load_window_part(key, *w) < 0)
            return;
        if (!open_shown(c.open_windows, std::move(w), key))
            return;
        break;
    }
    case type_form: {
        auto f = new_object<FormObject>();
        if (!f || load_form(key, *f) < 0)
            return;
        FormObject* shown = open_shown(c.open_forms, std::move(f), key);
        if (!shown)
            return;
        if (hooks.draw_fields)
            hooks.draw_fields(*shown);
        break;
    }
    case type_menu: {
        auto m = new_object<MenuObject>();
        if (!m || load_menu(key, *m) != 1)
            return;
        MenuObject* shown = open_shown(c.open_menus, std::move(m), key);
        if (!shown)
            return;
        if (hooks.draw_items)
            hooks.draw_items(*shown);
        break;
    }
    default:
        return;
    }
    if (hooks.hit_test)
        hooks.hit_test();
}

}  // namespace

void choose_object(RecordList<RecordKey>& stored)
{
    Current& c = current();
    if (stored.empty())
        return;
    std::vector<std::string> names;
    for (const auto& block : stored)
        names.emplace_back(block->owner, ::strnlen(block->owner, name_length));
    std::vector<const char*> texts;
    for (const auto& name : names)
        texts.push_back(name.c_str());
    texts.push_back(nullptr);
    const int count = static_cast<int>(names.size());
    const int bottom = std::min(6 + count, VidRows() - 5);
    const int chosen = PickList(5, 20, bottom, -1, BOX_DBL, 0x1F, 0x1E, 0x70, texts.data(), 0,
                                runtime::standard_shadow);
    if (chosen < 0 || chosen >= count)
        return;
    const auto index = static_cast<std::size_t>(chosen);
    const RecordKey key = **stored.at(index);
    const std::string name(key.owner, ::strnlen(key.owner, name_length));

    if (c.object_action != 2 && name_in_use(name) == 1) {
        if (c.object_action == 1)
            show({"That window is open now.  You", "can not delete an open window."});
        else
            show({"That window is already open.  You", "can only open a window once."});
        return;
    }
    switch (c.object_action) {
    case 1: run_delete(stored, index, key); break;
    case 2: run_copy(stored, key); break;
    default: run_open(key); break;
    }
}

void choose_window_object() { choose_object(current().stored_windows); }
void choose_form_object() { choose_object(current().stored_forms); }
void choose_menu_object() { choose_object(current().stored_menus); }

void save_command() { save_current_object(); }

void close_command()
{
    const Current& c = current();
    if (c.selection_kind == -1) {
        show({"No object is selected.  You", "must select the object to be", "closed first."});
        return;
    }
    const DesignerHooks& hooks = designer_hooks();
    void (*close)() = c.current_kind == 0   ? hooks.close_window
                      : c.current_kind == 1 ? hooks.close_menu
                      : c.current_kind == 2 ? hooks.close_form
                                            : nullptr;
    if (close)
        close();
}

}  // namespace store

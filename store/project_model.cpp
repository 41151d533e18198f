// store/project_model.cpp - the open project's database, stored-object
// lists and name tests.
#include "store/project_model.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "kvkit.h"
#include "store/current.h"
#include "store/db/db.h"
#include "store/project_list.h"
#include "store/temporary_file.h"

namespace store {

static_assert(sizeof(RecordKey) == sizeof(db::ObjectKey));

void pad_name(char (&out)[33], std::string_view name)
{
    set_padded(out, sizeof out, name, name_length);
}

DatabasePaths database_paths(const ProjectRecord& project)
{
    DatabasePaths p;
    p.directory = trimmed(project.directory, sizeof project.directory);
    const std::string base = trimmed(project.database, sizeof project.database);
    p.data_name = base + ".DDD";
    p.index_name = base + ".III";
    const std::string prefix = p.directory.empty() || p.directory.ends_with('/') ? p.directory : p.directory + "/";
    p.data = prefix + p.data_name;
    p.index = prefix + p.index_name;
    p.journal = p.data + ".journal";
    return p;
}

namespace {

// Renames without replacing anything at `to`.
bool rename_new(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // File systems without the no-replace rename: a hard link never replaces.
    if (::link(from.c_str(), to.c_str()) != 0)
        return false;
    ::unlink(from.c_str());
    return true;
}

// A new, empty database is made whole in a directory of its own beside the
// project's files and then put in place, the data file by a rename that
// replaces nothing, then its index (over a stale one without its data
// file): an interruption leaves no data file (the next open makes the
// database again) or a data file whose index the next open makes anew,
// never half a file.  0 or the error.
int create_database(const DatabasePaths& paths)
{
    std::string scratch = (paths.directory.empty() ? std::string(".") : paths.directory) + "/.korvane-new-XXXXXX";
    if (!::mkdtemp(scratch.data()))
        return db::err::create_failed;
    const std::string data = scratch + "/" + paths.data_name;
    const std::string index = scratch + "/" + paths.index_name;
    int16_t unused = -1;
    const db::IndexDefinition definitions[] = {db::object_index_definition(unused, paths.index_name)};
    const int16_t file = db::db_create_set(scratch, paths.data_name, -1, definitions);
    int rc = file < 0 ? file : db::db_close(file);
    if (rc == 0 && (!flush_to_disk(data) || !flush_to_disk(index)))
        rc = db::err::sync_failed;
    // A data file made meanwhile by another program is left alone, and
    // with it any index there.
    if (rc == 0 && !rename_new(data, paths.data))
        rc = db::err::create_failed;
    if (rc == 0 && ::rename(index.c_str(), paths.index.c_str()) != 0)
        rc = db::err::index_create_failed;
    if (rc == 0)
        flush_to_disk(paths.directory.empty() ? "." : paths.directory, true);
    ::unlink(data.c_str());
    ::unlink(index.c_str());
    ::rmdir(scratch.c_str());
    return rc;
}

}  // namespace

int open_object_database(const ProjectRecord& project, db::OpenReport* report)
{
    Current& c = current();
    const DatabasePaths paths = database_paths(project);
    int16_t index = -1;
    const db::IndexDefinition definitions[] = {db::object_index_definition(index, paths.index_name)};
    int16_t file = db::db_open_set(paths.directory, paths.data_name, definitions, report);
    if (file == db::err::file_missing) {
        index = -1;
        const int rc = create_database(paths);
        file = rc < 0 ? static_cast<int16_t>(rc) : db::db_open_set(paths.directory, paths.data_name, definitions, report);
    }
    // A database whose index could not be opened is no use: every find
    // goes through it.
    if (file >= 0 && index < 0) {
        db::db_close(file);
        file = index;
    }
    c.database = file;
    c.index = file < 0 ? -1 : index;
    return file;
}

int repair_object_database(const ProjectRecord& project, db::RepairReport& report)
{
    const DatabasePaths paths = database_paths(project);
    int16_t unused = -1;
    const db::IndexDefinition definitions[] = {db::object_index_definition(unused, paths.index_name)};
    return db::db_repair_set(paths.directory, paths.data_name, definitions, &report);
}

int build_stored_lists()
{
    Current& c = current();
    if (c.database < 0 || c.index < 0)
        return 0;
    // Large enough for the largest record of an object database.
    alignas(8) std::byte buffer[sizeof(FieldRecord)];
    int appended = 0;
    for (int16_t rc = db::rec_first(c.database, c.index, buffer); rc == 0;
         rc = db::rec_next(c.database, c.index, buffer)) {
        RecordKey key;
        std::memcpy(&key, buffer, sizeof key);
        if (key.type >= first_sub_record_type)
            break;
        RecordList<RecordKey>* list = key.type == type_window ? &c.stored_windows
                                      : key.type == type_form ? &c.stored_forms
                                      : key.type == type_menu ? &c.stored_menus
                                                              : nullptr;
        if (!list)
            continue;
        auto block = new_record<RecordKey>();
        if (!block)
            break;
        block->type = key.type;
        std::memcpy(block->owner, key.owner, sizeof block->owner);
        block->owner[name_length] = '\0';
        block->sequence = 0;
        if (!list->append(std::move(block)))
            break;
        ++appended;
    }
    return appended;
}

namespace {

// Takes a loaded object's window off the design screen, so that no window
// of a closed project stays behind without an object to answer for it.
void close_design_window(const WindowObject* window)
{
    if (!window || !window->record || window->record->handle <= 0)
        return;
    if (Wactivate(window->record->handle) == 0)
        Wclose();
}

}  // namespace

void release_open_project()
{
    Current& c = current();
    for (const auto& w : c.open_windows)
        close_design_window(w.get());
    for (const auto& f : c.open_forms)
        close_design_window(f ? f->window.get() : nullptr);
    for (const auto& m : c.open_menus)
        close_design_window(m ? m->window.get() : nullptr);
    c.open_windows.clear();
    c.open_forms.clear();
    c.open_menus.clear();
    c.set_aside.clear();
    c.stored_windows.clear();
    c.stored_forms.clear();
    c.stored_menus.clear();
    if (c.database >= 0)
        db::db_close(c.database);
    c.database = -1;
    c.index = -1;
    c.window = nullptr;
    c.form = nullptr;
    c.menu = nullptr;
    c.window_record = nullptr;
    c.form_record = nullptr;
    c.menu_record = nullptr;
    c.string = nullptr;
    c.field = nullptr;
    c.item = nullptr;
    c.binding_index = -1;
    c.selection_kind = -1;
    c.current_kind = -1;
    c.selection_index = -1;
    c.last_hit_window = -1;
}

namespace {

// Finds the element whose record key carries name and makes it current
// (at() moves the list's position).
template <class List, class RecordOf>
bool find_in(List& list, const char (&padded)[33], RecordOf record_of)
{
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto* element = list.at(i);
        const RecordKey* key = record_of(*element);
        if (key && std::memcmp(key->owner, padded, name_length) == 0)
            return true;
    }
    return false;
}

bool stored_in(RecordList<RecordKey>& list, const char (&padded)[33])
{
    for (const auto& block : list)
        if (std::memcmp(block->owner, padded, name_length) == 0)
            return true;
    return false;
}

}  // namespace

int name_in_use(std::string_view name)
{
    Current& c = current();
    char padded[33];
    pad_name(padded, name);
    if (find_in(c.open_windows, padded, [](const std::unique_ptr<WindowObject>& w) -> const RecordKey* {
            return w && w->record ? &w->record->key : nullptr;
        }))
        return 1;
    if (find_in(c.open_forms, padded, [](const std::unique_ptr<FormObject>& f) -> const RecordKey* {
            return f && f->record ? &f->record->key : nullptr;
        }))
        return 1;
    if (find_in(c.open_menus, padded, [](const std::unique_ptr<MenuObject>& m) -> const RecordKey* {
            return m && m->record ? &m->record->key : nullptr;
        }))
        return 1;
    return 0;
}

int stored_name(std::string_view name)
{
    Current& c = current();
    char padded[33];
    pad_name(padded, name);
    return stored_in(c.stored_windows, padded) || stored_in(c.stored_forms, padded) ||
                   stored_in(c.stored_menus, padded)
               ? 1
               : 0;
}

}  // namespace store

// cli/check.cpp - reading the data file as it lies, checking the index
// through an opened copy, checking and mending the objects' counts.
#include "cli/check.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>

#include "store/db/db.h"
#include "store/db/format.h"
#include "cli/design_database.h"

namespace cli {

namespace {

namespace format = db::format;

std::string counted(long long n, const char* thing)
{
    return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

struct RawRecord {
    std::int32_t position;
    bool deleted;
    std::string_view bytes;
};

std::int32_t number_at(std::string_view file, std::size_t offset)
{
    std::int32_t n = 0;
    std::memcpy(&n, file.data() + offset, sizeof n);
    return n;
}

std::uint16_t length_at(std::string_view file, std::size_t offset)
{
    std::uint16_t n = 0;
    std::memcpy(&n, file.data() + offset, sizeof n);
    return n;
}

// The size the store gives each record type, 0 for a type it does not know.
std::size_t size_of_type(int16_t type)
{
    switch (type) {
    case store::type_window:
    case store::type_form_window:
    case store::type_menu_window:
    case store::type_form:
    case store::type_string: return 256;
    case store::type_menu:
    case store::type_func_key: return 128;
    case store::type_field:
    case store::type_menu_item: return 384;
    default: return 0;
    }
}

// The chain of records of a data file read from its bytes (format.h).
void scan_data_file(const std::string& path, std::string_view file, CheckReport& report,
                    std::vector<RawRecord>& live)
{
    const auto problem = [&](const std::string& what) {
        report.problems.push_back(path + ": " + what);
        report.data_damaged = true;
    };
    if (file.size() < static_cast<std::size_t>(format::data_start)) {
        problem("the file is " + std::to_string(file.size()) + " bytes, shorter than a data file's " +
                std::to_string(format::data_start) + "-byte header");
        return;
    }
    if (static_cast<std::byte>(file[0]) != format::tag_byte || file.substr(1, 3) != format::data_tag) {
        problem("it does not start with a data file's tag: it is no KORVANE database");
        return;
    }
    const std::int32_t record_count = number_at(file, 4);
    const std::int32_t deleted_count = number_at(file, 8);
    const std::int32_t record_length = number_at(file, 12);
    const std::int32_t end_of_data = number_at(file, 16);
    if (record_length != -1)
        problem("its records have the fixed length " + std::to_string(record_length) +
                "; an object database's vary");
    if (end_of_data < format::data_start || static_cast<std::size_t>(end_of_data) > file.size())
        problem("its header puts the end of data at " + std::to_string(end_of_data) + " in a file of " +
                std::to_string(file.size()) + " bytes");

    const std::size_t end = std::min<std::size_t>(file.size(), std::max(end_of_data, format::data_start));
    std::size_t pos = format::data_start;
    std::int32_t records = 0, deleted = 0;
    bool chain_whole = true;
    while (pos < end) {
        if (pos + 3 > file.size()) {
            problem("the record at " + std::to_string(pos) + " is cut off by the end of the file");
            chain_whole = false;
            break;
        }
        const auto status = static_cast<std::byte>(file[pos]);
        if (status != format::status_live && status != format::status_deleted) {
            char byte[8];
            std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned>(status));
            problem("the record at " + std::to_string(pos) + " has the status byte " + byte +
                    ", neither live nor deleted");
            chain_whole = false;
            break;
        }
        const std::size_t length = length_at(file, pos + 1);
        if (pos + 3 + length > file.size()) {
            problem("the record at " + std::to_string(pos) + " (" + std::to_string(length) +
                    " bytes) runs past the end of the file");
            chain_whole = false;
            break;
        }
        ++records;
        if (status == format::status_deleted)
            ++deleted;
        else
            live.push_back({static_cast<std::int32_t>(pos), false, file.substr(pos + 3, length)});
        pos += 3 + length;
    }
    if (chain_whole && pos != end)
        problem("the last record ends at " + std::to_string(pos) + ", past the end of data at " +
                std::to_string(end_of_data));
    if (chain_whole && records != record_count)
        problem("its header counts " + std::to_string(record_count) + " records, the file holds " +
                std::to_string(records));
    if (chain_whole && deleted != deleted_count)
        problem("its header counts " + std::to_string(deleted_count) + " deleted records, the file holds " +
                std::to_string(deleted));
    std::string line = path + ": " + std::to_string(records) + " records (" + std::to_string(deleted) +
                       " deleted), " + std::to_string(file.size()) + " bytes";
    if (file.size() > static_cast<std::size_t>(std::max(end_of_data, format::data_start)) && chain_whole)
        line += "; " + std::to_string(file.size() - static_cast<std::size_t>(end_of_data)) +
                " bytes after the end of data are unused";
    report.lines.push_back(line);

    for (const RawRecord& r : live) {
        if (r.bytes.size() < sizeof(store::RecordKey)) {
            problem("the record at " + std::to_string(r.position) + " is " + std::to_string(r.bytes.size()) +
                    " bytes, too short for a record key");
            continue;
        }
        store::RecordKey key;
        std::memcpy(&key, r.bytes.data(), sizeof key);
        const std::size_t wanted = size_of_type(key.type);
        if (wanted != 0 && r.bytes.size() != wanted)
            problem("the record at " + std::to_string(r.position) + " (type " + std::to_string(key.type) +
                    ", " + cli::shown_name(key) + ") is " + std::to_string(r.bytes.size()) +
                    " bytes; records of its type are " + std::to_string(wanted));
    }
}

// Positions the index on the live record with exactly this key.
bool find_exact(int database, int index, const store::RecordKey& key, std::span<std::byte> buffer)
{
    if (db::rec_find(database, index, std::as_bytes(std::span(&key, 1)), buffer) < 0)
        return false;
    return std::memcmp(buffer.data(), &key, sizeof key) == 0;
}

template <class Record>
uint32_t next_free(const std::vector<Record>& records)
{
    uint32_t next = 0;
    for (const Record& r : records)
        next = std::max(next, r.key.sequence + 1);
    return next;
}

// What an object's owner records should hold; nullopt where they do.
struct Mended {
    std::optional<store::WindowRecord> window;
    std::optional<store::FormRecord> form;
    std::optional<store::MenuRecord> menu;
};

template <class Record>
void count(std::vector<std::string>& problems, const std::string& what, const char* kind,
           int16_t stored, uint32_t stored_next, const std::vector<Record>& records, bool& wrong)
{
    if (stored != static_cast<int16_t>(records.size())) {
        problems.push_back(what + " counts " + counted(stored, kind) +
                           "; it has " + std::to_string(records.size()));
        wrong = true;
    }
    if (stored_next < next_free(records)) {
        problems.push_back(what + "'s next " + kind + " number " + std::to_string(stored_next) +
                           " is taken already (numbers up to " + std::to_string(next_free(records) - 1) +
                           " are used)");
        wrong = true;
    }
}

Mended examine(const cli::DesignObject& o, std::vector<std::string>& problems)
{
    Mended m;
    const store::RecordKey& key = o.type == store::type_form   ? o.form.key
                                  : o.type == store::type_menu ? o.menu.key
                                                               : o.window.key;
    const std::string kind = o.type == store::type_form ? "form" : o.type == store::type_menu ? "menu" : "window";
    const std::string what = "the " + kind + " " + cli::shown_name(key);
    bool wrong = false;
    count(problems, what, "string", o.window.string_count, o.window.next_string, o.strings, wrong);
    count(problems, what, "function key", o.window.key_count, o.window.next_key, o.keys, wrong);
    if (wrong) {
        store::WindowRecord w = o.window;
        w.string_count = static_cast<int16_t>(o.strings.size());
        w.key_count = static_cast<int16_t>(o.keys.size());
        w.next_string = std::max(uint32_t{w.next_string}, next_free(o.strings));
        w.next_key = std::max(uint32_t{w.next_key}, next_free(o.keys));
        m.window = w;
    }
    wrong = false;
    if (o.type == store::type_form) {
        count(problems, what, "field", o.form.field_count, o.form.next_field, o.fields, wrong);
        if (wrong) {
            store::FormRecord f = o.form;
            f.field_count = static_cast<int16_t>(o.fields.size());
            f.next_field = std::max(uint32_t{f.next_field}, next_free(o.fields));
            m.form = f;
        }
    }
    if (o.type == store::type_menu) {
        count(problems, what, "item", o.menu.item_count, o.menu.next_item, o.items, wrong);
        if (wrong) {
            store::MenuRecord r = o.menu;
            r.item_count = static_cast<int16_t>(o.items.size());
            r.next_item = std::max(uint32_t{r.next_item}, next_free(o.items));
            m.menu = r;
        }
    }
    return m;
}

// What a message calls the object a record belongs to.
std::string owner_of(const store::RecordKey& key)
{
    const std::string name = cli::shown_name(key);
    switch (key.type) {
    case store::type_form: return "the form " + name;
    case store::type_menu: return "the menu " + name;
    case store::type_form_window: return "the window of the form " + name;
    case store::type_menu_window: return "the window of the menu " + name;
    default: return "the window " + name;
    }
}

template <class Record>
std::string rewrite(int database, int index, const Record& record)
{
    std::array<std::byte, 1024> old{};
    const std::string what = owner_of(record.key);
    if (!find_exact(database, index, record.key, old))
        return "the record of " + what + " could not be found again; not repaired";
    const int16_t rc = db::db_update(database, index, std::as_bytes(std::span(&record, 1)), old, false);
    if (rc < 0)
        return "rewriting the record of " + what + " failed: " + engine_error(rc);
    return "rebuilt the counts of " + what;
}

}  // namespace

void check_objects(int database, int index, CheckReport& report)
{
    cli::Design design;
    for (const std::string& p : cli::read_design_records(database, index, design))
        report.problems.push_back(p);
    int windows = 0, forms = 0, menus = 0;
    std::size_t strings = 0, keys = 0, fields = 0, items = 0;
    for (const cli::DesignObject& o : design.objects) {
        windows += o.type == store::type_window;
        forms += o.type == store::type_form;
        menus += o.type == store::type_menu;
        strings += o.strings.size();
        keys += o.keys.size();
        fields += o.fields.size();
        items += o.items.size();
        const Mended m = examine(o, report.problems);
        report.objects_mended = report.objects_mended || m.window || m.form || m.menu;
    }
    report.lines.push_back("objects: " + counted(windows, "window") + ", " + counted(forms, "form") + ", " +
                           counted(menus, "menu") + "; " + counted(strings, "string") + ", " +
                           counted(keys, "function key") + ", " + counted(fields, "field") + ", " +
                           counted(items, "menu item"));
}

CheckReport check_database(const DatabasePlace& place)
{
    CheckReport report;
    std::string data;
    if (std::string error = read_whole_file(place.data_path(), data); !error.empty()) {
        report.problems.push_back(error);
        report.data_damaged = true;
        return report;
    }
    std::vector<RawRecord> live;
    scan_data_file(place.data_path(), data, report, live);
    if (report.data_damaged)
        return report;

    // The index, through a copy: what the engine changes on opening the
    // copy is what is wrong with the original.
    TemporaryDirectory copy;
    if (std::string error = copy.make(); !error.empty()) {
        report.problems.push_back(error);
        return report;
    }
    std::string index_bytes;
    const bool has_index = read_whole_file(place.index_path(), index_bytes).empty();
    if (!has_index) {
        report.problems.push_back(place.index_path() +
                                  ": the index file is missing (opening the project makes it anew)");
        report.index_damaged = true;
    }
    const std::string copied_index = copy.path() + "/" + place.name + ".III";
    {
        std::FILE* out = std::fopen((copy.path() + "/" + place.name + ".DDD").c_str(), "wb");
        const bool data_copied = out && std::fwrite(data.data(), 1, data.size(), out) == data.size();
        if (out)
            std::fclose(out);
        std::FILE* ix = has_index ? std::fopen(copied_index.c_str(), "wb") : nullptr;
        const bool index_copied =
            !has_index || (ix && std::fwrite(index_bytes.data(), 1, index_bytes.size(), ix) == index_bytes.size());
        if (ix)
            std::fclose(ix);
        if (!data_copied || !index_copied) {
            report.problems.push_back(copy.path() + ": the database could not be copied for its check");
            return report;
        }
    }
    int16_t index = -1;
    const std::string index_name = place.name + ".III";
    const db::IndexDefinition definitions[] = {db::object_index_definition(index, index_name)};
    const int16_t file = db::db_open_set(copy.path(), place.name + ".DDD", definitions);
    if (file < 0) {
        report.problems.push_back(place.data_path() + ": the database cannot be opened: " + engine_error(file));
        report.data_damaged = true;
        return report;
    }
    if (index < 0) {
        report.problems.push_back(place.index_path() + ": the index cannot be opened: " + engine_error(index));
        report.index_damaged = true;
        db::db_close(file);
        return report;
    }
    std::string reopened;
    std::string full_check;
    if (has_index && (!read_whole_file(copied_index, reopened).empty() || reopened != index_bytes ||
                      db::db_check(file, &full_check) < 0)) {
        report.problems.push_back(place.index_path() +
                                  ": the index does not match the data file (opening the project rebuilds it)");
        if (!full_check.empty())
            report.lines.push_back(place.index_path() + ": " + full_check);
        report.index_damaged = true;
    }
    std::string tree_problem;
    if (db::ix_verify(file, index, &tree_problem) < 0) {
        report.problems.push_back(place.index_path() + ": " + tree_problem);
        report.index_damaged = true;
    }
    std::array<std::byte, 1024> buffer{};
    std::size_t keys = 0;
    for (int16_t rc = db::rec_first(file, index, buffer); rc >= 0; rc = db::rec_next(file, index, buffer))
        ++keys;
    if (keys != live.size()) {
        report.problems.push_back(place.index_path() + ": the index reaches " + std::to_string(keys) +
                                  " live records, the data file holds " + std::to_string(live.size()));
        report.index_damaged = true;
    }
    report.lines.push_back(place.index_path() + ": " + std::to_string(keys) + " live keys");
    check_objects(file, index, report);
    db::db_close(file);
    return report;
}

std::vector<std::string> repair_objects(int database, int index)
{
    std::vector<std::string> done;
    cli::Design design;
    cli::read_design_records(database, index, design);
    std::vector<std::string> ignored;
    for (const cli::DesignObject& o : design.objects) {
        const Mended m = examine(o, ignored);
        if (m.window)
            done.push_back(rewrite(database, index, *m.window));
        if (m.form)
            done.push_back(rewrite(database, index, *m.form));
        if (m.menu)
            done.push_back(rewrite(database, index, *m.menu));
    }
    return done;
}

}  // namespace cli

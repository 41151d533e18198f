// cli/check.cpp - the engine's open, check and repair run on a copy of the
// database, the record sizes of its object records, and the objects' counts
// checked and mended.
#include "cli/check.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <optional>
#include <span>

#include "store/db/db.h"
#include "cli/design_database.h"

namespace cli {

namespace {

// The size the store gives each record type, 0 for a type it does not know.
std::size_t size_of_type(int16_t type)
{
    // The type comes from the record's own key, so it can be any number. The 0 for an unknown one
    // makes check_record_sizes pass the record without a complaint.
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

std::string counted(long long n, const char* thing)
{
    // Gives "0 strings", "1 string", "2 strings". The plural is formed by adding an s, so the noun
    // passed in has to allow that.
    return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

// Positions the index on the live record with exactly this key.
bool find_exact(int database, int index, const store::RecordKey& key, std::span<std::byte> buffer)
{
    if (db::rec_find(database, index, std::as_bytes(std::span(&key, 1)), buffer) < 0)
        return false;
    // A successful rec_find is not taken as proof that the keys are equal: the key at the front of
    // the record it returned is compared byte for byte. The buffer must hold at least a whole key.
    return std::memcmp(buffer.data(), &key, sizeof key) == 0;
}

// One more than the highest sequence number in use, or 0 without records. Numbers 0, 1 and 4 give
// 5, so gaps left by deleted records are not filled.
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
    // Each member, when set, is a full copy of the stored record with only its counts and next
    // numbers changed, so rewrite can store it as it is and still find it by its key.
    std::optional<store::WindowRecord> window;
    std::optional<store::FormRecord> form;
    std::optional<store::MenuRecord> menu;
};

// Adds a sentence for each disagreement and sets wrong, but never clears it, so several calls can
// share one flag. The two tests differ: the stored count must match exactly, while the next number
// may be higher than needed.
template <class Record>
void count(std::vector<std::string>& problems, const std::string& what, const char* kind,
           int16_t stored, uint32_t stored_next, const std::vector<Record>& records, bool& wrong)
{
    if (stored != static_cast<int16_t>(records.size())) {
        problems.push_back(what + " counts " + counted(stored, kind) +
                           "; it has " + std::to_string(records.size()));
        wrong = true;
    }
    // With sequence numbers 0 to 4 in use, a stored next number of 3 is reported, and 5 or 9 is
    // accepted. Without records next_free is 0, and no unsigned number is below that, so the
    // subtraction in the message cannot wrap round.
    if (stored_next < next_free(records)) {
        problems.push_back(what + "'s next " + kind + " number " + std::to_string(stored_next) +
                           " is taken already (numbers up to " + std::to_string(next_free(records) - 1) +
                           " are used)");
        wrong = true;
    }
}

// Compares an object's stored counts with the records actually read for it, and prepares corrected
// copies without writing anything. check_objects uses it to report and repair_objects to mend, so
// both judge by the same rules.
Mended examine(const cli::DesignObject& o, std::vector<std::string>& problems)
{
    Mended m;
    const store::RecordKey& key = o.type == store::type_form   ? o.form.key
                                  : o.type == store::type_menu ? o.menu.key
                                                               : o.window.key;
    const std::string what = "the " + std::string(kind_name(o.type)) + " " + cli::shown_name(key);
    bool wrong = false;
    // Strings and function keys are counted in the window record for all object types, forms and
    // menus included. A form with a wrong string count therefore gets its window record mended,
    // not its form record.
    count(problems, what, "string", o.window.string_count, o.window.next_string, o.strings, wrong);
    count(problems, what, "function key", o.window.key_count, o.window.next_key, o.keys, wrong);
    if (wrong) {
        store::WindowRecord w = o.window;
        w.string_count = static_cast<int16_t>(o.strings.size());
        w.key_count = static_cast<int16_t>(o.keys.size());
        // max only ever raises the number: a stored 3 becomes 5 if 4 is in use, while a stored 9
        // stays 9.
        w.next_string = std::max(uint32_t{w.next_string}, next_free(o.strings));
        w.next_key = std::max(uint32_t{w.next_key}, next_free(o.keys));
        m.window = w;
    }
    // Cleared so that a fault in the window record does not cause the form or menu record to be
    // rewritten as well. It needs no second clearing below, since an object is either a form or a
    // menu.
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
    // The key's type tells a form's own record from the record of its window, so a repair that
    // rewrites both gives two different sentences.
    const std::string name = cli::shown_name(key);
    switch (key.type) {
    case store::type_form: return "the form " + name;
    case store::type_menu: return "the menu " + name;
    case store::type_form_window: return "the window of the form " + name;
    case store::type_menu_window: return "the window of the menu " + name;
    default: return "the window " + name;
    }
}

// Finding the record first does two things: it places the index on the record to be updated, and
// it fills old with the stored bytes that db_update is given beside the new ones. Success and
// failure both come back as a sentence for the user.
template <class Record>
std::string rewrite(int database, int index, const Record& record)
{
    // Larger than the biggest record size in size_of_type, 384 bytes.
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

// Reads all objects through the index, adds what the reading itself found wrong, examines each
// object and sums up the totals. It writes nothing: the corrected copies from examine are dropped,
// and only the fact that there were some is kept.
void check_objects(int database, int index, CheckReport& report)
{
    cli::Design design;
    for (const std::string& p : cli::read_design_records(database, index, design))
        report.problems.push_back(p);
    int windows = 0, forms = 0, menus = 0;
    std::size_t strings = 0, keys = 0, fields = 0, items = 0;
    for (const cli::DesignObject& o : design.objects) {
        // Each comparison adds 1 or 0. Windows belonging to forms or menus are not counted here,
        // because the object's type is then form or menu.
        windows += o.type == store::type_window;
        forms += o.type == store::type_form;
        menus += o.type == store::type_menu;
        strings += o.strings.size();
        keys += o.keys.size();
        fields += o.fields.size();
        items += o.items.size();
        const Mended m = examine(o, report.problems);
        // Once set, the flag stays set, whatever the later objects look like.
        report.objects_mended = report.objects_mended || m.window || m.form || m.menu;
    }
    report.lines.push_back("objects: " + counted(windows, "window") + ", " + counted(forms, "form") + ", " +
                           counted(menus, "menu") + "; " + counted(strings, "string") + ", " +
                           counted(keys, "function key") + ", " + counted(fields, "field") + ", " +
                           counted(items, "menu item"));
}

namespace {

// What opening the copy did to the index, said of the original.
void report_index(const DatabasePlace& place, db::IndexOpened opened, bool had_index, CheckReport& report)
{
    const std::string where = place.index_path() + ": ";
    // Cases that return leave index_damaged alone; those that break reach the line after the
    // switch and set it. A failed open says nothing here, because check_database reports it when
    // it finds no index handle.
    switch (opened) {
    case db::IndexOpened::as_it_was:
    case db::IndexOpened::failed:
        return;
    case db::IndexOpened::cut:
        report.lines.push_back(where + "nodes past its tree, left by a rebuild that stopped, are cut off when "
                                       "the project opens");
        return;
    case db::IndexOpened::rebuilt:
        report.problems.push_back(where + "the index does not match the data file (opening the project rebuilds it)");
        break;
    case db::IndexOpened::made:
        // Both a missing and an unusable index file end in a new index, so the outcome alone
        // cannot tell them apart. had_index, looked up on the original, decides the wording.
        report.problems.push_back(where + (had_index ? "the index file is damaged" : "the index file is missing") +
                                  " (opening the project makes it anew)");
        break;
    }
    report.index_damaged = true;
}

// The data file's records, by their sizes: an object database's records
// vary in length, and each record type has its own size.
void check_record_sizes(const DatabasePlace& place, int file, CheckReport& report)
{
    db::FileInfo info;
    db::db_info(file, info);
    if (info.record_length != -1)
        report.problems.push_back(place.data_path() + ": its records have the fixed length " +
                                  std::to_string(info.record_length) + "; an object database's vary");
    // The callback returns 0 for bad records as well as good ones, so one scan can gather the
    // problems of many records. Deleted records are passed over before their bytes are looked at.
    const int16_t rc = db::db_scan(file, [&](int32_t position, bool deleted, std::span<const std::byte> bytes) {
        if (deleted)
            return 0;
        const std::string at = place.data_path() + ": the record at " + std::to_string(position);
        // This test has to come before the copy below, which would otherwise read past the end of
        // a short record. Such a record has no usable key, so its type and name are not reported.
        if (bytes.size() < sizeof(store::RecordKey)) {
            report.problems.push_back(at + " is " + std::to_string(bytes.size()) + " bytes, too short for a record key");
            return 0;
        }
        store::RecordKey key;
        std::memcpy(&key, bytes.data(), sizeof key);
        const std::size_t wanted = size_of_type(key.type);
        // A field record of 256 bytes, for example, is reported with 384 as the wanted size.
        if (wanted != 0 && bytes.size() != wanted)
            report.problems.push_back(at + " (type " + std::to_string(key.type) + ", " + cli::shown_name(key) +
                                      ") is " + std::to_string(bytes.size()) + " bytes; records of its type are " +
                                      std::to_string(wanted));
        return 0;
    });
    if (rc < 0)
        report.problems.push_back(place.data_path() + ": " + engine_error(rc));
}

}  // namespace

// Works from the outside in: copy, open, repair of the copy if it is damaged, index, full check,
// record sizes, objects. A step that leaves nothing sound to work on returns early with what was
// found so far; lesser findings are noted and the check goes on.
CheckReport check_database(const DatabasePlace& place)
{
    CheckReport report;
    // Opening a database may play back a journal, cut off an interrupted
    // add or rebuild an index: the engine opens a copy, and what it did
    // there, or refused to do, is what is wrong with the original.
    TemporaryDirectory copy;
    if (std::string error = copy.make(); !error.empty()) {
        report.problems.push_back(error);
        return report;
    }
    if (std::string error = copy_database(place, copy.path()); !error.empty()) {
        report.problems.push_back(error);
        return report;
    }
    // The engine's texts name the copy's files; the report names the originals.
    const auto original = [&](std::string text) {
        // The search includes the slash but the replacement does not cover it, so the slash stays:
        // with the directory "data", the copy's path to A.DDD becomes data/A.DDD. The loop runs
        // until the copy's path no longer occurs.
        for (std::size_t at; (at = text.find(copy.path() + "/")) != std::string::npos;)
            text.replace(at, copy.path().size(), place.directory);
        return text;
    };
    const bool had_index = std::filesystem::is_regular_file(place.index_path());
    const std::string data_name = place.name + ".DDD";
    const std::string index_name = place.name + ".III";
    // Stays below 0 unless an open supplies a handle, which is how the code further down learns
    // that the data file opened but its index did not. The definition is tied to this variable, so
    // the second open after a repair sets it too.
    int16_t index = -1;
    const db::IndexDefinition definitions[] = {db::object_index_definition(index, index_name)};
    db::OpenReport opened;
    int16_t file = db::db_open_set(copy.path(), data_name, definitions, &opened);
    // Only the damaged code leads to a trial repair. Other errors fall through to the general test
    // below, which also catches a failed second open.
    if (file == db::err::damaged) {
        report.data_damaged = true;
        report.problems.push_back(place.data_path() + ": the database is damaged: " +
                                  (opened.problem.empty() ? engine_error(file) : original(opened.problem)));
        // The repair, tried on the copy, tells what --repair would keep;
        // the rest is then checked as the repair leaves it.
        db::RepairReport mended;
        if (const int16_t rc = db::db_repair_set(copy.path(), data_name, definitions, &mended); rc < 0) {
            report.problems.push_back(place.data_path() + ": --repair cannot mend it: " +
                                      (mended.problem.empty() ? engine_error(rc) : original(mended.problem)));
            return report;
        }
        report.lines.push_back(place.data_path() + ": --repair keeps its " + std::to_string(mended.records) +
                               " records (" + std::to_string(mended.deleted) + " deleted)" +
                               (mended.bytes_cut > 0 ? " and drops a last record cut short (" +
                                                           std::to_string(mended.bytes_cut) + " bytes)"
                                                     : ""));
        // Forgets any handle from the first attempt, so the test for a missing index speaks of the
        // second open alone.
        index = -1;
        file = db::db_open_set(copy.path(), data_name, definitions, &opened);
        opened.indexes[0] = db::IndexOpened::as_it_was;  // rebuilt by the repair
    }
    if (file < 0) {
        report.data_damaged = true;
        report.problems.push_back(place.data_path() + ": " + engine_error(file) +
                                  (opened.problem.empty() ? "" : ": " + original(opened.problem)));
        return report;
    }
    // Noted as a line, not as a problem, because an ordinary opening of the project settles it.
    // The cut-off bytes below are treated the same way.
    if (opened.journal_played_back)
        report.lines.push_back(place.data_path() + ".journal: the journal of an interrupted save; opening the "
                                                   "project rolls the save back");
    if (opened.bytes_cut > 0)
        report.lines.push_back(place.data_path() + ": " + std::to_string(opened.bytes_cut) +
                               " bytes after the end of data, left by an interrupted add, are cut off when the "
                               "project opens");
    report_index(place, opened.indexes[0], had_index, report);
    // The file is open at this point although its index is not, so it must be closed before
    // leaving. The object checks cannot run, since they read through the index.
    if (index < 0) {
        report.problems.push_back(place.index_path() + ": the index cannot be opened: " + engine_error(index));
        report.index_damaged = true;
        db::db_close(file);
        return report;
    }

    // The full check names the index first when it is the index that
    // disagrees with the records.
    std::string problem;
    // Compared with the text as the engine wrote it, so it is built from the copy's path. The
    // prefix is then cut off and replaced by the original index path.
    const std::string copied_index = copy.path() + "/" + index_name + ": ";
    if (const int16_t rc = db::db_check(file, &problem); rc < 0) {
        // An index that disagrees does not stop the check: the records can still be read, and the
        // steps below go on. Trouble in the records themselves ends it in the other branch.
        if (problem.starts_with(copied_index)) {
            report.problems.push_back(place.index_path() +
                                      ": the index does not match the data file (--repair rebuilds it): " +
                                      problem.substr(copied_index.size()));
            report.index_damaged = true;
        } else {
            // The records cannot be walked: the checks above them would
            // only repeat it.
            report.problems.push_back(place.data_path() + ": " +
                                      (problem.empty() ? engine_error(rc) : original(problem)));
            report.data_damaged = true;
            db::db_close(file);
            return report;
        }
    }
    // Runs even if db_check has already blamed the index, so the report may hold two entries about
    // the same index.
    if (db::ix_verify(file, index, &problem) < 0) {
        report.problems.push_back(place.index_path() + ": " + original(problem));
        report.index_damaged = true;
    }
    db::FileInfo info;
    db::db_info(file, info);
    report.lines.push_back(place.data_path() + ": " + counted(info.record_count, "record") + " (" +
                           std::to_string(info.deleted_count) + " deleted)");
    check_record_sizes(place, file, report);
    std::array<std::byte, 1024> buffer{};
    std::size_t keys = 0;
    // The keys are counted by walking the index, not taken from a stored figure, so this line can
    // be held against the record count of the data file. A negative code ends the walk.
    for (int16_t rc = db::rec_first(file, index, buffer); rc >= 0; rc = db::rec_next(file, index, buffer))
        ++keys;
    report.lines.push_back(place.index_path() + ": " + counted(static_cast<long long>(keys), "live key"));
    check_objects(file, index, report);
    db::db_close(file);
    return report;
}

// Reads the whole design before the first rewrite, so moving the index to a record cannot disturb
// the reading. A failed rewrite adds its sentence and the rest are still tried. An empty list
// means that no counts needed mending.
std::vector<std::string> repair_objects(int database, int index)
{
    std::vector<std::string> done;
    cli::Design design;
    cli::read_design_records(database, index, design);
    // examine insists on a list for its problems; here it is thrown away, since the caller is told
    // what was done instead.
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

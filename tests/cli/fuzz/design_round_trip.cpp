// design_round_trip.cpp - the design file harness's checks (see
// design_round_trip.h).
#include "design_round_trip.h"

#include <cstring>
#include <filesystem>
#include <span>

#include "cli/design_database.h"
#include "cli/design_file.h"
#include "store/db/db.h"

namespace kvdfuzz {

namespace {

using namespace store;
using cli::Design;
using cli::DesignObject;

// Compares the whole storage of two records, so the bytes behind a text's terminator and any
// padding count as much as the fields.
template <class Record>
bool same_bytes(const Record& a, const Record& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Order counts: the same records in another sequence are a difference. Two empty lists are equal.
// The size check comes first because it keeps b[i] in range.
template <class Record>
bool same_records(const std::vector<Record>& a, const std::vector<Record>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!same_bytes(a[i], b[i]))
            return false;
    return true;
}

// Form and menu objects are named by their own record; every other kind falls through to the
// window record's key.
const RecordKey& key_of(const DesignObject& o)
{
    return o.type == type_form ? o.form.key : o.type == type_menu ? o.menu.key : o.window.key;
}

// The whole owner array is taken, with its padding and any zero bytes, so names match only when
// every byte does.
std::string name_of(const DesignObject& o)
{
    return std::string(key_of(o).owner, sizeof key_of(o).owner);
}

// What differs between two objects, or "".
std::string object_difference(const DesignObject& a, const DesignObject& b)
{
    const std::string name = "object '" + name_of(a) + "': ";
    // The kind is settled first because the form and menu checks below look at a.type alone.
    if (a.type != b.type)
        return name + "its kind";
    if (!same_bytes(a.window, b.window))
        return name + "its window record";
    if (a.type == type_form && !same_bytes(a.form, b.form))
        return name + "its form record";
    if (a.type == type_menu && !same_bytes(a.menu, b.menu))
        return name + "its menu record";
    if (!same_records(a.strings, b.strings))
        return name + "its strings";
    if (!same_records(a.keys, b.keys))
        return name + "its function keys";
    if (!same_records(a.fields, b.fields))
        return name + "its fields";
    if (!same_records(a.items, b.items))
        return name + "its items";
    return "";
}

// What differs between two designs, or "".  With `any_order` the objects
// are matched by kind and name (a database orders them by its key).
std::string design_difference(const Design& a, const Design& b, bool any_order)
{
    if (!same_bytes(a.project, b.project))
        return "the project record";
    // Equal counts keep b.objects[i] in range. With distinct names they also mean that finding
    // each object of a leaves no extra one in b.
    if (a.objects.size() != b.objects.size())
        return std::to_string(a.objects.size()) + " objects became " + std::to_string(b.objects.size());
    for (std::size_t i = 0; i < a.objects.size(); ++i) {
        const DesignObject* other = &b.objects[i];
        if (any_order) {
            other = nullptr;
            for (const DesignObject& o : b.objects)
                if (o.type == a.objects[i].type && name_of(o) == name_of(a.objects[i]))
                    other = &o;
            if (!other)
                return "object '" + name_of(a.objects[i]) + "' is missing";
        }
        if (std::string why = object_difference(a.objects[i], *other); !why.empty())
            return why;
    }
    return "";
}

// The design stored as import stores it and gathered as export does.
std::string through_database(const Design& design, const std::string& directory)
{
    // Files of the previous input go first, so each run starts from a fresh database; whatever
    // else lies in the directory is deleted too.
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        std::filesystem::remove(entry.path());
    // Stays negative unless making the set fills it in, which the check below relies on.
    int16_t index = -1;
    const db::IndexDefinition definitions[] = {db::object_index_definition(index, "D.III")};
    const int16_t database = db::db_create_set(directory, "D.DDD", -1, definitions);
    if (database < 0 || index < 0)
        return "the scratch database cannot be made: " + std::to_string(database);
    std::string problem;
    // From here a failure is kept in problem instead of being returned, so that it still passes
    // through db_close.
    if (const int rc = cli::add_design_records(database, design); rc < 0)
        problem = "storing the records failed: " + std::to_string(rc);
    Design gathered;
    // The project record is carried over rather than gathered, so what the comparison tests is the
    // objects.
    gathered.project = design.project;
    if (problem.empty()) {
        const std::vector<std::string> problems = cli::read_design_records(database, index, gathered);
        if (!problems.empty())
            problem = "gathered from the database: " + problems.front();
    }
    db::db_close(database);
    if (problem.empty())
        if (std::string why = design_difference(design, gathered, true); !why.empty())
            problem = "through the database, " + why + " changed";
    return problem;
}

}  // namespace

std::string round_trip(std::string_view text, const std::string& directory)
{
    const std::string_view file = "f.kvd";
    Design first;
    // One default object makes both a cleared and a lengthened list show up as a changed count.
    first.objects.emplace_back();  // a design that a refused text must leave alone
    const Design before = first;
    if (std::string error = cli::read_design(text, file, first); !error.empty()) {
        // Only the "f.kvd:" prefix is tested, not the line number after it.
        if (!error.starts_with(std::string(file) + ":"))
            return "a refusal without FILE:LINE: " + error;
        if (!design_difference(before, first, false).empty())
            return "a refused text changed the design";
        return "";
    }
    const std::string written = cli::write_design(first);
    Design second;
    if (std::string error = cli::read_design(written, file, second); !error.empty())
        return "the written design is refused: " + error + "\n" + written;
    if (std::string why = design_difference(first, second, false); !why.empty())
        return "written and read again, " + why + " changed\n" + written;
    // The compared records are equal by now, so a different text would come from something other
    // than their bytes.
    if (cli::write_design(second) != written)
        return "the design read again is written differently";
    return through_database(first, directory);
}

}  // namespace kvdfuzz

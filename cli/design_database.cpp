// cli/design_database.cpp - gathering a database's records into design
// objects, and storing a design's records.
#include "cli/design_database.h"

#include <array>
#include <cstring>
#include <map>
#include <span>

#include "store/db/db.h"

namespace cli {

using namespace store;

namespace {

// Large enough for every record of an object database; a shorter record
// reads as zeros past its end.
using Buffer = std::array<std::byte, sizeof(FieldRecord)>;

// One record as the index gave it. The key is copied out so that records can be compared and
// sorted to their objects before it is settled which record type the bytes hold.
struct Found {
    RecordKey key;
    Buffer bytes;
};

// Copies instead of casting, as a byte array need not be aligned for a record. Record must be
// trivially copyable and no larger than Buffer, since the copy takes sizeof record bytes out of
// it.
template <class Record>
Record record_of(const Found& found)
{
    Record record;
    std::memcpy(&record, found.bytes.data(), sizeof record);
    return record;
}

// The object map is keyed by the full padded name, blanks included, so insertion and lookup must
// both go through here to meet.
std::string owner_of(const RecordKey& key) { return std::string(key.owner, name_length); }

bool same_key(const RecordKey& a, const RecordKey& b)
{
    return a.type == b.type && std::memcmp(a.owner, b.owner, sizeof a.owner) == 0 &&
           a.sequence == b.sequence;
}

template <class Record>
std::span<const std::byte> bytes_of(const Record& record)
{
    return std::as_bytes(std::span(&record, 1));
}

}  // namespace

std::string shown_name(const RecordKey& key)
{
    // The search for the NUL stops at the size of the array, so an unterminated name stays within
    // it. A name of blanks alone comes out empty.
    std::string name(key.owner, strnlen(key.owner, sizeof key.owner));
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    return name;
}

const char* kind_name(int16_t type)
{
    switch (type) {
    case type_window: return "window";
    case type_form: return "form";
    case type_menu: return "menu";
    case type_string: return "string";
    case type_func_key: return "function key";
    case type_field: return "field";
    case type_menu_item: return "menu item";
    case type_form_window: return "form window";
    case type_menu_window: return "menu window";
    default: return "record";
    }
}

std::vector<std::string> read_design_records(int database, int index, Design& design)
{
    // The records are gathered first and walked twice, once for the objects and once for what
    // belongs to them, so a sub-record may come before its object in the index.
    std::vector<std::string> problems;
    std::vector<Found> records;
    Found found{};
    for (int16_t rc = db::rec_first(database, index, found.bytes); rc >= 0;
         rc = db::rec_next(database, index, found.bytes)) {
        std::memcpy(&found.key, found.bytes.data(), sizeof found.key);
        // Comparing with the last kept record alone relies on the index giving equal keys one
        // after another. Of three copies the first stays and the other two each add a line.
        if (!records.empty() && same_key(records.back().key, found.key)) {
            const uint32_t sequence = found.key.sequence;
            problems.push_back(std::string(kind_name(found.key.type)) + " " + std::to_string(sequence) +
                               " of " + shown_name(found.key) + " is stored twice; one copy is left out");
        } else {
            records.push_back(found);
        }
        // Without this a short record would keep the tail of a longer one read before it, and
        // record_of would copy that tail as if it were stored.
        found.bytes.fill(std::byte{0});
    }

    // The objects, by name: each name belongs to one window, form or menu.
    design.objects.clear();
    // Positions are kept instead of pointers, because design.objects moves its elements as it
    // grows.
    std::map<std::string, std::size_t> objects;
    for (const Found& r : records) {
        if (r.key.type != type_window && r.key.type != type_form && r.key.type != type_menu)
            continue;
        // The position stored is the one the object gets when it is pushed below. For a name
        // already taken emplace changes nothing, so the first object in index order keeps the
        // name.
        const auto [it, fresh] = objects.emplace(owner_of(r.key), design.objects.size());
        if (!fresh) {
            problems.push_back(std::string("the name ") + shown_name(r.key) + " is used by a " +
                               kind_name(design.objects[it->second].type) + " and a " +
                               kind_name(r.key.type) + "; the " + kind_name(r.key.type) +
                               " is left out");
            continue;
        }
        DesignObject o;
        o.type = r.key.type;
        if (o.type == type_window)
            o.window = record_of<WindowRecord>(r);
        else if (o.type == type_form)
            o.form = record_of<FormRecord>(r);
        else
            o.menu = record_of<MenuRecord>(r);
        design.objects.push_back(std::move(o));
    }
    // A window is its own window record and counts as complete at once. Forms and menus are marked
    // in the next pass, when their window record turns up.
    std::vector<bool> has_window(design.objects.size(), false);
    for (std::size_t i = 0; i < design.objects.size(); ++i)
        has_window[i] = design.objects[i].type == type_window;

    for (const Found& r : records) {
        const int16_t type = r.key.type;
        if (type == type_window || type == type_form || type == type_menu)
            continue;
        // A field whose form lost its name to a window finds that window here, does not fit it,
        // and is left out with a line of its own.
        const auto it = objects.find(owner_of(r.key));
        DesignObject* o = it == objects.end() ? nullptr : &design.objects[it->second];
        const uint32_t sequence = r.key.sequence;
        const std::string what = std::string(kind_name(type)) + " " + std::to_string(sequence) + " of " +
                                 shown_name(r.key);
        // The null test stands first because the later terms read the object's type. Strings and
        // function keys fit every kind of object.
        const bool fits = o && (type == type_string || type == type_func_key ||
                                (type == type_field && o->type == type_form) ||
                                (type == type_menu_item && o->type == type_menu) ||
                                (type == type_form_window && o->type == type_form) ||
                                (type == type_menu_window && o->type == type_menu));
        if (!fits) {
            const bool known = type == type_string || type == type_func_key || type == type_field ||
                               type == type_menu_item || type == type_form_window ||
                               type == type_menu_window;
            problems.push_back(known ? what + " belongs to no " +
                                           (type == type_field || type == type_form_window ? "form"
                                            : type == type_menu_item || type == type_menu_window
                                                ? "menu"
                                                : "window, form or menu") +
                                           " and is left out"
                                     : "a record of unknown type " + std::to_string(type) + " under " +
                                           shown_name(r.key) + " is left out");
            continue;
        }
        switch (type) {
        case type_string: o->strings.push_back(record_of<StringRecord>(r)); break;
        case type_func_key: o->keys.push_back(record_of<FuncKeyRecord>(r)); break;
        case type_field: o->fields.push_back(record_of<FieldRecord>(r)); break;
        case type_menu_item: o->items.push_back(record_of<MenuItemRecord>(r)); break;
        // Just the two window types of forms and menus reach this case, as the fits test has
        // turned away the rest.
        default:
            o->window = record_of<WindowRecord>(r);
            has_window[it->second] = true;
            break;
        }
    }

    // A form or menu without its window record cannot be written whole.
    for (std::size_t i = design.objects.size(); i-- > 0;) {
        // Walking from the back keeps the positions still to be visited in step with has_window,
        // since an erase shifts just the elements behind it. The object's sub-records go with it
        // and get no line each.
        if (has_window[i])
            continue;
        const DesignObject& o = design.objects[i];
        const RecordKey& key = o.type == type_form ? o.form.key : o.menu.key;
        problems.push_back(std::string("the ") + kind_name(o.type) + " " + shown_name(key) +
                           " has no window record; it is left out");
        design.objects.erase(design.objects.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return problems;
}

int add_design_records(int database, const Design& design)
{
    const auto add = [&](std::span<const std::byte> bytes) { return db::db_add(database, bytes); };
    for (const DesignObject& o : design.objects) {
        // Starts at 0 so that a plain window, which has no form or menu record, goes straight on
        // to its window record.
        int16_t rc = 0;
        if (o.type == type_form)
            rc = add(bytes_of(o.form));
        else if (o.type == type_menu)
            rc = add(bytes_of(o.menu));
        // Once rc is negative each later step is skipped, so the first error reaches the return
        // below unchanged.
        if (rc >= 0)
            rc = add(bytes_of(o.window));
        for (const StringRecord& s : o.strings)
            if (rc >= 0)
                rc = add(bytes_of(s));
        for (const FuncKeyRecord& k : o.keys)
            if (rc >= 0)
                rc = add(bytes_of(k));
        for (const FieldRecord& f : o.fields)
            if (rc >= 0)
                rc = add(bytes_of(f));
        for (const MenuItemRecord& i : o.items)
            if (rc >= 0)
                rc = add(bytes_of(i));
        if (rc < 0)
            return rc;
    }
    // Success is 0 whatever non-negative answer the last add gave.
    return 0;
}

}  // namespace cli

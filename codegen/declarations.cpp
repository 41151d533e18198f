// codegen/declarations.cpp - the declarations header: one walk of the
// object database in index order, counting rows as the header file does
// and gathering the names the rows and the sources call or point at.
#include "codegen/declarations.h"

#include <array>
#include <cstring>
#include <map>
#include <vector>

#include "codegen/code_text.h"
#include "dialogs/names.h"
#include "store/db/db.h"
#include "store/records.h"

namespace codegen {

namespace {

using store::FieldRecord;
using store::FormRecord;
using store::FuncKeyRecord;
using store::MenuItemRecord;
using store::MenuRecord;
using store::RecordKey;
using store::WindowRecord;

// What a name is to the C compiler, by the table member or kit call that
// takes it.
enum class Meaning {
    // Names of all these uses share one declaration, void name(void), so a function may serve as
    // both an open and a select function without conflict.
    function,           // KVFN: open, select, before, after and bound-key functions
    unload_function,    // KVUNLOAD: a form's unload function
    key_function,       // KVGETKEY: a form's own key reader
    validate_function,  // KVVALID: a field's check
    key_variable,       // int: the key that ended a form
    buffer,             // char[]: a field's text
};

// Index info() by Meaning to get one of these; the two texts never meet, as write() prints the
// first and name() builds error messages from the second.
struct MeaningInfo {
    const char* declaration;  // printf format of the declaration
    const char* role;         // for messages
};

// The rows stand in the order of the Meaning enumerators, because info() uses the enumerator's
// number as the index. A new meaning needs its row at the same position, and each declaration must
// hold exactly one %s, since write() passes the name as the only argument.
constexpr MeaningInfo meanings[] = {
    {"void %s(void);\n", "a function"},
    {"void %s(int result);\n", "an unload function"},
    {"int %s(void);\n", "a get-key function"},
    {"int %s(char *text);\n", "a validate function"},
    {"extern int %s;\n", "a key variable"},
    {"extern char %s[];\n", "a field buffer"},
};

const MeaningInfo& info(Meaning m) { return meanings[static_cast<int>(m)]; }

// The value kept for each gathered name. The place is only needed for messages: when a later
// record uses the name differently, both places can be told.
struct Use {
    Meaning meaning;
    std::string where;  // the first record that names it
};

using Buffer = std::array<std::byte, sizeof(FieldRecord)>;

// Copies the bytes out instead of casting the buffer, so alignment does not matter. Record must be
// trivially copyable and no larger than the buffer, because sizeof record bytes are read from its
// start. Texts are not terminated here, which is why they are read through field().
template <class Record>
Record record_from(const Buffer& buffer)
{
    Record record;
    std::memcpy(&record, buffer.data(), sizeof record);
    return record;
}

// Gathers everything first and prints afterwards: walk() fills the counts and names, and write()
// only reads them, so it belongs after a walk() that returned an empty text. The private helpers
// share one convention: an empty string means success, any other text is the error and is passed
// straight up.
class Collector {
public:
    Collector(int database, int index) : database_(database), index_(index) {}

    std::string walk();
    void write(std::FILE* out, std::string_view guard) const;

private:
    std::string window(const char (&owner)[33], int16_t type, std::string_view object);
    std::string form(const FormRecord& f);
    std::string menu(const MenuRecord& m);
    std::string name(std::string_view text, Meaning meaning, const std::string& where);

    // Each takes a Record and returns an error text; a text that is not empty stops the loop.
    template <class Record, class Each>
    std::string each_sub_record(int16_t type, const char (&owner)[33], Each each);

    int database_;
    int index_;
    // A name's position in its group is the row number that write() gives it, so names must be
    // added in index order.
    std::vector<std::string> defines_[3];  // windows, forms, menus
    // These become the array sizes in the extern declarations, so they have to grow by one for
    // each row that the header file writes.
    int windows_ = 0, strings_ = 0, keys_ = 0, forms_ = 0, fields_ = 0, menus_ = 0, items_ = 0;
    // Keyed by name, so a function used by many records is declared once, and the declarations
    // come out sorted by name whatever the order of the records.
    std::map<std::string, Use> names_;
};

// Registers one name. Blank fields and the literal text NULL count as no name and succeed.
// Example: a name first seen as a field's validate function and later as a form's load function is
// refused, because int f(char *text) and void f(void) cannot both be declared.
std::string Collector::name(std::string_view text, Meaning meaning, const std::string& where)
{
    const std::string n = trimmed(text);
    if (names::is_blank(n) || n == "NULL")
        return "";
    // Checked before the name is stored, so that write() can print the stored names into
    // declarations without any escaping.
    if (!is_c_name(n))
        return "'" + n + "' (" + std::string(info(meaning).role) + " of " + where + ") is no C name";
    // emplace leaves an entry that is already there untouched, so the place stays that of the
    // first record to use the name.
    const auto [it, fresh] = names_.emplace(n, Use{meaning, where});
    if (!fresh && it->second.meaning != meaning)
        return "'" + n + "' is " + info(it->second.meaning).role + " of " + it->second.where + " and " +
               info(meaning).role + " of " + where + "; C cannot declare it both ways";
    return "";
}

// Visits the sub-records of one owner and type. It moves the index position, so walk() has to
// return to its own record afterwards.
template <class Record, class Each>
std::string Collector::each_sub_record(int16_t type, const char (&owner)[33], Each each)
{
    // Sequence 0 makes the search start at the owner's first sub-record, whatever number that one
    // has.
    const db::ObjectKey first = db::make_object_key(type, field(owner), 0);
    Buffer buffer{};
    for (int16_t rc = db::rec_find_ge(database_, index_, db::key_bytes(first), buffer); rc >= 0;
         rc = db::rec_next(database_, index_, buffer)) {
        const auto key = record_from<RecordKey>(buffer);
        // The search only promises a key at or after the wanted one, so an owner without such
        // records lands on another key and ends here at once. The whole owner field is compared,
        // padding included.
        if (key.type != type || std::memcmp(key.owner, owner, sizeof key.owner) != 0)
            break;
        if (std::string error = each(record_from<Record>(buffer)); !error.empty())
            return error;
    }
    return "";
}

// Counts one window row with its strings and keys, and gathers its function names. For a plain
// window walk() has already taken the open function from the record it holds; for the window of a
// form or menu the record is looked up here.
std::string Collector::window(const char (&owner)[33], int16_t type, std::string_view object)
{
    // Counted before any lookup, so that a form or menu whose window record is absent still adds
    // one to the window table's size.
    ++windows_;
    const std::string where = std::string(object) + " " + trimmed(field(owner));
    if (type != store::type_window) {
        // The window of a form or menu: a missing one still takes its row.
        const db::ObjectKey key = db::make_object_key(type, field(owner), 0);
        Buffer buffer{};
        if (db::rec_find(database_, index_, db::key_bytes(key), buffer) >= 0) {
            const auto w = record_from<WindowRecord>(buffer);
            // The key of the record found is compared again before its open function is used, so a
            // record of another object adds no name.
            if (w.key.type == type && std::memcmp(w.key.owner, owner, sizeof w.key.owner) == 0)
                if (std::string error = name(field(w.open_fn), Meaning::function, where + "'s window");
                    !error.empty())
                    return error;
        }
    }
    // Strings name nothing in C and are only counted; the empty text returned tells the loop to go
    // on.
    if (std::string error = each_sub_record<store::StringRecord>(
            store::type_string, owner, [&](const store::StringRecord&) { ++strings_; return std::string(); });
        !error.empty())
        return error;
    return each_sub_record<FuncKeyRecord>(store::type_func_key, owner, [&](const FuncKeyRecord& k) {
        ++keys_;
        const uint32_t sequence = k.key.sequence;
        return name(field(k.function), Meaning::function,
                    "function key " + std::to_string(sequence) + " of " + where);
    });
}

// The form's own names are registered before those of its fields, so in a clash between the two
// the message names the form as the first user.
std::string Collector::form(const FormRecord& f)
{
    ++forms_;
    const std::string where = "form " + trimmed(field(f.key.owner));
    // The views point into the record f, which outlives the loop; name() keeps its own copy of the
    // text.
    for (const auto& [text, meaning] : {std::pair{field(f.get_key_fn), Meaning::key_function},
                                         std::pair{field(f.load_fn), Meaning::function},
                                         std::pair{field(f.unload_fn), Meaning::unload_function},
                                         std::pair{field(f.terminator), Meaning::key_variable}})
        if (std::string error = name(text, meaning, where); !error.empty())
            return error;
    if (std::string error = each_sub_record<FieldRecord>(store::type_field, f.key.owner, [&](const FieldRecord& d) {
            ++fields_;
            const uint32_t sequence = d.key.sequence;
            const std::string at = "field " + std::to_string(sequence) + " of " + where;
            for (const auto& [text, meaning] : {std::pair{field(d.validate_fn), Meaning::validate_function},
                                                 std::pair{field(d.before_fn), Meaning::function},
                                                 std::pair{field(d.after_fn), Meaning::function},
                                                 std::pair{field(d.buffer), Meaning::buffer}})
                if (std::string error = name(text, meaning, at); !error.empty())
                    return error;
            return std::string();
        });
        !error.empty())
        return error;
    // Comes last and adds the form's one window row, whether or not the form has fields.
    return window(f.key.owner, store::type_form_window, "form");
}

// Unlike forms, a menu record itself names no functions here; they come from its items and its
// window.
std::string Collector::menu(const MenuRecord& m)
{
    ++menus_;
    const std::string where = "menu " + trimmed(field(m.key.owner));
    if (std::string error = each_sub_record<MenuItemRecord>(store::type_menu_item, m.key.owner, [&](const MenuItemRecord& i) {
            ++items_;
            const uint32_t sequence = i.key.sequence;
            const std::string at = "item " + std::to_string(sequence) + " of " + where;
            for (const std::string_view text : {field(i.select_fn), field(i.before_fn), field(i.after_fn)})
                if (std::string error = name(text, Meaning::function, at); !error.empty())
                    return error;
            return std::string();
        });
        !error.empty())
        return error;
    return window(m.key.owner, store::type_menu_window, "menu");
}

// Stops at the first error, leaving counts and names partly filled, so the collector must not be
// written after that.
std::string Collector::walk()
{
    Buffer buffer{};
    for (int16_t rc = db::rec_first(database_, index_, buffer); rc >= 0;
         rc = db::rec_next(database_, index_, buffer)) {
        const auto key = record_from<RecordKey>(buffer);
        // Objects stand before all sub-records in the index, so the first sub-record type ends the
        // walk; sub-records are reached through their owners instead.
        if (key.type >= store::first_sub_record_type)
            break;
        std::string error;
        const std::string object_name = trimmed(field(key.owner));
        switch (key.type) {
        case store::type_window: {
            const auto w = record_from<WindowRecord>(buffer);
            // Each kind has its own group, because windows, forms and menus are numbered
            // separately, each from 0.
            defines_[0].push_back(object_name);
            error = name(field(w.open_fn), Meaning::function, "window " + object_name);
            if (error.empty())
                error = window(key.owner, store::type_window, "window");
            break;
        }
        case store::type_form:
            defines_[1].push_back(object_name);
            error = form(record_from<FormRecord>(buffer));
            break;
        case store::type_menu:
            defines_[2].push_back(object_name);
            error = menu(record_from<MenuRecord>(buffer));
            break;
        default:
            break;
        }
        if (!error.empty())
            return error;
        // Counting read other records: go back to this one.
        const db::ObjectKey own = db::make_object_key(key.type, field(key.owner), 0);
        if (db::rec_find(database_, index_, db::key_bytes(own), buffer) < 0)
            break;
    }
    return "";
}

// Prints in a fixed order: guard, includes, row numbers, tables, names. The includes precede the
// extern lines because those use the kit's types.
void Collector::write(std::FILE* out, std::string_view guard) const
{
    const std::string g(guard);
    std::fprintf(out,
                 "/* Declarations of a KORVANE project's UI tables and of the functions,\n"
                 "   variables and buffers they and the generated sources name.  Include\n"
                 "   it before the header file that defines the tables, and wherever a\n"
                 "   file of the program uses them.  Written by korvane header --declarations. */\n\n"
                 "#ifndef %s\n#define %s\n\n#include <korvane/kv_struc.h>\n#include <korvane/krvnkeys.def>\n\n",
                 g.c_str(), g.c_str());
    // Turns true at the first group that has names, so blank lines fall between groups and never
    // before the first.
    bool defines = false;
    for (const auto& group : defines_) {
        if (group.empty())
            continue;
        if (defines)
            std::fputs("\n", out);
        defines = true;
        // Numbering restarts for each group: the third form gets 2 even when five windows come
        // before it. The format pads a name to 15 columns and cuts it at 32 characters.
        int row = 0;
        for (const std::string& n : group)
            std::fprintf(out, "#define %-15.32s %3d\n", n.c_str(), row++);
    }
    if (defines)
        std::fputs("\n", out);
    const std::pair<const char*, int> tables[] = {
        {"WINDOW window", windows_}, {"WIN_STRING win_string", strings_}, {"FUNC_KEY func_key", keys_},
        {"FORM form", forms_},       {"FIELD field", fields_},          {"MENU menu", menus_},
        {"MENU_ITEM menu_item", items_}};
    bool any_table = false;
    // Tables without rows are left out, as the header file writes no table for them either.
    for (const auto& [table, rows] : tables)
        if (rows > 0) {
            std::fprintf(out, "extern %s[%d];\n", table, rows);
            any_table = true;
        }
    if (any_table)
        std::fputs("\n", out);
    for (const auto& [n, use] : names_)
        std::fprintf(out, info(use.meaning).declaration, n.c_str());
    if (!names_.empty())
        std::fputs("\n", out);
    std::fprintf(out, "#endif /* %s */\n", g.c_str());
}

}  // namespace

// Nothing reaches out until the whole walk has succeeded, so a refused project leaves the stream
// as it was.
std::string write_declarations(std::FILE* out, int database, int index, std::string_view guard)
{
    Collector collector(database, index);
    if (std::string error = collector.walk(); !error.empty())
        return error;
    collector.write(out, guard);
    return "";
}

// Compares with ASCII ranges instead of isalpha, so the locale cannot let other letters in. An
// empty name and 9lives fail the first test; a-b fails at the hyphen.
bool is_c_name(std::string_view name)
{
    if (name.empty() || (name[0] >= '0' && name[0] <= '9'))
        return false;
    for (const char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

// Works character by character: forms.h becomes FORMS_H and is complete, while my-forms becomes
// MY_FORMS and gains the ending. An empty name gives KV__H.
std::string guard_name(std::string_view name)
{
    std::string guard;
    for (const char c : name) {
        if ((c >= 'a' && c <= 'z'))
            guard += static_cast<char>(c - 'a' + 'A');
        else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            guard += c;
        else
            guard += '_';
    }
    // A macro name cannot start with a digit, so 3d.h goes from 3D_H to KV_3D_H. This comes before
    // the ending is checked, so that an empty name also has a start.
    if (guard.empty() || (guard[0] >= '0' && guard[0] <= '9'))
        guard.insert(0, "KV_");
    if (!guard.ends_with("_H"))
        guard += "_H";
    return guard;
}

}  // namespace codegen

// cli/design_file.cpp - the design file's blocks and properties: the
// property tables of every record, the writer, and the reader with its
// FILE:LINE errors.
//
// The writer never decides on its own what the reader will make of a line:
// for every block it builds the records the reader would build from the
// lines it writes (the same base records, the same value parser, the same
// derived keys and counts) and writes "bytes at" lines for whatever still
// differs from the stored records.
#include "cli/design_file.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <span>

#include "cli/design_database.h"
#include "cli/design_values.h"
#include "dialogs/names.h"
#include "kvkit.h"

namespace cli {

using namespace store;

namespace {

using design::Place;
using design::ValueKind;

// One "name = value" line of a block and the record field it holds.
struct Property {
    // Compared with the normalised name of a line, so it must be spelled the way
    // design::normalised gives it, or the reader would not match it.
    std::string_view name;
    ValueKind kind;
    // Counted from the start of the bytes handed over with the table, which for the defaults
    // blocks is a part of the project record.
    Place place;
};

// The field `member` of `Record`, for the property tables.
#define KV_PLACE(Record, member)                                     \
    Place{static_cast<std::uint16_t>(offsetof(Record, member)),      \
          static_cast<std::uint16_t>(sizeof(Record::member))}

// The row order is the order of the written lines. Form and menu blocks take these rows too, and
// the reader tries this table before theirs, so no name here may also stand in form_properties or
// menu_properties.
constexpr Property window_properties[] = {
    {"top", ValueKind::number, KV_PLACE(WindowRecord, top)},
    {"left", ValueKind::number, KV_PLACE(WindowRecord, left)},
    {"bottom", ValueKind::number, KV_PLACE(WindowRecord, bottom)},
    {"right", ValueKind::number, KV_PLACE(WindowRecord, right)},
    {"centring", ValueKind::centring, KV_PLACE(WindowRecord, centre)},
    {"border", ValueKind::border, KV_PLACE(WindowRecord, box_type)},
    {"border colour", ValueKind::colour, KV_PLACE(WindowRecord, border_attr)},
    {"colour", ValueKind::colour, KV_PLACE(WindowRecord, window_attr)},
    {"shadow", ValueKind::shadow, KV_PLACE(WindowRecord, shadow_attr)},
    {"title", ValueKind::text, KV_PLACE(WindowRecord, title)},
    {"title position", ValueKind::title_position, KV_PLACE(WindowRecord, title_pos)},
    {"title colour", ValueKind::colour, KV_PLACE(WindowRecord, title_attr)},
    {"open function", ValueKind::function_name, KV_PLACE(WindowRecord, open_fn)},
    {"fill", ValueKind::character, KV_PLACE(WindowRecord, fill_char)},
};

// These lines follow the window's lines in the same [form] block. A new row is enough for writer
// and reader alike, as both walk the table.
constexpr Property form_properties[] = {
    {"input colour", ValueKind::colour, KV_PLACE(FormRecord, input_attr)},
    {"disabled colour", ValueKind::colour, KV_PLACE(FormRecord, disable_attr)},
    {"entry mode", ValueKind::entry_mode, KV_PLACE(FormRecord, input_mode)},
    {"insert mode", ValueKind::yes_no, KV_PLACE(FormRecord, global_insert)},
    {"up/down between fields", ValueKind::yes_no, KV_PLACE(FormRecord, global_updown)},
    {"first tag", ValueKind::number, KV_PLACE(FormRecord, first_tag)},
    {"start field", ValueKind::number, KV_PLACE(FormRecord, first_field)},
    {"help", ValueKind::number, KV_PLACE(FormRecord, help)},
    {"key variable", ValueKind::variable_name, KV_PLACE(FormRecord, terminator)},
    {"separators", ValueKind::text, KV_PLACE(FormRecord, separators)},
    {"get key function", ValueKind::function_name, KV_PLACE(FormRecord, get_key_fn)},
    {"load function", ValueKind::function_name, KV_PLACE(FormRecord, load_fn)},
    {"unload function", ValueKind::function_name, KV_PLACE(FormRecord, unload_fn)},
    {"field order", ValueKind::field_order, KV_PLACE(FormRecord, flags)},
};

// Shares its block with window_properties, as the form table does. That is why the colours here
// carry longer names: a plain "colour" is already the window's.
constexpr Property menu_properties[] = {
    {"menu type", ValueKind::menu_type, KV_PLACE(MenuRecord, menu_type)},
    {"options", ValueKind::menu_options, KV_PLACE(MenuRecord, options)},
    {"bar colour", ValueKind::colour, KV_PLACE(MenuRecord, bar_attr)},
    {"select character colour", ValueKind::colour, KV_PLACE(MenuRecord, select_attr)},
    {"not selectable colour", ValueKind::colour, KV_PLACE(MenuRecord, dim_attr)},
    {"item colour", ValueKind::colour, KV_PLACE(MenuRecord, item_attr)},
    {"description colour", ValueKind::colour, KV_PLACE(MenuRecord, text_attr)},
    {"description row", ValueKind::number, KV_PLACE(MenuRecord, text_row)},
    {"description column", ValueKind::number, KV_PLACE(MenuRecord, text_col)},
    {"item gap", ValueKind::number, KV_PLACE(MenuRecord, item_gap)},
    {"item width", ValueKind::number, KV_PLACE(MenuRecord, item_width)},
    {"initial item", ValueKind::number, KV_PLACE(MenuRecord, initial_item)},
};

constexpr Property string_properties[] = {
    {"row", ValueKind::number, KV_PLACE(StringRecord, row)},
    {"column", ValueKind::number, KV_PLACE(StringRecord, col)},
    {"centred", ValueKind::yes_no, KV_PLACE(StringRecord, centred)},
    {"colour", ValueKind::colour, KV_PLACE(StringRecord, attr)},
    {"text", ValueKind::text, KV_PLACE(StringRecord, text)},
};

// A function key block starts from a zeroed record, so a line left out of a hand-written block
// leaves zeros in its field.
constexpr Property key_properties[] = {
    {"key", ValueKind::key, KV_PLACE(FuncKeyRecord, key_code)},
    {"pass key", ValueKind::key, KV_PLACE(FuncKeyRecord, pass_key)},
    {"function", ValueKind::function_name, KV_PLACE(FuncKeyRecord, function)},
};

constexpr Property field_properties[] = {
    {"name", ValueKind::name, KV_PLACE(FieldRecord, name)},
    {"buffer", ValueKind::buffer_name, KV_PLACE(FieldRecord, buffer)},
    {"row", ValueKind::number, KV_PLACE(FieldRecord, row)},
    {"column", ValueKind::number, KV_PLACE(FieldRecord, col)},
    {"picture", ValueKind::picture, KV_PLACE(FieldRecord, picture)},
    {"options", ValueKind::field_flags, KV_PLACE(FieldRecord, options)},
    {"help", ValueKind::number, KV_PLACE(FieldRecord, help)},
    {"low limit", ValueKind::number, KV_PLACE(FieldRecord, limit_low)},
    {"high limit", ValueKind::number, KV_PLACE(FieldRecord, limit_high)},
    {"hot key", ValueKind::key, KV_PLACE(FieldRecord, hot_key)},
    {"validate function", ValueKind::function_name, KV_PLACE(FieldRecord, validate_fn)},
    {"before function", ValueKind::function_name, KV_PLACE(FieldRecord, before_fn)},
    {"after function", ValueKind::function_name, KV_PLACE(FieldRecord, after_fn)},
    {"order", ValueKind::number, KV_PLACE(FieldRecord, order)},
};

constexpr Property item_properties[] = {
    {"row", ValueKind::number, KV_PLACE(MenuItemRecord, row)},
    {"column", ValueKind::number, KV_PLACE(MenuItemRecord, col)},
    {"text", ValueKind::text, KV_PLACE(MenuItemRecord, string)},
    {"select character", ValueKind::character, KV_PLACE(MenuItemRecord, select_char)},
    {"submenu", ValueKind::text, KV_PLACE(MenuItemRecord, submenu)},
    {"hot key", ValueKind::key, KV_PLACE(MenuItemRecord, hot_key)},
    {"help", ValueKind::number, KV_PLACE(MenuItemRecord, help)},
    {"description", ValueKind::text, KV_PLACE(MenuItemRecord, text_line)},
    {"options", ValueKind::item_flags, KV_PLACE(MenuItemRecord, options)},
    {"select function", ValueKind::function_name, KV_PLACE(MenuItemRecord, select_fn)},
    {"before function", ValueKind::function_name, KV_PLACE(MenuItemRecord, before_fn)},
    {"after function", ValueKind::function_name, KV_PLACE(MenuItemRecord, after_fn)},
};

// The project's directory is no part of a design: it differs on every
// machine and in every checkout, and import takes it from --into.  So it is
// never written, and a file that still has the line (older exports wrote
// it) is read with the line checked as a text and dropped.
constexpr Property project_properties[] = {
    {"name", ValueKind::name, KV_PLACE(ProjectRecord, name)},
    {"database", ValueKind::text, KV_PLACE(ProjectRecord, database)},
    {"desktop fill", ValueKind::character, KV_PLACE(ProjectRecord, desktop_fill)},
    {"desktop colour", ValueKind::colour, KV_PLACE(ProjectRecord, desktop_attr)},
};
// Kept apart from project_properties because the writer walks that table. The reader tries this
// one second and parses the value into a record it throws away.
constexpr Property dropped_project_properties[] = {
    {"directory", ValueKind::text, KV_PLACE(ProjectRecord, directory)},
};

// Offsets within one 32-byte window-defaults block.
constexpr Property defaults_properties[] = {
    {"centring", ValueKind::centring, KV_PLACE(WindowDefaults, centre)},
    {"border", ValueKind::border, KV_PLACE(WindowDefaults, box_type)},
    {"border colour", ValueKind::colour, KV_PLACE(WindowDefaults, border_attr)},
    {"colour", ValueKind::colour, KV_PLACE(WindowDefaults, window_attr)},
    {"shadow", ValueKind::shadow, KV_PLACE(WindowDefaults, shadow_attr)},
    {"title position", ValueKind::title_position, KV_PLACE(WindowDefaults, title_pos)},
    {"title colour", ValueKind::colour, KV_PLACE(WindowDefaults, title_attr)},
    {"fill", ValueKind::character, KV_PLACE(WindowDefaults, fill_char)},
};

// Unlike the table before it, this one holds offsets from the start of the whole project record,
// so it must be given all of the record's bytes. The same goes for menu_defaults_properties.
constexpr Property form_defaults_properties[] = {
    {"input colour", ValueKind::colour, KV_PLACE(ProjectRecord, form_input_attr)},
    {"disabled colour", ValueKind::colour, KV_PLACE(ProjectRecord, form_disable_attr)},
    {"entry mode", ValueKind::entry_mode, KV_PLACE(ProjectRecord, form_input_mode)},
    {"insert mode", ValueKind::yes_no, KV_PLACE(ProjectRecord, form_insert)},
    {"up/down between fields", ValueKind::yes_no, KV_PLACE(ProjectRecord, form_updown)},
    {"separators", ValueKind::text, KV_PLACE(ProjectRecord, form_separators)},
    {"get key function", ValueKind::function_name, KV_PLACE(ProjectRecord, form_get_key)},
    {"field options", ValueKind::field_flags, KV_PLACE(ProjectRecord, field_options)},
};

constexpr Property menu_defaults_properties[] = {
    {"menu type", ValueKind::menu_type, KV_PLACE(ProjectRecord, menu_type)},
    {"options", ValueKind::menu_options, KV_PLACE(ProjectRecord, menu_options)},
    {"bar colour", ValueKind::colour, KV_PLACE(ProjectRecord, menu_bar_attr)},
    {"select character colour", ValueKind::colour, KV_PLACE(ProjectRecord, menu_select_attr)},
    {"not selectable colour", ValueKind::colour, KV_PLACE(ProjectRecord, menu_dim_attr)},
    {"item colour", ValueKind::colour, KV_PLACE(ProjectRecord, menu_item_attr)},
    {"description colour", ValueKind::colour, KV_PLACE(ProjectRecord, menu_text_attr)},
    {"bar offset", ValueKind::number, KV_PLACE(ProjectRecord, menu_bar_offset)},
    {"bar width", ValueKind::number, KV_PLACE(ProjectRecord, menu_bar_width)},
    {"item options", ValueKind::item_flags, KV_PLACE(ProjectRecord, item_options)},
};

#undef KV_PLACE

using Table = std::span<const Property>;

// ---- blocks -------------------------------------------------------------------

enum class Block {
    // The state before the first header, in which a property line is refused. The order of the
    // enumerators matters: Reader::header tells project blocks, objects and sub-records apart by
    // comparing with window and menu.
    none,
    project,
    window_defaults,
    form_defaults,
    form_window_defaults,
    menu_defaults,
    menu_window_defaults,
    // From here to menu stand the blocks that start an object and take a name. What comes before
    // belongs to the project and must come first in a file.
    window,
    form,
    menu,
    // From here on stand the sub-records, which attach to the object started last and take an
    // optional number.
    string,
    key,
    field,
    item,
};

struct BlockInfo {
    Block block;
    std::string_view header;  // the words between the brackets
    std::string_view noun;    // for messages
};

// Each Block except none has its row. The headers are matched against normalised words and also
// written as they stand here, so one spelling serves both directions.
constexpr BlockInfo block_info[] = {
    {Block::project, "project", "[project]"},
    {Block::window_defaults, "window defaults", "[window defaults]"},
    {Block::form_defaults, "form defaults", "[form defaults]"},
    {Block::form_window_defaults, "form window defaults", "[form window defaults]"},
    {Block::menu_defaults, "menu defaults", "[menu defaults]"},
    {Block::menu_window_defaults, "menu window defaults", "[menu window defaults]"},
    {Block::window, "window", "a window"},
    {Block::form, "form", "a form"},
    {Block::menu, "menu", "a menu"},
    {Block::string, "string", "a string"},
    {Block::key, "key", "a function key"},
    {Block::field, "field", "a field"},
    {Block::item, "item", "a menu item"},
};

const BlockInfo& info_of(Block block)
{
    for (const BlockInfo& info : block_info)
        if (info.block == block)
            return info;
    // Reached just for Block::none, which has no row. property() refuses lines in that state
    // before it asks for a noun.
    return block_info[0];
}

// Where the project's window-defaults blocks lie in its record.
std::size_t defaults_offset(Block block)
{
    switch (block) {
    case Block::form_window_defaults: return offsetof(ProjectRecord, form_window);
    case Block::menu_window_defaults: return offsetof(ProjectRecord, menu_window);
    default: return offsetof(ProjectRecord, window_defaults);
    }
}

// A view of the record itself, not a copy: parsed values and patches written through it change the
// record in place.
template <class Record>
std::span<std::byte> bytes_of(Record& record)
{
    return std::as_writable_bytes(std::span(&record, 1));
}

template <class Record>
std::span<const std::byte> bytes_of(const Record& record)
{
    return std::as_bytes(std::span(&record, 1));
}

// The window record of a form or menu has a type of its own, so under one name it does not share a
// key with the window record of a plain window.
int16_t window_type_of(int16_t object_type)
{
    return object_type == type_form   ? type_form_window
           : object_type == type_menu ? type_menu_window
                                      : type_window;
}

// ---- what the reader starts from and derives ---------------------------------

// A new object as the designer makes it: the project's defaults for its
// kind, everything else zero; the window has no kit handle.
DesignObject base_object(int16_t type, const ProjectRecord& p)
{
    DesignObject o;
    o.type = type;
    WindowRecord& w = o.window;
    w.handle = -1;
    // Three sets of window defaults lie in the project record, and the object's kind picks one.
    // Reader and writer both come through here, so they start from the same choice.
    const WindowDefaults& d = type == type_form   ? p.form_window
                              : type == type_menu ? p.menu_window
                                                  : p.window_defaults;
    w.box_type = d.box_type;
    w.border_attr = d.border_attr;
    w.window_attr = d.window_attr;
    w.shadow_attr = d.shadow_attr;
    w.title_pos = d.title_pos;
    w.title_attr = d.title_attr;
    // Form and menu windows do not take over the fill character of their defaults. A "fill" line
    // in their own block still sets it.
    if (type == type_window)
        w.fill_char = d.fill_char;
    if (type == type_form) {
        FormRecord& f = o.form;
        f.input_attr = p.form_input_attr;
        f.disable_attr = p.form_disable_attr;
        f.input_mode = p.form_input_mode;
        f.global_insert = p.form_insert;
        f.global_updown = p.form_updown;
        // The length is that of the destination, so the project's array must be at least as long
        // as the form's.
        std::memcpy(f.separators, p.form_separators, sizeof f.separators);
        std::memcpy(f.get_key_fn, p.form_get_key, sizeof f.get_key_fn);
    }
    if (type == type_menu) {
        MenuRecord& m = o.menu;
        m.item_attr = p.menu_item_attr;
        m.bar_attr = p.menu_bar_attr;
        m.select_attr = p.menu_select_attr;
        m.dim_attr = p.menu_dim_attr;
        m.text_attr = p.menu_text_attr;
        m.menu_type = p.menu_type;
        m.options = p.menu_options;
    }
    return o;
}

// A string without a colour line gets the colour its window has when the string's block starts.
// The window's own lines stand before its [string] blocks, so they have been read by then.
StringRecord base_string(const WindowRecord& window)
{
    StringRecord s{};
    s.attr = window.window_attr;
    return s;
}

// The project's field options are the one default a field takes over. A block that gives an
// "options" line replaces them.
FieldRecord base_field(const ProjectRecord& p)
{
    FieldRecord f{};
    f.options = static_cast<uint32_t>(static_cast<int32_t>(p.field_options));
    return f;
}

MenuItemRecord base_item(const ProjectRecord& p)
{
    MenuItemRecord i{};
    i.options = p.item_options;
    return i;
}

// The "next ..." counters a block states; unstated ones are derived.
struct Counters {
    std::optional<uint32_t> strings, keys, subs;  // subs: fields or items
};

// One past the highest number in use, or 0 without records: the numbers 0, 1 and 4 give 5. The
// addition is in 32 bits, so 4294967295 becomes 0 and does not raise the result.
template <class Record>
uint32_t following_sequence(const std::vector<Record>& records)
{
    uint32_t next = 0;
    for (const Record& r : records)
        next = std::max(next, r.key.sequence + 1);
    return next;
}

// The name comes as an array of exactly 33 bytes, so a shorter buffer does not compile. The
// sequence is left alone, because sub-records already have theirs.
template <class Record>
void set_key(Record& record, int16_t type, const char (&name)[33])
{
    record.key.type = type;
    std::memcpy(record.key.owner, name, sizeof record.key.owner);
}

template <class Record>
void set_sub_keys(std::vector<Record>& records, int16_t type, const char (&name)[33])
{
    for (Record& r : records)
        set_key(r, type, name);
}

// Keys, counts and counters, from the object's name and sub-records.
void finish_object(DesignObject& o, const char (&name)[33], const Counters& stated)
{
    // The reader calls this after its blocks are numbered and before patches go in; the writer
    // calls it on its rebuilt object. Both need the same derived values, or the writer's patches
    // would not fit what the reader makes.
    WindowRecord& w = o.window;
    set_key(w, window_type_of(o.type), name);
    w.key.sequence = 0;
    // While reading, start_sub_record stops at 32767 blocks of a kind, so these counts fit in 16
    // bits.
    w.string_count = static_cast<int16_t>(o.strings.size());
    w.key_count = static_cast<int16_t>(o.keys.size());
    // A stated counter can raise the derived one but not lower it. With a highest number of 4, a
    // stated 9 gives 9 and a stated 3 gives 5. A stored counter below the derived value is
    // therefore kept by a patch.
    w.next_string = std::max(stated.strings.value_or(0), following_sequence(o.strings));
    w.next_key = std::max(stated.keys.value_or(0), following_sequence(o.keys));
    set_sub_keys(o.strings, type_string, name);
    set_sub_keys(o.keys, type_func_key, name);
    if (o.type == type_form) {
        FormRecord& f = o.form;
        set_key(f, type_form, name);
        f.key.sequence = 0;
        f.field_count = static_cast<int16_t>(o.fields.size());
        // Stated.subs means the field counter for a form and the item counter for a menu. One slot
        // is enough because no object has both.
        f.next_field = std::max(stated.subs.value_or(0), following_sequence(o.fields));
        set_sub_keys(o.fields, type_field, name);
    }
    if (o.type == type_menu) {
        MenuRecord& m = o.menu;
        set_key(m, type_menu, name);
        m.key.sequence = 0;
        m.item_count = static_cast<int16_t>(o.items.size());
        m.next_item = std::max(stated.subs.value_or(0), following_sequence(o.items));
        set_sub_keys(o.items, type_menu_item, name);
    }
}

// The name as keys hold it: blank padded to 32 characters, then NUL.
void padded_name(char (&out)[33], std::string_view name)
{
    set_padded(out, sizeof out, name, name_length);
}

// The object's own key carries its name (the form or menu record's key
// for those, the window record's for a window).
const RecordKey& object_key(const DesignObject& o)
{
    // Taken by reference from inside the object, so it is valid just as long as the object stays
    // where it is.
    return o.type == type_form ? o.form.key : o.type == type_menu ? o.menu.key : o.window.key;
}

// ---- writer -------------------------------------------------------------------

void write_properties(std::string& out, Table table, std::span<const std::byte> record)
{
    // Each row gets its line, even where the value equals the default, so the written block shows
    // the record in full.
    for (const Property& p : table) {
        out += p.name;
        out += " = ";
        out += design::format_value(p.kind, record, p.place);
        out += '\n';
    }
}

// What the reader makes of the lines write_properties writes.
void rebuild_properties(Table table, std::span<const std::byte> from, std::span<std::byte> to)
{
    // The value goes through text and back by the same parser the reader uses. The parser's answer
    // is not looked at: whatever did not survive the trip shows up as a difference when
    // write_patches compares the bytes.
    for (const Property& p : table)
        design::parse_value(p.kind, design::format_value(p.kind, from, p.place), to, p.place);
}

// "bytes at N = .." lines for every run of bytes in which the stored record
// differs from the rebuilt one, sixteen bytes a line at most.
void write_patches(std::string& out, std::string_view name, std::span<const std::byte> stored,
                   std::span<const std::byte> rebuilt)
{
    constexpr std::size_t per_line = 16;
    // Both spans must have the same length. If bytes 59 and 60 alone differ and hold 1e and ff,
    // the line ends in "59 = 1e ff". A run of 20 from byte 40 gives sixteen bytes at 40 and four
    // at 56.
    for (std::size_t i = 0; i < stored.size();) {
        if (stored[i] == rebuilt[i]) {
            ++i;
            continue;
        }
        out += name;
        out += ' ';
        out += std::to_string(i);
        out += " =";
        // Stopping at the line limit leaves i on a byte that still differs, so the outer loop
        // opens the next line right there.
        for (std::size_t n = 0; i < stored.size() && stored[i] != rebuilt[i] && n < per_line; ++i, ++n) {
            static constexpr char digits[] = "0123456789abcdef";
            const auto b = static_cast<unsigned>(stored[i]);
            out += ' ';
            out += digits[b >> 4];
            out += digits[b & 0x0F];
        }
        out += '\n';
    }
}

// A name written without quotes: a C-like word that does not read as the
// word of the defaults blocks (the reader takes header words in any case).
bool bare_name(std::string_view name)
{
    // A window called Defaults has to be written with quotes, since [window Defaults] would be
    // read as the project's block. A quoted word is not matched against the project's headers.
    if (name.empty() || design::normalised(name) == "defaults")
        return false;
    // The ranges are spelled out so that the answer does not depend on the locale and bytes beyond
    // ASCII are quoted, which tokens_of demands.
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// The name of a key without its blank padding, bare or quoted.
std::string header_name(const RecordKey& key)
{
    // The blanks are padding from the key and come back when the reader pads the name again.
    std::string_view name(key.owner, strnlen(key.owner, sizeof key.owner));
    while (!name.empty() && name.back() == ' ')
        name.remove_suffix(1);
    return bare_name(name) ? std::string(name) : design::quote(name);
}

void write_header(std::string& out, std::string_view words)
{
    // The blank line before the bracket parts the blocks for a human reader; Reader::read skips
    // empty lines.
    out += "\n[";
    out += words;
    out += "]\n";
}

// The stated counter: written only when derivation would not give it.
template <class Record>
std::optional<uint32_t> counter_to_state(uint32_t stored, const std::vector<Record>& records)
{
    // Numbers 0 to 4 with a stored counter of 5 need no line, while a stored 9 is stated. A stored
    // counter lower than the derived one is stated too, but finish_object overrides it and a patch
    // restores it.
    if (stored == following_sequence(records))
        return std::nullopt;
    return stored;
}

template <class Record>
void write_sub_records(std::string& out, std::string_view kind, Table table,
                       const std::vector<Record>& stored, const std::vector<Record>& rebuilt)
{
    // Stored and rebuilt run in step, one rebuilt record for each stored one in the same order.
    // The header carries the stored number, so no block written here depends on automatic
    // numbering.
    for (std::size_t i = 0; i < stored.size(); ++i) {
        write_header(out, std::string(kind) + " " + std::to_string(stored[i].key.sequence));
        write_properties(out, table, bytes_of(stored[i]));
        write_patches(out, "bytes at", bytes_of(stored[i]), bytes_of(rebuilt[i]));
    }
}

template <class Record, class Base>
std::vector<Record> rebuild_sub_records(Table table, const std::vector<Record>& stored, Base base)
{
    // Base is a callable that gives a fresh starting record. The sequence is copied over because
    // the header will state it; type and owner stay unset until finish_object fills them in.
    std::vector<Record> rebuilt;
    for (const Record& s : stored) {
        Record r = base();
        r.key.sequence = s.key.sequence;
        rebuild_properties(table, bytes_of(s), bytes_of(r));
        rebuilt.push_back(r);
    }
    return rebuilt;
}

// Builds a second object the way the reader will, from defaults, property lines, numbers and
// counters, and then writes the lines together with patches for the differences. A change to how
// the reader builds an object must be made here as well.
void write_object(std::string& out, const DesignObject& o, const ProjectRecord& project)
{
    const RecordKey& key = object_key(o);
    char name[33];
    // The name is padded afresh instead of being copied, because the reader will do the same with
    // the header's name. A key stored with other bytes after its name then differs and is kept by
    // a patch.
    padded_name(name, std::string_view(key.owner, strnlen(key.owner, name_length)));

    DesignObject rebuilt = base_object(o.type, project);
    // The window must be rebuilt before the strings, as base_string takes the window's colour and
    // the reader sees that colour by the time it meets a [string] block.
    rebuild_properties(window_properties, bytes_of(o.window), bytes_of(rebuilt.window));
    if (o.type == type_form)
        rebuild_properties(form_properties, bytes_of(o.form), bytes_of(rebuilt.form));
    if (o.type == type_menu)
        rebuild_properties(menu_properties, bytes_of(o.menu), bytes_of(rebuilt.menu));
    rebuilt.strings = rebuild_sub_records(string_properties, o.strings,
                                          [&] { return base_string(rebuilt.window); });
    rebuilt.keys = rebuild_sub_records(key_properties, o.keys, [] { return FuncKeyRecord{}; });
    rebuilt.fields = rebuild_sub_records(field_properties, o.fields, [&] { return base_field(project); });
    rebuilt.items = rebuild_sub_records(item_properties, o.items, [&] { return base_item(project); });

    // An empty optional means no "next ..." line is written. The same values go into finish_object
    // below, so the rebuilt counters match what the reader will derive.
    Counters stated;
    stated.strings = counter_to_state(o.window.next_string, o.strings);
    stated.keys = counter_to_state(o.window.next_key, o.keys);
    if (o.type == type_form)
        stated.subs = counter_to_state(o.form.next_field, o.fields);
    if (o.type == type_menu)
        stated.subs = counter_to_state(o.menu.next_item, o.items);
    // Has to run before any patch is written. Without it all keys, counts and counters would look
    // like differences.
    finish_object(rebuilt, name, stated);

    write_header(out, std::string(info_of(o.type == type_form   ? Block::form
                                          : o.type == type_menu ? Block::menu
                                                                : Block::window)
                                      .header) +
                          " " + header_name(key));
    write_properties(out, window_properties, bytes_of(o.window));
    if (o.type == type_form)
        write_properties(out, form_properties, bytes_of(o.form));
    if (o.type == type_menu)
        write_properties(out, menu_properties, bytes_of(o.menu));
    // Writes nothing for an empty optional, which lets the calls below cover each kind of object
    // without further tests.
    const auto counter_line = [&](std::string_view what, const std::optional<uint32_t>& value) {
        if (value)
            out += "next " + std::string(what) + " = " + std::to_string(*value) + "\n";
    };
    counter_line("string", stated.strings);
    counter_line("key", stated.keys);
    counter_line("field", o.type == type_form ? stated.subs : std::nullopt);
    counter_line("item", o.type == type_menu ? stated.subs : std::nullopt);
    if (o.type == type_window) {
        // A plain window has one record of its own, so "bytes at" means the window record here.
        write_patches(out, "bytes at", bytes_of(o.window), bytes_of(rebuilt.window));
    } else {
        // A form or menu block describes two records. The longer name marks the window's bytes and
        // leaves "bytes at" for the form or menu record, which is how property() tells them apart.
        write_patches(out, "window bytes at", bytes_of(o.window), bytes_of(rebuilt.window));
        if (o.type == type_form)
            write_patches(out, "bytes at", bytes_of(o.form), bytes_of(rebuilt.form));
        else
            write_patches(out, "bytes at", bytes_of(o.menu), bytes_of(rebuilt.menu));
    }
    // Sub-records follow the object's own lines because the reader attaches each one to the object
    // started last. Lists that are empty write nothing.
    write_sub_records(out, "string", string_properties, o.strings, rebuilt.strings);
    write_sub_records(out, "key", key_properties, o.keys, rebuilt.keys);
    write_sub_records(out, "field", field_properties, o.fields, rebuilt.fields);
    write_sub_records(out, "item", item_properties, o.items, rebuilt.items);
}

void write_project(std::string& out, const ProjectRecord& p)
{
    // The same starting record as the reader's project_. Fields that no property line covers are
    // compared with these defaults.
    ProjectRecord rebuilt = default_project_record();
    const auto whole = bytes_of(p);
    const auto into = bytes_of(rebuilt);
    // Rebuilds one part of the record in place. The offset and size must fit the table: the whole
    // record for tables built on ProjectRecord, one 32-byte part for defaults_properties.
    const auto block = [&](Table table, std::size_t offset, std::size_t size) {
        rebuild_properties(table, whole.subspan(offset, size), into.subspan(offset, size));
    };
    block(project_properties, 0, sizeof p);
    for (const Block b : {Block::window_defaults, Block::form_window_defaults, Block::menu_window_defaults})
        block(defaults_properties, defaults_offset(b), sizeof(WindowDefaults));
    block(form_defaults_properties, 0, sizeof p);
    block(menu_defaults_properties, 0, sizeof p);
    // Nor do "bytes at" lines carry the directory.
    std::memcpy(rebuilt.directory, p.directory, sizeof rebuilt.directory);

    write_header(out, "project");
    write_properties(out, project_properties, whole);
    // Covers the whole record, the defaults blocks written further down included. That works
    // because the reader holds project patches back until all lines are read, so later property
    // lines do not overwrite them.
    write_patches(out, "bytes at", whole, into);
    const auto defaults_block = [&](Block b) {
        write_header(out, info_of(b).header);
        write_properties(out, defaults_properties, whole.subspan(defaults_offset(b), sizeof(WindowDefaults)));
    };
    // The order of the blocks below is free for the reader, as long as they all stand before the
    // first object.
    defaults_block(Block::window_defaults);
    write_header(out, info_of(Block::form_defaults).header);
    write_properties(out, form_defaults_properties, whole);
    defaults_block(Block::form_window_defaults);
    write_header(out, info_of(Block::menu_defaults).header);
    write_properties(out, menu_defaults_properties, whole);
    defaults_block(Block::menu_window_defaults);
}

// ---- reader -------------------------------------------------------------------

// Bytes a "bytes at" line puts into a record once everything else is read.
enum class Target { project, window, owner, string, key, field, item };

struct Patch {
    // Says which record the offset counts in. For a form or menu, owner is its form or menu record
    // and window is the window record that goes with it.
    Target target;
    std::size_t sub;         // which string, key, field or item of the object
    std::size_t offset;
    // The decoded bytes themselves, not their hexadecimal digits. NUL bytes among them are
    // ordinary content.
    std::string bytes;
    // Kept because some faults show up long after the line was read, once the whole object has
    // been put together.
    int line;
};

// The sub-records of one kind in file order: strings, keys, fields or items.
enum SubKind { strings_kind, keys_kind, subs_kind };

// The block headers of one kind of sub-record in an object.
struct SubBlocks {
    std::vector<bool> numbered;  // in file order: whether the header gave its number
    std::vector<int> lines;      // in file order: the header's line
    std::set<uint32_t> given;    // the numbers the headers gave
};

struct PendingObject {
    DesignObject object;
    // Padded as keys hold it. Patches can change the key inside a record but not this copy, so
    // keys_agree compares against it.
    char name[33];
    int line;
    // What the "next ..." lines gave. It stays apart from the records until the blocks are
    // numbered, since automatic numbers start from it.
    Counters stated;
    // The blocks of each kind: strings, keys, and fields or items.
    SubBlocks blocks[3];
};

// A line cut into its parts, comments removed.
struct Line {
    int number;
    std::string_view text;  // trimmed, without a comment
};

// A view into the same text, nothing copied. Dropping the carriage return at the end lets files
// with CR LF line ends read like the others.
std::string_view trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// The line up to a '#' that is not inside quotes.
std::string_view without_comment(std::string_view text)
{
    // In title = "No. #1" # note the first '#' is inside quotes and stays, while the second one
    // ends the line.
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (quoted && text[i] == '\\') {
            // Steps over the escaped character, so that a \" inside a text does not count as its
            // closing quote. Outside quotes a backslash has no such effect.
            ++i;
        } else if (text[i] == '"') {
            quoted = !quoted;
        } else if (text[i] == '#' && !quoted) {
            return text.substr(0, i);
        }
    }
    return text;
}

// A header's words and quoted names.
struct Token {
    std::string text;
    // Keeps a quoted word apart from the same word written bare, so [window "defaults"] names a
    // window.
    bool quoted;
};

// A function, variable or buffer name that a property line gives, which
// must not be an object's name.
struct ProgramName {
    std::string name;  // right-trimmed
    int line;
    // Points at the name in a property table, which lives as long as the program, so the view may
    // outlast the line.
    std::string_view property;
    ValueKind kind;
};

// Reads a design in one pass over the lines, followed by finish and check_keys. The steps answer
// an empty string for success or a complete message, and the first message ends the reading. One
// Reader serves one text, since its members pile up state.
class Reader {
public:
    // Both arguments are kept as views and must outlive the Reader.
    Reader(std::string_view text, std::string_view file) : text_(text), file_(file) {}

    std::string read(Design& design);

private:
    std::string fail(int line, std::string_view what) const
    {
        return design::printable(std::string(file_) + ":" + std::to_string(line) + ": " + std::string(what));
    }
    std::string version_line(const Line& line) const;
    std::string header(const Line& line);
    std::string property(const Line& line);
    std::string tokens_of(const Line& line, std::string_view inside, std::vector<Token>& tokens) const;
    std::string start_object(const Line& line, Block block, const Token& name);
    std::string start_sub_record(const Line& line, Block block, const std::vector<Token>& tokens);
    std::string patch(const Line& line, std::string_view name, std::string_view value, Target target);
    std::string value_into(const Line& line, std::string_view name, std::string_view value,
                           Table table, std::span<std::byte> record, bool& found);
    std::string number_blocks(PendingObject& pending) const;
    std::string check_fields(const PendingObject& pending) const;
    std::string check_program_names() const;
    std::string check_patched_names(std::span<const std::byte> record, std::initializer_list<Table> tables,
                                    const Patch& p);
    std::string finish(Design& design);

    std::size_t target_size(Target target) const;
    std::string check_keys(const Design& design) const;

    std::string_view text_;
    std::string_view file_;
    // Filled by the project's lines without their patches, and the source of the defaults for each
    // object and sub-record while lines are read.
    ProjectRecord project_ = default_project_record();
    // The project blocks met so far, so that a second one of the same kind is refused.
    std::set<Block> project_blocks_;
    std::vector<PendingObject> objects_;
    std::map<std::string, std::size_t> names_;  // padded object names and their place in objects_
    std::vector<ProgramName> program_names_;     // in file order
    // Held back until finish, in file order, so that a patch wins over any property line wherever
    // the two stand.
    std::vector<Patch> project_patches_;
    // Grows together with objects_: the list at a position belongs to the object at that position.
    std::vector<std::vector<Patch>> object_patches_;  // one list per object
    Block block_ = Block::none;
    // Maps a normalised name to the line that gave it first. It is emptied at each header, so
    // different blocks may use the same names.
    std::map<std::string, int> seen_;      // properties of the current block
};

std::string Reader::version_line(const Line& line) const
{
    // A missing or unreadable number gets the same message as a missing first line. Just a
    // readable number that differs from the current format is reported as another format.
    const std::string words = design::normalised(line.text);
    const std::string_view prefix = "korvane design ";
    long long version = 0;
    if (!words.starts_with(prefix) || !design::parse_number(words.substr(prefix.size()), version))
        return fail(line.number, "a design file starts with the line \"korvane design " +
                                     std::to_string(design_format_version) + "\"");
    if (version != design_format_version)
        return fail(line.number, "this is design file format " + std::to_string(version) +
                                     "; this korvane reads format " +
                                     std::to_string(design_format_version));
    return "";
}

std::string Reader::tokens_of(const Line& line, std::string_view inside, std::vector<Token>& tokens) const
{
    // Splits at blanks, tabs and quotes, so a word directly followed by a quoted name still gives
    // two tokens.
    std::size_t pos = 0;
    while (pos < inside.size()) {
        if (inside[pos] == ' ' || inside[pos] == '\t') {
            ++pos;
        } else if (inside[pos] == '"') {
            std::string bytes;
            // unquote moves pos past the closing quote, which is what carries the loop forward in
            // this branch.
            if (std::string error = design::unquote(inside, pos, bytes); !error.empty())
                return fail(line.number, error);
            tokens.push_back({bytes, true});
        } else {
            // Without a further blank or quote find_first_of answers npos, and the word runs to
            // the end.
            const std::size_t end = std::min(inside.find_first_of(" \t\"", pos), inside.size());
            const std::string_view word = inside.substr(pos, end - pos);
            if (std::any_of(word.begin(), word.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
                return fail(line.number, "a name with characters beyond ASCII is written in double quotes");
            tokens.push_back({std::string(word), false});
            pos = end;
        }
    }
    return "";
}

std::string Reader::header(const Line& line)
{
    // read() calls this with text that starts with '['. A lone '[' fails here too, so the text
    // below has at least two characters and the length less two cannot wrap.
    if (line.text.back() != ']')
        return fail(line.number, "a block header ends with ']'");
    std::vector<Token> tokens;
    if (std::string error = tokens_of(line, line.text.substr(1, line.text.size() - 2), tokens);
        !error.empty())
        return error;
    // The project's blocks are named by words alone.
    std::string words;
    // One quoted token is enough to rule out the project's blocks, which leaves their names free
    // for objects.
    bool only_words = true;
    // The words are joined by single blanks, so extra spacing inside the brackets does not matter
    // when they are compared with the table.
    for (const Token& t : tokens) {
        only_words = only_words && !t.quoted;
        words += (words.empty() ? "" : " ") + design::normalised(t.text);
    }
    seen_.clear();
    for (const BlockInfo& info : block_info) {
        if (info.block >= Block::window || !only_words || words != info.header)
            continue;
        // An object copies the project's defaults at the moment its block starts. Defaults read
        // later would not reach it.
        if (!objects_.empty())
            return fail(line.number, "the project's blocks come before the first window, form or menu");
        if (!project_blocks_.insert(info.block).second)
            return fail(line.number, std::string(info.noun) + " is given twice");
        block_ = info.block;
        return "";
    }
    if (tokens.empty())
        return fail(line.number, "an empty block header");
    const std::string kind = design::normalised(tokens[0].text);
    for (const BlockInfo& info : block_info) {
        // Rows of project blocks are passed over here; they were tried above against the whole
        // header.
        if (info.block < Block::window || tokens[0].quoted || kind != info.header)
            continue;
        // [window Main Menu] has three tokens and is refused, while [window "Main Menu"] has two
        // and goes on.
        if (info.block <= Block::menu) {
            if (tokens.size() != 2)
                return fail(line.number, "[" + kind + " NAME] names one object; quote a name with blanks");
            return start_object(line, info.block, tokens[1]);
        }
        return start_sub_record(line, info.block, tokens);
    }
    return fail(line.number, "'[" + std::string(line.text.substr(1, line.text.size() - 2)) +
                                 "]' is no block (project, window, form, menu, string, key, field, item, "
                                 "or the project's defaults)");
}

std::string Reader::start_object(const Line& line, Block block, const Token& name)
{
    std::string_view text = name.text;
    if (text.size() > static_cast<std::size_t>(name_length))
        return fail(line.number, "the name is " + std::to_string(text.size()) + " characters; at most " +
                                     std::to_string(name_length) + " fit");
    // An empty name passes this test as well, because all_of holds for no characters. Control
    // characters count as blank.
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; }))
        return fail(line.number, "a window, form or menu needs a name");
    // A key's name ends at its first NUL: the rest could be neither told
    // apart nor written back.
    if (text.find('\0') != std::string_view::npos)
        return fail(line.number, "a name cannot hold a NUL byte");
    PendingObject pending;
    padded_name(pending.name, text);
    // Names are compared after padding, so "Main" and "Main " count as the same object.
    const std::string key(pending.name, name_length);
    if (const auto it = names_.find(key); it != names_.end())
        return fail(line.number, "the name " + std::string(text) + " is taken by the object at line " +
                                     std::to_string(objects_[it->second].line) +
                                     " (names are unique across windows, forms and menus)");
    // Trailing blanks are trimmed before the check, since they are padding and not part of the
    // #define.
    if (std::string problem = design::c_name_problem(names::right_trim(text)); !problem.empty())
        return fail(line.number, problem + "; an object's name is its #define in the header");
    // The position is taken before the push_back below, so it is the one the new object gets.
    names_[key] = objects_.size();
    const int16_t type = block == Block::form ? type_form : block == Block::menu ? type_menu : type_window;
    // No project block can follow an object, so the defaults in project_ are final by now, apart
    // from patches.
    pending.object = base_object(type, project_);
    pending.line = line.number;
    objects_.push_back(std::move(pending));
    object_patches_.emplace_back();
    block_ = block;
    return "";
}

std::string Reader::start_sub_record(const Line& line, Block block, const std::vector<Token>& tokens)
{
    const BlockInfo& info = info_of(block);
    if (objects_.empty())
        return fail(line.number, "[" + std::string(info.header) + "] belongs after its window, form or menu");
    // Sub-records belong to the latest object. The reference holds because this function adds
    // nothing to objects_.
    PendingObject& owner = objects_.back();
    DesignObject& o = owner.object;
    if ((block == Block::field && o.type != type_form) || (block == Block::item && o.type != type_menu))
        return fail(line.number, "only a " + std::string(block == Block::field ? "form" : "menu") +
                                     " has [" + std::string(info.header) + "] blocks; this one follows "
                                     "the object at line " + std::to_string(owner.line));
    if (tokens.size() > 2 || (tokens.size() == 2 && tokens[1].quoted))
        return fail(line.number, "[" + std::string(info.header) + " N] takes one number");

    // A block without a number gets one once the whole object is read
    // (number_sub_records); a numbered one must not repeat another's.
    const SubKind kind = block == Block::string ? strings_kind : block == Block::key ? keys_kind : subs_kind;
    SubBlocks& blocks = owner.blocks[kind];
    // The object's record counts them in 16 bits.
    if (blocks.lines.size() >= static_cast<std::size_t>(INT16_MAX))
        return fail(line.number, "an object holds at most " + std::to_string(INT16_MAX) + " " +
                                     std::string(info.header) + " blocks");
    // A block without a number keeps this 0 as a placeholder until number_blocks replaces it.
    // Blocks.numbered tells it apart from a stated 0.
    uint32_t sequence = 0;
    if (tokens.size() == 2) {
        long long n = 0;
        if (!design::parse_number(tokens[1].text, n) || n < 0 || n > 0xFFFFFFFFLL)
            return fail(line.number, "'" + tokens[1].text + "' is no sequence number (0 up)");
        sequence = static_cast<uint32_t>(n);
        // The numbers are compared by value, not as text. A clash with an automatic number cannot
        // arise here, as those are given out later and pass over the stated ones.
        if (blocks.given.contains(sequence))
            return fail(line.number, "[" + std::string(info.header) + " " + tokens[1].text +
                                         "] is given twice in the object at line " +
                                         std::to_string(owner.line));
        blocks.given.insert(sequence);
    }
    // One entry per block in both lists, in step with the record added below. Numbering and the
    // messages of check_fields rely on that, so the records must not be sorted before both have
    // run.
    blocks.numbered.push_back(tokens.size() == 2);
    blocks.lines.push_back(line.number);
    switch (block) {
    case Block::string:
        // The window's property lines have been read, but its patches have not been applied. The
        // writer derives its base strings at the same stage.
        o.strings.push_back(base_string(o.window));
        o.strings.back().key.sequence = sequence;
        break;
    case Block::key:
        o.keys.push_back(FuncKeyRecord{});
        o.keys.back().key.sequence = sequence;
        break;
    case Block::field:
        o.fields.push_back(base_field(project_));
        o.fields.back().key.sequence = sequence;
        break;
    default:
        o.items.push_back(base_item(project_));
        o.items.back().key.sequence = sequence;
        break;
    }
    block_ = block;
    return "";
}

std::size_t Reader::target_size(Target target) const
{
    // The limit a patch has to stay within. For owner the latest object decides between form and
    // menu; property() does not use owner in a plain window's block.
    switch (target) {
    case Target::project: return sizeof(ProjectRecord);
    case Target::window: return sizeof(WindowRecord);
    case Target::owner: return objects_.back().object.type == type_form ? sizeof(FormRecord) : sizeof(MenuRecord);
    case Target::string: return sizeof(StringRecord);
    case Target::key: return sizeof(FuncKeyRecord);
    case Target::field: return sizeof(FieldRecord);
    case Target::item: return sizeof(MenuItemRecord);
    }
    return 0;
}

std::span<std::byte> patched_bytes(DesignObject& o, const Patch& p)
{
    // Sub-records are found by their place in file order, so patches have to go in before
    // sort_by_sequence moves the records.
    switch (p.target) {
    case Target::window: return bytes_of(o.window);
    case Target::owner: return o.type == type_form ? bytes_of(o.form) : bytes_of(o.menu);
    case Target::string: return bytes_of(o.strings[p.sub]);
    case Target::key: return bytes_of(o.keys[p.sub]);
    case Target::field: return bytes_of(o.fields[p.sub]);
    case Target::item: return bytes_of(o.items[p.sub]);
    case Target::project: break;
    }
    return {};
}

std::string Reader::patch(const Line& line, std::string_view name, std::string_view value, Target target)
{
    long long offset = 0;
    // The offset is the last word of the name, for "bytes at 59" as well as for "window bytes at
    // 59".
    const std::size_t at = name.rfind(' ');
    if (!design::parse_number(name.substr(at + 1), offset) || offset < 0)
        return fail(line.number, "'" + std::string(name) + "': bytes at wants an offset (bytes at 59 = 00 00)");
    std::string bytes;
    for (std::size_t pos = 0; pos < value.size();) {
        if (value[pos] == ' ') {
            ++pos;
            continue;
        }
        long long b = 0;
        // A byte is exactly two characters followed by a blank or the end, so "1eff" and a single
        // "f" are both refused. The "0x" in front makes the number parser read the digits as
        // hexadecimal.
        if (pos + 2 > value.size() || (pos + 2 < value.size() && value[pos + 2] != ' ') ||
            !design::parse_number("0x" + std::string(value.substr(pos, 2)), b))
            return fail(line.number, "bytes are written as two hexadecimal digits each (00 1e ff)");
        bytes += static_cast<char>(b);
        pos += 2;
    }
    if (bytes.empty())
        return fail(line.number, "'" + std::string(name) + "' gives no bytes");
    const std::size_t size = target_size(target);
    // The end may equal the size: in a record of 64 bytes two bytes at 62 fit and three do not.
    // finish copies without a further test and depends on this one.
    if (static_cast<std::size_t>(offset) + bytes.size() > size)
        return fail(line.number, "the bytes reach past the record's " + std::to_string(size) + " bytes");
    Patch p{target, 0, static_cast<std::size_t>(offset), bytes, line.number};
    if (target == Target::project) {
        project_patches_.push_back(std::move(p));
        return "";
    }
    // A sub-record's bytes belong to the one whose block this is: the last.
    const DesignObject& o = objects_.back().object;
    const std::size_t count = target == Target::string ? o.strings.size()
                              : target == Target::key  ? o.keys.size()
                              : target == Target::field ? o.fields.size()
                              : target == Target::item  ? o.items.size()
                                                        : 1;
    // Window and owner count as 1 and so get place 0, which patched_bytes does not look at for
    // them.
    p.sub = count - 1;
    object_patches_.back().push_back(std::move(p));
    return "";
}

// The function, variable or buffer name that property p holds in record,
// without its padding; empty for a property of another kind or no name.
std::string_view program_name(std::span<const std::byte> record, const Property& p)
{
    if (p.kind != ValueKind::function_name && p.kind != ValueKind::variable_name && p.kind != ValueKind::buffer_name)
        return {};
    // A name may fill its field without a NUL, so the search stops at the field's size. The answer
    // is a view into the record and has to be copied if it is to outlast a change there.
    const char* at = reinterpret_cast<const char*>(record.data() + p.place.offset);
    return names::right_trim(std::string_view(at, strnlen(at, p.place.size)));
}

std::string Reader::value_into(const Line& line, std::string_view name, std::string_view value,
                               Table table, std::span<std::byte> record, bool& found)
{
    for (const Property& p : table) {
        if (name != p.name)
            continue;
        // Set before the value is parsed. A bad value of a known property then gives its own
        // error, and the caller does not go on to another table.
        found = true;
        if (std::string error = design::parse_value(p.kind, value, record, p.place); !error.empty())
            return fail(line.number, std::string(p.name) + ": " + error);
        // The name is noted here and compared with the object names after the whole file is read,
        // as the object it clashes with may still follow.
        if (const std::string_view name = program_name(record, p); !name.empty())
            program_names_.push_back({std::string(name), line.number, p.name, p.kind});
        return "";
    }
    // An unknown name is no error at this point: found stays false, and the caller tries its next
    // table or reports the line.
    return "";
}

std::string Reader::property(const Line& line)
{
    // The first '=' parts name and value, so a value may contain more of them.
    const std::size_t equals = line.text.find('=');
    if (equals == std::string_view::npos)
        return fail(line.number, "expected a [block] header or a \"name = value\" line");
    const std::string name = design::normalised(line.text.substr(0, equals));
    const std::string_view value = trim(line.text.substr(equals + 1));
    if (block_ == Block::none)
        return fail(line.number, "'" + name + "' comes before the first [block]");
    if (name.empty())
        return fail(line.number, "a line with a value but no name");
    if (value.empty())
        return fail(line.number, name + " has no value");
    // Patches at different offsets have different names and may stand side by side. The same
    // offset given twice is refused like any other repeated line.
    if (const auto [it, fresh] = seen_.emplace(name, line.number); !fresh)
        return fail(line.number, name + " is given twice in this block (first at line " +
                                     std::to_string(it->second) + ")");

    const bool is_patch = name.starts_with("bytes at ");
    const bool is_window_patch = name.starts_with("window bytes at ");
    bool found = false;
    std::string error;
    switch (block_) {
    case Block::project:
        if (is_patch)
            return patch(line, name, value, Target::project);
        error = value_into(line, name, value, project_properties, bytes_of(project_), found);
        // Not a project property by name, so the dropped "directory" line is tried before the line
        // is called unknown.
        if (!found) {
            ProjectRecord dropped{};
            error = value_into(line, name, value, dropped_project_properties, bytes_of(dropped), found);
        }
        break;
    case Block::window_defaults:
    case Block::form_window_defaults:
    case Block::menu_window_defaults:
        // The table's offsets count from the start of one defaults block, so just that part of the
        // project record is handed over.
        error = value_into(line, name, value, defaults_properties,
                           bytes_of(project_).subspan(defaults_offset(block_), sizeof(WindowDefaults)),
                           found);
        break;
    case Block::form_defaults:
        error = value_into(line, name, value, form_defaults_properties, bytes_of(project_), found);
        break;
    case Block::menu_defaults:
        error = value_into(line, name, value, menu_defaults_properties, bytes_of(project_), found);
        break;
    case Block::window:
    case Block::form:
    case Block::menu: {
        PendingObject& pending = objects_.back();
        DesignObject& o = pending.object;
        // A [window] block has no second record, so "window bytes at" is not taken there and ends
        // as an unknown property.
        if (is_window_patch && block_ != Block::window)
            return patch(line, name, value, Target::window);
        if (is_patch)
            return patch(line, name, value, block_ == Block::window ? Target::window : Target::owner);
        // A plain window has neither fields nor items. Its third name is empty and the loop passes
        // over it, so "next field" is an unknown property there.
        const std::pair<std::string_view, std::optional<uint32_t>*> counters[] = {
            {"next string", &pending.stated.strings},
            {"next key", &pending.stated.keys},
            {block_ == Block::form ? "next field" : block_ == Block::menu ? "next item" : "",
             &pending.stated.subs}};
        for (const auto& [counter, slot] : counters) {
            if (counter.empty() || name != counter)
                continue;
            long long n = 0;
            if (!design::parse_number(value, n) || n < 0 || n > 0xFFFFFFFFLL)
                return fail(line.number, name + ": '" + std::string(value) + "' is not a number from 0 up");
            *slot = static_cast<uint32_t>(n);
            return "";
        }
        // The window's table goes first and the object's own table is tried after it, which works
        // because the two share no names.
        error = value_into(line, name, value, window_properties, bytes_of(o.window), found);
        if (!found && block_ == Block::form)
            error = value_into(line, name, value, form_properties, bytes_of(o.form), found);
        if (!found && block_ == Block::menu)
            error = value_into(line, name, value, menu_properties, bytes_of(o.menu), found);
        break;
    }
    case Block::string:
    case Block::key:
    case Block::field:
    case Block::item: {
        // The record a sub-record block describes is the last of its list, as start_sub_record has
        // just added it and nothing is sorted yet.
        DesignObject& o = objects_.back().object;
        const Target target = block_ == Block::string ? Target::string
                              : block_ == Block::key  ? Target::key
                              : block_ == Block::field ? Target::field
                                                       : Target::item;
        if (is_patch)
            return patch(line, name, value, target);
        switch (block_) {
        case Block::string:
            error = value_into(line, name, value, string_properties, bytes_of(o.strings.back()), found);
            break;
        case Block::key:
            error = value_into(line, name, value, key_properties, bytes_of(o.keys.back()), found);
            break;
        case Block::field:
            error = value_into(line, name, value, field_properties, bytes_of(o.fields.back()), found);
            break;
        default:
            error = value_into(line, name, value, item_properties, bytes_of(o.items.back()), found);
            break;
        }
        break;
    }
    case Block::none:
        break;
    }
    if (!error.empty())
        return error;
    if (!found)
        return fail(line.number, "'" + name + "' is no property of " + std::string(info_of(block_).noun));
    return "";
}

// The numbers of the blocks that gave none, in file order: each takes the
// next after the counter and the records above it, as a sub-record made
// in the designer would, passing over every number that a numbered block
// of the object gives, wherever that block stands.  Answers the place of
// the first block that no number up to 4294967295 is left for, or
// records.size() when every block has its number.
template <class Record>
std::size_t number_sub_records(std::vector<Record>& records, const SubBlocks& blocks,
                               std::optional<uint32_t> stated)
{
    // Counted in 64 bits so that the step past 4294967295 gives 4294967296, which is seen as too
    // large, and does not wrap to 0. For the blocks 5, none, 6, none the two open ones get 7 and
    // 8.
    uint64_t next = stated.value_or(0);
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (!blocks.numbered[i]) {
            while (next <= UINT32_MAX && blocks.given.contains(static_cast<uint32_t>(next)))
                ++next;
            if (next > UINT32_MAX)
                return i;
            records[i].key.sequence = static_cast<uint32_t>(next);
        }
        // Runs for numbered blocks as well, so an open block lands above each one before it. The
        // maximum keeps a low stated number from pulling the counter back.
        next = std::max(next, uint64_t{records[i].key.sequence} + 1);
    }
    return records.size();
}

template <class Record>
void sort_by_sequence(std::vector<Record>& records)
{
    // Equal numbers can come just from patches that reach into keys. They keep their file order
    // and end up side by side, where keys_agree finds them.
    std::stable_sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
        const uint32_t first = a.key.sequence, second = b.key.sequence;
        return first < second;
    });
}

// Numbers for the object's blocks that gave none (number_sub_records).
std::string Reader::number_blocks(PendingObject& pending) const
{
    DesignObject& o = pending.object;
    // One lambda serves all four record types. It turns the place of the first block left without
    // a number into a message at that block's header line.
    const auto number = [&](auto& records, SubKind kind, std::optional<uint32_t> stated,
                            std::string_view header) -> std::string {
        const SubBlocks& blocks = pending.blocks[kind];
        const std::size_t failed = number_sub_records(records, blocks, stated);
        if (failed == records.size())
            return "";
        return fail(blocks.lines[failed], "no number up to " + std::to_string(UINT32_MAX) +
                                              " is left for this block after the ones above it: give it "
                                              "its number, [" + std::string(header) + " N]");
    };
    std::string error = number(o.strings, strings_kind, pending.stated.strings, "string");
    if (error.empty())
        error = number(o.keys, keys_kind, pending.stated.keys, "key");
    if (error.empty())
        error = o.type == type_form ? number(o.fields, subs_kind, pending.stated.subs, "field")
                                    : number(o.items, subs_kind, pending.stated.subs, "item");
    return error;
}

// What no field can go without: the kit refuses a field with no input
// position, and the generated code names its buffer in C.  A field block
// that gives a wrong buffer or picture fails on that line; this catches
// the blocks that give none.
std::string Reader::check_fields(const PendingObject& pending) const
{
    const std::vector<FieldRecord>& fields = pending.object.fields;
    // The fields must still be in file order, because the header lines are looked up by the same
    // index. Patches are in by now, so a buffer or picture given by bytes counts as given.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const FieldRecord& f = fields[i];
        if (names::is_blank(std::string_view(f.buffer, strnlen(f.buffer, sizeof f.buffer))))
            return fail(pending.blocks[subs_kind].lines[i],
                        "the field has no buffer; a field needs one, a C name (buffer = \"name\")");
        // The array may be full without a NUL, and PicWidth takes a C string, so the picture is
        // copied into a terminated one first.
        const std::string picture(f.picture, strnlen(f.picture, sizeof f.picture));
        if (PicWidth(picture.c_str()) <= 0)
            return fail(pending.blocks[subs_kind].lines[i],
                        "the field has no picture with an input position; a field needs one (picture = \"XXXX\")");
    }
    return "";
}

// A function, variable or buffer named as one of the objects: the
// object's #define in the header would take its place in the generated
// code.  Objects may follow the lines that name them, so this waits for
// the whole file.
std::string Reader::check_program_names() const
{
    for (const ProgramName& n : program_names_) {
        // A longer name cannot equal an object's name, which has at most name_length characters.
        // Skipping it also keeps padded_name to names that fit.
        if (n.name.size() > static_cast<std::size_t>(name_length))
            continue;
        char padded[33];
        padded_name(padded, n.name);
        // The map is keyed by padded names, so the name has to be padded the same way to be found.
        const auto it = names_.find(std::string(padded, name_length));
        if (it == names_.end())
            continue;
        const PendingObject& owner = objects_[it->second];
        const std::string_view kind = kind_name(owner.object.type);
        const std::string_view what = n.kind == ValueKind::buffer_name     ? "buffer"
                                      : n.kind == ValueKind::variable_name ? "variable"
                                                                           : "function";
        return fail(n.line, std::string(n.property) + ": '" + n.name + "' is the name of the " +
                                std::string(kind) + " at line " + std::to_string(owner.line) +
                                ", whose #define in the header would take the " + std::string(what) +
                                "'s place in the generated code");
    }
    return "";
}

// The properties of the record that a "bytes at" line reaches into.
Table properties_of(Target target, int16_t type)
{
    // The tables match the records that patched_bytes gives for the same target. The project is
    // checked in finish with tables named there.
    switch (target) {
    case Target::window: return window_properties;
    case Target::owner: return type == type_form ? Table(form_properties) : Table(menu_properties);
    case Target::string: return string_properties;
    case Target::key: return key_properties;
    case Target::field: return field_properties;
    case Target::item: return item_properties;
    case Target::project: break;
    }
    return {};
}

// A function, variable or buffer name that the bytes of `p` reach into is
// checked as its property line is: the bytes may not leave a name that the
// generated code cannot carry (the clash with an object's name is checked
// with the names the lines give).
std::string Reader::check_patched_names(std::span<const std::byte> record, std::initializer_list<Table> tables,
                                        const Patch& p)
{
    for (const Table table : tables) {
        for (const Property& q : table) {
            // Skips fields the patch does not touch. For a field of 10 bytes at 40, a patch at 50
            // starts behind it and two bytes at 38 end before it, while two bytes at 48 overlap
            // it.
            if (p.offset >= std::size_t{q.place.offset} + q.place.size || p.offset + p.bytes.size() <= q.place.offset)
                continue;
            const std::string_view name = program_name(record, q);
            if (name.empty())
                continue;
            if (std::string problem = design::c_name_problem(name); !problem.empty())
                return fail(p.line, std::string(q.name) + ", as these bytes leave it: " + problem);
            // Joins the names from property lines, so this has to run before check_program_names.
            // The line noted is that of the patch.
            program_names_.push_back({std::string(name), p.line, q.name, q.kind});
        }
    }
    return "";
}

std::string Reader::finish(Design& design)
{
    // A copy, so that project_ itself stays as the lines gave it.
    ProjectRecord project = project_;
    // Applied in file order. Where two patches overlap, the later line has the last word.
    for (const Patch& p : project_patches_) {
        std::memcpy(bytes_of(project).data() + p.offset, p.bytes.data(), p.bytes.size());
        if (std::string error = check_patched_names(bytes_of(project), {project_properties, form_defaults_properties}, p);
            !error.empty())
            return error;
    }
    // Whatever an older file said of the directory, the design has none.
    std::memcpy(project.directory, default_project_record().directory, sizeof project.directory);
    std::vector<DesignObject> objects;
    for (std::size_t n = 0; n < objects_.size(); ++n) {
        PendingObject& pending = objects_[n];
        DesignObject& o = pending.object;
        // The steps for an object build on each other: numbers first, then the keys and counters
        // derived from them, then patches on top, then the field check, and sorting last because
        // the steps before it use file order.
        if (std::string error = number_blocks(pending); !error.empty())
            return error;
        finish_object(o, pending.name, pending.stated);
        // Patches come after finish_object so that they can replace derived counts and counters,
        // which is how the writer keeps stored values that derivation would not give.
        for (const Patch& p : object_patches_[n]) {
            const std::span<std::byte> record = patched_bytes(o, p);
            std::memcpy(record.data() + p.offset, p.bytes.data(), p.bytes.size());
            if (std::string error = check_patched_names(record, {properties_of(p.target, o.type)}, p); !error.empty())
                return error;
        }
        if (std::string error = check_fields(pending); !error.empty())
            return error;
        // Sub-records are held in ascending sequence number, whatever
        // order the file gave them in.
        sort_by_sequence(o.strings);
        // check_keys relies on this order as well, since it compares each number with just the one
        // before it.
        sort_by_sequence(o.keys);
        sort_by_sequence(o.fields);
        sort_by_sequence(o.items);
        // The object moves out, while its name and line stay behind in objects_ at the same
        // position for check_keys.
        objects.push_back(std::move(o));
    }
    // Waits until the loop has ended, because patches of any object may have added names.
    if (std::string error = check_program_names(); !error.empty())
        return error;
    design.project = project;
    design.objects = std::move(objects);
    return "";
}

// Whether every record of the object carries the object's key: its own
// kind and the name its block header gives (checked as a C name and
// unique), sub-records of their own type under that name, each number
// once.  Only "bytes at" lines that reach into keys can break this.
bool keys_agree(const DesignObject& o, const char (&name)[33])
{
    // For a plain window this is the window record's key. For a form or menu it is the form or
    // menu record's, and the window record is tested on its own below.
    const RecordKey& own = object_key(o);
    const auto same_owner = [&](const RecordKey& k) {
        // All bytes of the stored name take part, padding and terminator too, so a patch that
        // changes just a padding blank is noticed.
        return std::memcmp(k.owner, name, sizeof k.owner) == 0;
    };
    if (own.type != o.type || !same_owner(own))
        return false;
    if (o.type != type_window && (o.window.key.type != window_type_of(o.type) || !same_owner(o.window.key)))
        return false;
    const auto subs_agree = [&](const auto& records, int16_t type) {
        // Looking at the neighbour is enough to find a repeated number, because finish has sorted
        // the records by number.
        for (std::size_t i = 0; i < records.size(); ++i)
            if (records[i].key.type != type || !same_owner(records[i].key) ||
                (i > 0 && records[i].key.sequence == records[i - 1].key.sequence))
                return false;
        return true;
    };
    return subs_agree(o.strings, type_string) && subs_agree(o.keys, type_func_key) &&
           subs_agree(o.fields, type_field) && subs_agree(o.items, type_menu_item);
}

// The finished design (sub-records in sequence order) as the database
// would hold it: every object's records under its key.
std::string Reader::check_keys(const Design& design) const
{
    // finish pushes one object for each entry of objects_ in the same order, so one index serves
    // both lists.
    for (std::size_t n = 0; n < design.objects.size(); ++n) {
        if (keys_agree(design.objects[n], objects_[n].name))
            continue;
        // The header's line is the fallback. The key lies at the start of a record, so a patch
        // with an offset below its size reaches into it, and the last such line is the one named.
        int line = objects_[n].line;
        for (const Patch& p : object_patches_[n])
            if (p.offset < sizeof(RecordKey))
                line = p.line;
        return fail(line, "these bytes change a record's key (its kind, name or number) away from its "
                          "block's; every record of an object carries the object's name");
    }
    return "";
}

std::string Reader::read(Design& design)
{
    std::string_view rest = text_;
    // A byte order mark at the start is dropped, as it would otherwise keep the first line from
    // matching.
    if (rest.starts_with("\xEF\xBB\xBF"))
        rest.remove_prefix(3);
    bool first = true;
    // The test of first gives an empty file one round, so that it is refused for its missing first
    // line and not read as an empty design.
    for (int number = 1; !rest.empty() || first; ++number) {
        // The last line may lack its newline; the minimum then takes the rest of the text.
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        const Line line{number, trim(without_comment(rest.substr(0, end)))};
        const std::string_view raw = trim(rest.substr(0, end));
        rest = end < rest.size() ? rest.substr(end + 1) : std::string_view();
        std::string error;
        if (first) {
            first = false;
            // The first line is passed with any comment still in it, and it is checked before
            // empty lines are skipped. A file that opens with a comment or a blank line is
            // therefore refused.
            error = version_line({number, raw});
        } else if (line.text.empty()) {
            continue;
        } else if (line.text.front() == '[') {
            error = header(line);
        } else {
            error = property(line);
        }
        if (!error.empty())
            return error;
    }
    // The result is gathered in a separate design, so after an error the caller's design is as it
    // was.
    Design read;
    if (std::string error = finish(read); !error.empty())
        return error;
    // Has to follow finish, as it needs the patched and sorted records.
    if (std::string error = check_keys(read); !error.empty())
        return error;
    design = std::move(read);
    return "";
}

}  // namespace

std::string write_design(const Design& design)
{
    // The reader checks this line before anything else, so nothing may be written ahead of it.
    std::string out = "korvane design " + std::to_string(design_format_version) + "\n";
    out += "# A KORVANE project: one [block] per object, one \"name = value\" line per\n"
           "# property.  KORVANE's docs/design-file.md describes every block and value.\n";
    // The project goes first because the reader refuses its blocks after an object, and because
    // the objects' defaults come from it.
    write_project(out, design.project);
    for (const DesignObject& o : design.objects)
        write_object(out, o, design.project);
    return out;
}

std::string read_design(std::string_view text, std::string_view file_name, Design& design)
{
    // The Reader lives just for this call, so the views it keeps do not outlast the arguments.
    return Reader(text, file_name).read(design);
}

}  // namespace cli

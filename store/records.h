// store/records.h - the byte layouts of everything a project stores: the
// 384-byte project record with its three 32-byte window-defaults blocks, the
// 39-byte record key that every object-database record starts with, the seven
// object records (window, string, function key, form, field, menu, menu
// item), and the in-memory window, form and menu objects that join them.
//
// Every record is byte-packed and little-endian, exactly as it lies in the
// list file or the object database; an in-memory record is the same image in
// its own zero-filled block.  Text fields are fixed arrays holding a
// NUL-terminated text; object names are 32 characters padded with blanks.
// Loading, saving and the database calls live elsewhere (store/ persistence,
// store/db/).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "runtime/object_list.h"

namespace store {

static_assert(std::endian::native == std::endian::little,
              "stored records are little-endian images of these structs");

inline constexpr int name_length = 32;  // object names, blank padded

// Record types of the object database; below 50 are the object records.
enum RecordType : int16_t {
    type_window = 0,         // a stand-alone window
    type_form = 1,
    type_menu = 2,
    type_string = 50,        // a text placed in a window
    type_func_key = 60,
    type_field = 70,
    type_menu_item = 80,
    type_form_window = 1000, // the window of a form
    type_menu_window = 2000, // the window of a menu
};
inline constexpr int16_t first_sub_record_type = 50;

// Changed flags of a window object (also carrying those of its form or menu).
enum ChangedFlag : uint16_t {
    changed_window = 0x0001,
    changed_strings = 0x0002,
    changed_func_keys = 0x0004,
    changed_fields = 0x0008,
    changed_items = 0x0010,
    changed_form = 0x0040,
    changed_menu = 0x0080,
    changed_never_stored = 0x8000,
};

#pragma pack(push, 1)

/*
 * Window defaults (32 bytes), three copies in the project record:
 *   0 centring  2 box type  4 border attr  6 window attr  8 shadow attr (-1)
 *  10 unused   12 title position (1..3)  14 title attr  16 fill char
 *  17..31 unused (the built-in block has a blank at 17)
 */
struct WindowDefaults {
    int16_t centre;          // 0 none, 1 CNT_HOR, 2 CNT_VER, 3 CNT_CNT
    int16_t box_type;        // 0..5, BOX_SNG .. BOX_SPA
    int16_t border_attr;
    int16_t window_attr;
    int16_t shadow_attr;     // -1: no shadow
    int16_t unused_10;
    int16_t title_pos;       // 1 left, 2 centred, 3 right
    int16_t title_attr;
    char fill_char;
    char unused_17[15];
};
static_assert(sizeof(WindowDefaults) == 32);

/*
 * Project record (384 bytes), one per entry of PROJECTS.LST:
 *   0 name[41]  41 directory[66]  107 database name[9]  116 desktop fill
 * 118 desktop attr  120 stand-alone window defaults  152 form window defaults
 * 184 form input attr  186 form disable attr  188 form input mode
 * 190 global insert  191 global up/down  192 word separators[33]
 * 225 get-key function[33]  258 field option bits  260 unused[20]
 * 280 menu window defaults  312 bar attr  314 select-char attr
 * 316 non-selectable attr  318 item attr  320 item-text attr  322 bar offset
 * 324 bar width  326 menu type  328 menu option bits  330 item option bits
 * 332 unused[52]
 */
struct ProjectRecord {
    char name[41];               // 40 characters padded with blanks, NUL
    char directory[66];          // directory of the object database
    char database[9];            // database file name without extension
    int16_t desktop_fill;
    int16_t desktop_attr;
    WindowDefaults window_defaults;  // stand-alone windows
    WindowDefaults form_window;      // windows of forms
    int16_t form_input_attr;
    int16_t form_disable_attr;
    int16_t form_input_mode;     // FLD_INI, FLD_CHG, FLD_CND
    uint8_t form_insert;         // 0/1
    uint8_t form_updown;         // 0/1
    char form_separators[33];
    char form_get_key[33];       // get-key function name
    int16_t field_options;       // option bits of new fields
    char unused_260[20];
    WindowDefaults menu_window;      // windows of menus
    int16_t menu_bar_attr;
    int16_t menu_select_attr;
    int16_t menu_dim_attr;       // non-selectable items
    int16_t menu_item_attr;
    int16_t menu_text_attr;      // item-text line
    int16_t menu_bar_offset;
    int16_t menu_bar_width;
    int16_t menu_type;           // 0..3 as in the menu record
    int16_t menu_options;        // 0x08, 0x10, 0x20, 0x40
    int16_t item_options;        // option bits of new items (the close bit)
    char unused_332[52];
};
static_assert(sizeof(ProjectRecord) == 384);

// Record key (39 bytes); the database's one index orders by it ("isL").
struct RecordKey {
    int16_t type;            // RecordType
    char owner[33];          // 32 characters padded with blanks, NUL
    uint32_t sequence;       // 0 for the object itself, else the sub-record's
};
static_assert(sizeof(RecordKey) == 39);

/*
 * Window record (types 0, 1000, 2000; 256 bytes):
 *   0 key  39 handle  41 centring  43 top  45 left  47 bottom  49 right
 *  51 box type (0x80 exploding)  53 border attr  55 window attr  57 shadow
 *  59 unused  61 function-key count  63 unused  65 string count  67 unused
 *  69 title position  71 title attr  73 title[61]  134 open function[33]
 * 167 fill char  168 next string sequence  172 next key sequence
 * 176 unused[80]
 */
struct WindowRecord {
    RecordKey key;
    int16_t handle;          // kit handle while shown; meaningless when stored
    int16_t centre;
    int16_t top, left, bottom, right;
    int16_t box_type;
    int16_t border_attr;
    int16_t window_attr;
    int16_t shadow_attr;     // -1: no shadow
    int16_t unused_59;
    int16_t key_count;
    int16_t unused_63;
    int16_t string_count;
    int16_t unused_67;
    int16_t title_pos;       // 1 left, 2 centred, 3 right
    int16_t title_attr;
    char title[61];
    char open_fn[33];        // blank: none
    char fill_char;
    uint32_t next_string;    // next string sequence number
    uint32_t next_key;       // next function-key sequence number
    char unused_176[80];
};
static_assert(sizeof(WindowRecord) == 256);

// String record (type 50; 256 bytes): a text placed in a window.
struct StringRecord {
    RecordKey key;           // owner: the window's name
    int16_t centred;         // non-zero: centred on its row, column ignored
    int16_t row, col;        // relative to the window's interior
    int16_t attr;
    char text[209];
};
static_assert(sizeof(StringRecord) == 256);

// Function-key record (type 60; 128 bytes).
struct FuncKeyRecord {
    RecordKey key;
    int16_t key_code;
    int16_t pass_key;        // third argument of KbndSet
    char function[33];
    char unused_76[52];
};
static_assert(sizeof(FuncKeyRecord) == 128);

/*
 * Form record (type 1; 256 bytes):
 *   0 key  39 input attr  41 disable attr  43 input mode  45 global insert
 *  46 global up/down  47 first tag id  49 field count  51 first field
 *  53 help  55 terminator variable[33]  88 word separators[33]
 * 121 get-key function[33]  154 load function[33]  187 unload function[33]
 * 220 form flags  222 next field sequence  226 unused[30]
 */
struct FormRecord {
    RecordKey key;
    int16_t input_attr;
    int16_t disable_attr;
    int16_t input_mode;      // FLD_INI, FLD_CHG, FLD_CND
    uint8_t global_insert;   // 0/1
    uint8_t global_updown;   // 0/1
    int16_t first_tag;
    int16_t field_count;
    int16_t first_field;
    int16_t help;
    char terminator[33];     // terminator key variable name
    char separators[33];
    char get_key_fn[33];
    char load_fn[33];
    char unload_fn[33];
    uint16_t flags;          // bit 0: custom field order
    uint32_t next_field;     // next field sequence number
    char unused_226[30];
};
static_assert(sizeof(FormRecord) == 256);

/*
 * Field record (type 70; 384 bytes):
 *   0 key  39 order number  41 field name[33]  74 buffer name[33]  107 row
 * 109 column  111 option bits (32-bit)  115 help  117 low limit  121 high
 * 125 hot key  127 validate[33]  160 before[33]  193 after[33]
 * 226 picture[158]
 */
struct FieldRecord {
    RecordKey key;           // owner: the form's name
    int16_t order;           // custom field order
    char name[33];
    char buffer[33];
    int16_t row, col;
    uint32_t options;        // field option bits; the upper 16 are 0
    int16_t help;
    int32_t limit_low;
    int32_t limit_high;
    int16_t hot_key;
    char validate_fn[33];
    char before_fn[33];
    char after_fn[33];
    char picture[158];
};
static_assert(sizeof(FieldRecord) == 384);

/*
 * Menu record (type 2; 128 bytes):
 *   0 key  39 bar attr  41 select-char attr  43 non-selectable attr
 *  45 item attr  47 item-text attr  49 item-text row  51 item-text column
 *  53 item gap  55 item width  57 menu type  59 option bits  61 unused
 *  63 item count  65 initial item  67 next item sequence  71 unused[57]
 */
struct MenuRecord {
    RecordKey key;
    int16_t bar_attr;
    int16_t select_attr;
    int16_t dim_attr;
    int16_t item_attr;
    int16_t text_attr;
    int16_t text_row, text_col;
    int16_t item_gap;
    int16_t item_width;
    int16_t menu_type;       // 0 MNU_HOR, 1 MNU_VER, 2 MNU_OMN, 3 MNU_PUL
    int16_t options;         // 0x10, 0x20, 0x40
    int16_t unused_61;
    int16_t item_count;
    int16_t initial_item;
    uint32_t next_item;      // next item sequence number
    char unused_71[57];
};
static_assert(sizeof(MenuRecord) == 128);

/*
 * Menu item record (type 80; 384 bytes):
 *   0 key  39 unused  41 row  43 column  45 select char  46 submenu[33]
 *  79 hot key  81 help  83 item text line[81]  164 option bits
 * 166 select function[33]  199 before[33]  232 after[33]  265 string[119]
 */
struct MenuItemRecord {
    RecordKey key;           // owner: the menu's name
    int16_t unused_39;
    int16_t row, col;
    char select_char;
    char submenu[33];        // blank: none
    int16_t hot_key;
    int16_t help;
    char text_line[81];      // shown while the item is highlighted
    int16_t options;         // item option bits
    char select_fn[33];
    char before_fn[33];
    char after_fn[33];
    char string[119];
};
static_assert(sizeof(MenuItemRecord) == 384);

#pragma pack(pop)

// Where the fields lie in the stored images: a member moved or resized
// would change every database and list file while keeping the sizes.
static_assert(offsetof(ProjectRecord, window_defaults) == 120 &&
              offsetof(ProjectRecord, field_options) == 258 &&
              offsetof(ProjectRecord, menu_window) == 280 &&
              offsetof(ProjectRecord, item_options) == 330);
static_assert(offsetof(WindowRecord, shadow_attr) == 57 &&
              offsetof(WindowRecord, title_pos) == 69 && offsetof(WindowRecord, title) == 73 &&
              offsetof(WindowRecord, open_fn) == 134 && offsetof(WindowRecord, fill_char) == 167 &&
              offsetof(WindowRecord, next_key) == 172);
static_assert(offsetof(StringRecord, attr) == 45 && offsetof(StringRecord, text) == 47);
static_assert(offsetof(FuncKeyRecord, pass_key) == 41 && offsetof(FuncKeyRecord, function) == 43);
static_assert(offsetof(FormRecord, global_updown) == 46 && offsetof(FormRecord, help) == 53 &&
              offsetof(FormRecord, separators) == 88 && offsetof(FormRecord, unload_fn) == 187 &&
              offsetof(FormRecord, flags) == 220 && offsetof(FormRecord, next_field) == 222);
static_assert(offsetof(FieldRecord, buffer) == 74 && offsetof(FieldRecord, options) == 111 &&
              offsetof(FieldRecord, limit_high) == 121 && offsetof(FieldRecord, validate_fn) == 127 &&
              offsetof(FieldRecord, picture) == 226);
static_assert(offsetof(MenuRecord, text_row) == 49 && offsetof(MenuRecord, menu_type) == 57 &&
              offsetof(MenuRecord, item_count) == 63 && offsetof(MenuRecord, next_item) == 67);
static_assert(offsetof(MenuItemRecord, submenu) == 46 && offsetof(MenuItemRecord, hot_key) == 79 &&
              offsetof(MenuItemRecord, text_line) == 83 && offsetof(MenuItemRecord, options) == 164 &&
              offsetof(MenuItemRecord, after_fn) == 232 && offsetof(MenuItemRecord, string) == 265);

// A record read from a file may hold a text field without its NUL (a
// damaged or foreign file).  These put a NUL in the last byte of every text
// field of the record, so that whatever reads a text stops inside its field;
// they are applied wherever a record is loaded.  A text that was whole
// already is unchanged.
template <std::size_t N>
void terminate_text(char (&text)[N])
{
    text[N - 1] = '\0';
}
inline void terminate_texts(RecordKey& k) { terminate_text(k.owner); }
inline void terminate_texts(WindowRecord& r)
{
    terminate_texts(r.key);
    terminate_text(r.title);
    terminate_text(r.open_fn);
}
inline void terminate_texts(StringRecord& r)
{
    terminate_texts(r.key);
    terminate_text(r.text);
}
inline void terminate_texts(FuncKeyRecord& r)
{
    terminate_texts(r.key);
    terminate_text(r.function);
}
inline void terminate_texts(FormRecord& r)
{
    terminate_texts(r.key);
    for (auto* text : {&r.terminator, &r.separators, &r.get_key_fn, &r.load_fn, &r.unload_fn})
        terminate_text(*text);
}
inline void terminate_texts(FieldRecord& r)
{
    terminate_texts(r.key);
    for (auto* text : {&r.name, &r.buffer, &r.validate_fn, &r.before_fn, &r.after_fn})
        terminate_text(*text);
    terminate_text(r.picture);
}
inline void terminate_texts(MenuRecord& r) { terminate_texts(r.key); }
inline void terminate_texts(MenuItemRecord& r)
{
    terminate_texts(r.key);
    for (auto* text : {&r.submenu, &r.select_fn, &r.before_fn, &r.after_fn})
        terminate_text(*text);
    terminate_text(r.text_line);
    terminate_text(r.string);
}
inline void terminate_texts(ProjectRecord& r)
{
    terminate_text(r.name);
    terminate_text(r.directory);
    terminate_text(r.database);
    terminate_text(r.form_separators);
    terminate_text(r.form_get_key);
}

// A list of record blocks that owns them.
template <class Record>
using RecordList = runtime::ObjectList<std::unique_ptr<Record>>;

// The undo history of a design object (store/history.h); freed there.
struct History;
struct HistoryDeleter {
    void operator()(History* history) const noexcept;
};

// A window being designed (stand-alone, or the window of a form or menu):
// its record and the sub-records of its strings and function keys, in
// ascending sequence number.
struct WindowObject {
    uint16_t changed = 0;                    // ChangedFlag bits
    std::unique_ptr<WindowRecord> record;
    RecordList<FuncKeyRecord> func_keys;
    RecordList<StringRecord> strings;
    // What undo and redo can do to the object (its form's or menu's too);
    // none until its first change.
    std::unique_ptr<History, HistoryDeleter> history;
};

struct FormObject {
    std::unique_ptr<WindowObject> window;    // carries the form's changed flags
    std::unique_ptr<FormRecord> record;
    RecordList<FieldRecord> fields;
};

struct MenuObject {
    std::unique_ptr<WindowObject> window;    // carries the menu's changed flags
    std::unique_ptr<MenuRecord> record;
    RecordList<MenuItemRecord> items;
};

// Zero-filled record blocks, as every in-memory record starts.
template <class Record>
std::unique_ptr<Record> new_record()
{
    return std::unique_ptr<Record>(new (std::nothrow) Record{});
}

}  // namespace store

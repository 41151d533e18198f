// runtime/ui_tables.h - the seven UI table record types and the table
// registry.
//
// The designer's own windows, dialogs and menus are rows of seven arrays:
// window[], win_string[], func_key[], form[], field[], menu[], menu_item[].
// Rows refer to each other only by row index (one index, or a first index and
// a count); a menu item's tag and a form field's number are the row's own
// index.  The members below are in the order the rows are written with
// designated initialisers.  All rows are constant except the members the
// runtime fills: WINDOW.handle and WINDOW.saved_keys (window opener),
// FORM.buffers and FORM.key_value (form runner).
//
// The arrays themselves live with the code whose functions they point to
// (shell/ owns window, menu, menu_item, func_key; dialogs/ owns form, field,
// win_string); start-up registers them once, and the runtime reaches every
// row only through the registry.  Arrays carry no length: an index is trusted.
#pragma once

#include <cstdint>
#include <memory>

#include "kvkit.h"
#include "runtime/object_list.h"

namespace runtime {

using UNLOADFN = void (*)(int entget_result);

// A form's field buffers while it runs: element i is the NUL-terminated text
// buffer of field first_field + i.  The list owns the buffers.
using FieldBuffers = ObjectList<std::unique_ptr<char[]>>;

// Window centring (WINDOW.centre); 0 is "not centred".
inline constexpr int CNT_NONE = 0;

struct WINDOW {
    int handle;            // kit handle while open; 0 in the table, -1 after a failed open
    int centre;            // 0 none, CNT_HOR, CNT_VER, CNT_CNT
    int top, left;         // corners on the screen, border included
    int bottom, right;
    int border_type;       // BOX_SNG .. BOX_SPA (no frame)
    int border_attr;       // colour of the frame
    int text_attr;         // colour of the interior and of a form run in it
    int first_key;         // first FUNC_KEY row
    int key_count;         // FUNC_KEY rows; 0 = none
    KBND *saved_keys;      // bindings in force before the window bound its own
    int first_string;      // first WIN_STRING row
    int string_count;      // WIN_STRING rows; 0 = none
    int title_border;      // 0 top border, nonzero bottom border
    int title_offset;      // column of the title from the left edge; -1 = centred
    int title_attr;        // colour of the title
    const char *title;     // nullptr = no title
    int shadow_attr;       // -1 = no shadow
    KVFN open_fn;          // called once the window is complete; nullptr = none
};

struct WIN_STRING {
    int centred;           // nonzero: centre on the row, col ignored
    int row, col;          // window-relative
    int attr;              // colour
    const char *text;      // nullptr: a gap row, never drawn
};

struct FUNC_KEY {
    int key;               // key code
    int pass_key;          // third argument of KbndSet
    KVFN fn;               // called by the kit when the key is pressed
};

struct FORM {
    int window;            // WINDOW row the form runs in
    int field_attr;        // colour of the input fields
    int entry_mode;        // FLD_INI, FLD_CHG, FLD_CND for every field
    int first_field;       // first FIELD row
    int field_count;       // FIELD rows
    int help;              // help category of the form (not read)
    const char *separators;// for EntSep when not nullptr
    KVGETKEY key_fn;       // first argument of EntKey
    int key_value;         // the kit writes the form's terminator here
    KVFN load_fn;          // fills the buffers before the fields are defined
    UNLOADFN unload_fn;    // gets EntGet's result after the form ended
    FieldBuffers *buffers; // present only while the form runs
    void *spare_list;      // reserved; always nullptr
};

struct FIELD {
    int row, col;               // position in the form's window
    std::uint32_t flags;        // low 16 bits go to EntFld
    int help;                   // help category
    std::int32_t limit_low;     // numeric: lowest value; choice list: row offset
    std::int32_t limit_high;    // numeric: highest value; choice list: column offset
    int key;                    // for FldKey when nonzero
    KVVALID validate_fn;        // 0 accepts the text
    KVFN before_fn;             // cursor enters the field
    KVFN after_fn;              // cursor leaves the field
    const char *picture;        // its input positions are the buffer length
};

struct MENU {
    int top, left, bottom, right;  // rectangle of the menu window
    int border_type;
    int border_attr;
    int text_attr;
    int reserved[3];               // 0; not read
    int first_item;                // first MENU_ITEM row; the item it starts on
    int item_count;                // MENU_ITEM rows
    int initial_item;              // not read
    int menu_type;                 // MnuEnd type flags
    int item_width;                // MnuEnd width
    int item_gap;                  // MnuEnd gap
    int normal_attr, quick_attr, dim_attr, bar_attr;
    KVFN open_fn;                  // called each time the menu is drawn
};

struct MENU_ITEM {
    int row, col;               // position in the menu window
    int quick_char;             // quick-select character in the low byte
    std::uint8_t submenu;       // MENU row pulled down; 0 = none
    int hot_key;                // 0 = none
    int help;                   // help category
    int item_flags;             // ITM_* sum
    const char *text;
    const char *description;    // for ItmTxt when not nullptr
    KVFN select_fn;             // nullptr: submenu, or end the tree with the tag
    KVFN before_fn;             // both go to ItmFun when either is set
    KVFN after_fn;
};

// The registry: one pointer to each table, set once at start-up.
struct Tables {
    WINDOW *window = nullptr;
    FORM *form = nullptr;
    const FIELD *field = nullptr;
    const WIN_STRING *win_string = nullptr;
    const FUNC_KEY *func_key = nullptr;
    const MENU *menu = nullptr;
    const MENU_ITEM *menu_item = nullptr;
};

// In the fixed start-up order window, form, field, win_string, func_key,
// menu, menu_item.
void register_tables(WINDOW *window, FORM *form, const FIELD *field,
                     const WIN_STRING *win_string, const FUNC_KEY *func_key,
                     const MENU *menu, const MENU_ITEM *menu_item);
const Tables &tables();

}  // namespace runtime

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
    int handle = 0;              // kit handle while open; 0 in the table, -1 after a failed open
    int centre = 0;              // 0 none, CNT_HOR, CNT_VER, CNT_CNT
    int top = 0, left = 0;       // corners on the screen, border included
    int bottom = 0, right = 0;
    int border_type = 0;         // BOX_SNG .. BOX_SPA (no frame)
    int border_attr = 0;         // colour of the frame
    int text_attr = 0;           // colour of the interior and of a form run in it
    int first_key = 0;           // first FUNC_KEY row
    int key_count = 0;           // FUNC_KEY rows; 0 = none
    KBND *saved_keys = nullptr;  // bindings in force before the window bound its own
    int first_string = 0;        // first WIN_STRING row
    int string_count = 0;        // WIN_STRING rows; 0 = none
    int title_border = 0;        // 0 top border, nonzero bottom border
    int title_offset = 0;        // column of the title from the left edge; -1 = centred
    int title_attr = 0;          // colour of the title
    const char *title = nullptr; // nullptr = no title
    int shadow_attr = 0;         // -1 = no shadow
    KVFN open_fn = nullptr;      // called once the window is complete; nullptr = none
};

struct WIN_STRING {
    int centred = 0;             // nonzero: centre on the row, col ignored
    int row = 0, col = 0;        // window-relative
    int attr = 0;                // colour
    const char *text = nullptr;  // nullptr: a gap row, never drawn
};

struct FUNC_KEY {
    int key = 0;                 // key code
    int pass_key = 0;            // third argument of KbndSet
    KVFN fn = nullptr;           // called by the kit when the key is pressed
};

struct FORM {
    int window = 0;                    // WINDOW row the form runs in
    int field_attr = 0;                // colour of the input fields
    int entry_mode = 0;                // FLD_INI, FLD_CHG, FLD_CND for every field
    int first_field = 0;               // first FIELD row
    int field_count = 0;               // FIELD rows
    int help = 0;                      // help category of the form (not read)
    const char *separators = nullptr;  // for EntSep when not nullptr
    KVGETKEY key_fn = nullptr;         // first argument of EntKey
    int key_value = 0;                 // the kit writes the form's terminator here
    KVFN load_fn = nullptr;            // fills the buffers before the fields are defined
    UNLOADFN unload_fn = nullptr;      // gets EntGet's result after the form ended
    FieldBuffers *buffers = nullptr;   // present only while the form runs
    void *spare_list = nullptr;        // reserved; always nullptr
};

struct FIELD {
    int row = 0, col = 0;              // position in the form's window
    std::uint32_t flags = 0;           // low 16 bits go to EntFld
    int help = 0;                      // help category
    std::int32_t limit_low = 0;        // numeric: lowest value; choice list: row offset
    std::int32_t limit_high = 0;       // numeric: highest value; choice list: column offset
    int key = 0;                       // for FldKey when nonzero
    KVVALID validate_fn = nullptr;     // 0 accepts the text
    KVFN before_fn = nullptr;          // cursor enters the field
    KVFN after_fn = nullptr;           // cursor leaves the field
    const char *picture = nullptr;     // its input positions are the buffer length
};

struct MENU {
    int top = 0, left = 0;             // rectangle of the menu window
    int bottom = 0, right = 0;
    int border_type = 0;
    int border_attr = 0;
    int text_attr = 0;
    int reserved[3] = {};              // 0; not read
    int first_item = 0;                // first MENU_ITEM row; the item it starts on
    int item_count = 0;                // MENU_ITEM rows
    int initial_item = 0;              // not read
    int menu_type = 0;                 // MnuEnd type flags
    int item_width = 0;                // MnuEnd width
    int item_gap = 0;                  // MnuEnd gap
    int normal_attr = 0, quick_attr = 0, dim_attr = 0, bar_attr = 0;
    KVFN open_fn = nullptr;            // called each time the menu is drawn
};

struct MENU_ITEM {
    int row = 0, col = 0;              // position in the menu window
    int quick_char = 0;                // quick-select character in the low byte
    std::uint8_t submenu = 0;          // MENU row pulled down; 0 = none
    int hot_key = 0;                   // 0 = none
    int help = 0;                      // help category
    int item_flags = 0;                // ITM_* sum
    const char *text = nullptr;
    const char *description = nullptr; // for ItmTxt when not nullptr
    KVFN select_fn = nullptr;          // nullptr: submenu, or end the tree with the tag
    KVFN before_fn = nullptr;          // both go to ItmFun when either is set
    KVFN after_fn = nullptr;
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

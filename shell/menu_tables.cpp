// shell/menu_tables.cpp - the command menu tree as MENU and MENU_ITEM rows,
// with the open and before functions that grey items, the tag table, and
// the select functions that only set the pending command.
//
// An item's tag is its row index, so the indexes below are fixed: other
// code (the tag table, the open functions, the commands that ask the kit
// for the current item) names items by them.  Empty rows sit exactly where
// the designer's table has gaps.
#include "shell/menu_tables.h"

#include <array>

#include "codegen/header_file.h"
#include "designers/field_order.h"
#include "designers/form_designer.h"
#include "designers/menu_designer.h"
#include "designers/undo.h"
#include "designers/window_designer.h"
#include "designers/window_text.h"
#include "runtime/menu_runner.h"
#include "runtime/window_opener.h"
#include "shell/screen.h"
#include "shell/utility.h"
#include "store/current.h"
#include "store/object_store.h"
#include "store/project_commands.h"

namespace shell {

using runtime::MENU;
using runtime::MENU_ITEM;

namespace {

// ---- open and before functions ------------------------------------------

bool project_open() { return store::current().current_project != -1; }

// Sets the item's state in both directions, so that whatever an earlier opening of the menu left
// behind is overwritten. The tag is the item's row in menu_item.
void enable(int tag, bool on) { on ? ItmEnable(tag) : ItmDisable(tag); }

// Menu 1: "Close" only with a project open, "Open" only without.
void project_menu_open()
{
    // A menu row has one open_fn slot, so a menu with an open function of its own must call the
    // shadow from there; rows without one, like Output, name standard_shadow directly.
    runtime::standard_shadow();
    // "Close" (25) and "Open" (29) get opposite states, so a second project cannot be opened from
    // this menu over the first. "dEstroy" (27) is not set here but by the bar item's before
    // function.
    enable(25, project_open());
    enable(29, !project_open());
}

// Bar item "Project": "dEstroy" only with a project open.
void project_item_before() { enable(27, project_open()); }

// Menu 2: the object kinds need a project; a part needs its owner under
// the cursor.
void create_menu_open()
{
    // The menu bar can be reached without a project, as the main loop lets "/" and Alt-P through,
    // so this function has to cope with that state too.
    runtime::standard_shadow();
    // The three parts start out greyed, so a case below names only what it turns on, and the early
    // return without a project leaves them off.
    for (int tag : {38, 39, 40})
        ItmDisable(tag);
    for (int tag : {35, 36, 37})
        enable(tag, project_open());
    if (!project_open())
        return;
    // The kinds are those hit_test sets: 0 a window, 1 a menu, 2 a form. Over a form both "String"
    // (38) and "fiEld" (39) come on, over a menu only "menu Item" (40), as a menu has no texts of
    // its own. Kinds 3 to 5, the cursor on a part, and -1, no window there, enable none of them,
    // so the cursor has to stand on a free cell of the owner.
    switch (store::current().selection_kind) {
    case 0: ItmEnable(38); break;
    case 1: ItmEnable(40); break;
    case 2: ItmEnable(38); ItmEnable(39); break;
    default: break;
    }
}

// Menu 3: only the kind under the cursor can be modified.
void modify_menu_open()
{
    runtime::standard_shadow();
    // Indexed by selection_kind: window, menu, form, text, field, menu item. The menu lists Form
    // before Menu while the kinds count a menu as 1 and a form as 2, hence 47 ahead of 46. For a
    // field, kind 4, the entry is 49, "fiEld". The table in modify_selection (main_loop.cpp) has
    // the same order, so a new kind needs an entry in both.
    static constexpr std::array<int, 6> tag_of_kind = {45, 47, 46, 48, 49, 50};
    for (int tag : tag_of_kind)
        ItmDisable(tag);
    // hit_test sets -1 when no window is under the cursor; the range test keeps that from being
    // used as an index and leaves all six items grey.
    const int kind = store::current().selection_kind;
    if (kind >= 0 && kind < static_cast<int>(tag_of_kind.size()))
        ItmEnable(tag_of_kind[static_cast<std::size_t>(kind)]);
}

// Menu 11: a field order needs at least two fields.
void form_menu_open()
{
    // The pointer may be null, which counts as a form with too few fields. Tag 82 is "field
    // Order"; with a single field there is only one order to have.
    const store::FormObject *form = store::current().form;
    enable(82, form && form->fields.size() >= 2);
    runtime::standard_shadow();
}

// Items of the oBject menu that choose what menu 10 does with an object.
void object_delete_before() { store::current().object_action = 1; }
// Each way into menu 10 sets the number itself, since the three kinds listed there are the same
// items for all the actions. The main loop does so too: Shift-F10 sets 0 and Ctrl-F9 sets 1 before
// running a menu.
void object_open_before() { store::current().object_action = 0; }
void object_copy_before() { store::current().object_action = 2; }

// ---- the tag table ------------------------------------------------------

struct TagCommand {
    int tag;
    // The code that run_pending_command looks up in pending_table of main_loop.cpp. 0 cannot be
    // used, as it stands there for no command waiting.
    int command;
};

// Joins an item to a command that runs after the menu: "Window" in Create, tag 35, gives 1, which
// pending_table runs as create_window_command. The six Modify items, 45 to 50, share command 8,
// modify_selection, which takes the kind from the selection and not from the item. "Front", 65,
// gives 9, which types F4 ahead, so the window is activated on a later turn of the loop. The order
// of the rows is free, but a tag must stand here once, as the first match wins.
constexpr TagCommand tag_table[] = {
    {.tag = 35, .command = 1},  {.tag = 36, .command = 2},  {.tag = 37, .command = 3},
    {.tag = 38, .command = 4},  {.tag = 39, .command = 5},  {.tag = 40, .command = 6},
    {.tag = 45, .command = 8},  {.tag = 46, .command = 8},  {.tag = 47, .command = 8},
    {.tag = 48, .command = 8},  {.tag = 49, .command = 8},  {.tag = 50, .command = 8},
    {.tag = 52, .command = 23}, {.tag = 53, .command = 24}, {.tag = 54, .command = 25},
    {.tag = 55, .command = 15}, {.tag = 56, .command = 16}, {.tag = 57, .command = 17},
    {.tag = 60, .command = 14}, {.tag = 62, .command = 10}, {.tag = 64, .command = 13},
    {.tag = 65, .command = 9},  {.tag = 67, .command = 26}, {.tag = 68, .command = 27},
    {.tag = 73, .command = 29},
};

// ---- menu rows ------------------------------------------------------------

constexpr int bar_type = 0x0001;       // horizontal
// The value of pull_down_type with bit 0x08 added: menus 1 to 7 carry it, menus 8 to 20 the plain
// value.
constexpr int bar_pull_down = 0x002A;  // the bar's pull-downs
constexpr int pull_down_type = 0x0022; // every other pull-down

// Screen cells, with the frame included. The Project menu's {1, 1, 8, 11} leaves rows 2 to 7 and
// columns 2 to 10 inside the frame: six items of width 9. The order of the fields matters, as the
// table fills them by position.
struct Rect {
    int top, left, bottom, right;
};

// Every menu but the bar: single frame, black on cyan, item gap 1.
constexpr MENU pull_down(Rect r, int first_item, int item_count, int item_width,
                         int menu_type, KVFN open_fn)
{
    // Fixes what the pull-downs share, so a row of the table gives only place, items, type and
    // open function. The first item is also the initial one. The normal, quick and dim attributes
    // keep the cyan background and change only the letter; bar_attr changes both. Being constexpr,
    // the function lets the table be filled at compile time.
    return {.top = r.top, .left = r.left, .bottom = r.bottom, .right = r.right,
            .border_type = BOX_SNG, .border_attr = 0x30, .text_attr = 0x30, .reserved = {},
            .first_item = first_item, .item_count = item_count, .initial_item = first_item,
            .menu_type = menu_type, .item_width = item_width, .item_gap = 1,
            .normal_attr = 0x30, .quick_attr = 0x34, .dim_attr = 0x38, .bar_attr = 0x4F,
            .open_fn = open_fn};
}

constexpr KVFN shadow = runtime::standard_shadow;

// "Header file" runs the header generator at once, from inside the menu.
void header_file_item()
{
    // Its neighbour "Source code" goes another way: tag_command leaves command 15, and the main
    // loop starts that generator once the menu has returned.
    codegen::header_command();
}

}  // namespace

// A menu's number is its row here: submenu fields name it so, and an inserted row would shift
// those after it. The items shown run from first_item to first_item + item_count - 1: mIsc, with
// 70 and 4, shows 70 to 73. In the framed menus in use, bottom is top + item_count + 1, for mIsc 1
// + 4 + 1 = 6, so one more item needs both a larger count and a larger bottom. The left edge of
// menus 1 to 6 equals the col of their bar item; Output has 35 in both.
const MENU menu[menu_rows] = {
    /* 0 the bar */
    {.top = 0, .left = 0, .bottom = 0, .right = 79, .border_type = BOX_SPA,
     .border_attr = 0x30, .text_attr = 0x30, .reserved = {}, .first_item = 15,
     .item_count = 8, .initial_item = 15, .menu_type = bar_type, .item_width = 0,
     .item_gap = 0, .normal_attr = 0x30, .quick_attr = 0x34, .dim_attr = 0x38,
     .bar_attr = 0x4F, .open_fn = shadow},
    /* 1 Project */ pull_down({1, 1, 8, 11}, 25, 6, 9, bar_pull_down, project_menu_open),
    /* 2 Create */ pull_down({1, 13, 8, 25}, 35, 6, 11, bar_pull_down, create_menu_open),
    /* 3 Modify */ pull_down({1, 24, 8, 36}, 45, 6, 11, bar_pull_down, modify_menu_open),
    /* 4 Output */ pull_down({1, 35, 4, 50}, 55, 2, 14, bar_pull_down, shadow),
    /* 5 oBject */ pull_down({1, 46, 8, 55}, 60, 6, 8, bar_pull_down, shadow),
    /* 6 mIsc */ pull_down({1, 57, 6, 73}, 70, 4, 15, bar_pull_down, misc_menu_open),
    /* 7 unused */ pull_down({1, 72, 0, 0}, 0, 0, 0, bar_pull_down, nullptr),
    /* 8 window properties */ pull_down({5, 20, 14, 36}, 0, 8, 15, pull_down_type, shadow),
    /* 9 window text */ pull_down({5, 20, 11, 32}, 10, 5, 11, pull_down_type, shadow),
    /* 10 object kind */ pull_down({5, 53, 9, 62}, 75, 3, 8, pull_down_type, shadow),
    /* 11 form */ pull_down({1, 20, 5, 34}, 80, 3, 13, pull_down_type, form_menu_open),
    /* 12 field */ pull_down({1, 20, 5, 29}, 85, 3, 8, pull_down_type, shadow),
    /* 13 project defaults */ pull_down({3, 10, 8, 21}, 41, 4, 9, pull_down_type, shadow),
    /* 14 menu */ pull_down({1, 20, 4, 34}, 90, 2, 12, pull_down_type, shadow),
    /* 15 menu item */ pull_down({1, 20, 5, 32}, 95, 3, 11, pull_down_type, shadow),
    /* 16 form defaults */ pull_down({6, 20, 9, 29}, 31, 2, 8, pull_down_type, shadow),
    /* 17 menu defaults */ pull_down({6, 20, 9, 29}, 33, 2, 8, pull_down_type, shadow),
    /* 18 screen lines */
    pull_down({4, 66, 8, 78}, 52, 3, 11, pull_down_type, screen_lines_menu_open),
    /* 19 video mode */
    pull_down({3, 70, 6, 78}, 67, 2, 7, pull_down_type, video_mode_menu_open),
    /* 20 field order */ pull_down({3, 33, 6, 43}, 83, 2, 9, pull_down_type, shadow),
    /* 21 */ {},
};

// An item's row is its tag less the menu's first_item: "Test", 73 - 70, stands in row 3. In the
// bar, col places the items instead. quick_char repeats the capital or leading digit of the text
// and differs within a menu. The Alt keys of the main loop type "/" and a bar letter, so changing
// that letter here breaks its Alt key. An item that opens a submenu has no select function. The
// "Window" items 32, 34 and 42 share one dialog; their before functions choose whose defaults it
// works on.
const MENU_ITEM menu_item[menu_item_rows] = {
    // Menu 8, window properties.
    /* 0 */ {.row = 0, .quick_char = 'C', .help = 67, .text = "window Color",
             .select_fn = designers::as_step<designers::window_colour_command>},
    /* 1 */ {.row = 1, .quick_char = 'B', .help = 68, .text = "Border",
             .select_fn = designers::as_step<designers::window_border_command>},
    /* 2 */ {.row = 2, .quick_char = 'O', .help = 69, .text = "Open function",
             .select_fn = designers::as_step<designers::window_open_function_command>},
    /* 3 */ {.row = 3, .quick_char = 'T', .help = 70, .text = "Title",
             .select_fn = designers::as_step<designers::window_title_command>},
    /* 4 */ {.row = 4, .quick_char = 'F', .help = 71, .text = "Function keys",
             .select_fn = designers::as_step<designers::window_function_keys_command>},
    /* 5 */ {.row = 5, .quick_char = 'S', .help = 72, .text = "Size",
             .select_fn = designers::as_step<designers::window_size_command>},
    /* 6 */ {.row = 6, .quick_char = 'M', .help = 73, .text = "Move",
             .select_fn = designers::as_step<designers::window_move_command>},
    /* 7 */ {.row = 7, .quick_char = 'E', .help = 74, .text = "cEnter",
             .select_fn = designers::as_step<designers::window_centre_command>},
    /* 8 */ {},
    /* 9 */ {},
    // Menu 9, window text.
    /* 10 */ {.row = 0, .quick_char = 'C', .help = 62, .text = "Color",
              .select_fn = designers::as_step<designers::string_colour_command>},
    /* 11 */ {.row = 1, .quick_char = 'M', .help = 63, .text = "Move",
              .select_fn = designers::as_step<designers::move_string_command>},
    /* 12 */ {.row = 2, .quick_char = 'U', .help = 64, .text = "Un/center",
              .select_fn = designers::as_step<designers::uncenter_string_command>},
    /* 13 */ {.row = 3, .quick_char = 'D', .help = 65, .item_flags = ITM_ALL, .text = "Delete",
              .select_fn = designers::as_step<designers::delete_string_command>},
    /* 14 */ {.row = 4, .quick_char = 'S', .help = 66, .text = "String",
              .select_fn = designers::as_step<designers::string_command>},
    // Menu 0, the bar.
    /* 15 */ {.row = 0, .col = 1, .quick_char = 'P', .submenu = 1, .help = 1,
              .item_flags = ITM_PUL, .text = "Project", .before_fn = project_item_before},
    /* 16 */ {.row = 0, .col = 13, .quick_char = 'C', .submenu = 2, .help = 12,
              .item_flags = ITM_PUL, .text = "Create"},
    /* 17 */ {.row = 0, .col = 24, .quick_char = 'M', .submenu = 3, .help = 19,
              .item_flags = ITM_PUL, .text = "Modify"},
    /* 18 */ {.row = 0, .col = 35, .quick_char = 'O', .submenu = 4, .help = 26,
              .item_flags = ITM_PUL, .text = "Output"},
    /* 19 */ {.row = 0, .col = 46, .quick_char = 'B', .submenu = 5, .help = 29,
              .item_flags = ITM_PUL, .text = "oBject"},
    /* 20 */ {.row = 0, .col = 57, .quick_char = 'I', .submenu = 6, .help = 36,
              .item_flags = ITM_PUL, .text = "mIsc"},
    /* 21 */ {.row = 0, .col = 66, .quick_char = 'H', .help = 0, .item_flags = ITM_ALL,
              .text = "Help", .select_fn = runtime::nothing_connected},
    /* 22 */ {.row = 0, .col = 75, .quick_char = 'Q', .help = 0, .item_flags = ITM_ALL,
              .text = "Quit", .select_fn = exit_command},
    /* 23 */ {},
    /* 24 */ {},
    // Menu 1, Project.
    /* 25 */ {.row = 0, .quick_char = 'C', .help = 6, .text = "Close",
              .select_fn = store::project_close_command},
    /* 26 */ {.row = 1, .quick_char = 'R', .help = 7, .text = "cReate",
              .select_fn = store::project_create_command},
    /* 27 */ {.row = 2, .quick_char = 'E', .help = 8, .text = "dEstroy",
              .select_fn = store::project_destroy_command},
    /* 28 */ {.row = 3, .quick_char = 'M', .help = 9, .text = "Modify",
              .select_fn = store::project_modify_command},
    /* 29 */ {.row = 4, .quick_char = 'O', .help = 10, .item_flags = ITM_ALL, .text = "Open",
              .select_fn = store::project_open_command},
    /* 30 */ {.row = 5, .quick_char = 'D', .help = 11, .text = "Delete",
              .select_fn = store::project_delete_command},
    // Menu 16, form defaults.
    /* 31 */ {.row = 0, .quick_char = 'F', .help = 4, .text = "Form",
              .select_fn = store::form_defaults_dialog},
    /* 32 */ {.row = 1, .quick_char = 'W', .help = 3, .text = "Window",
              .select_fn = store::window_defaults_dialog,
              .before_fn = store::select_form_window_defaults},
    // Menu 17, menu defaults.
    /* 33 */ {.row = 0, .quick_char = 'M', .help = 5, .text = "Menu",
              .select_fn = store::menu_defaults_dialog},
    /* 34 */ {.row = 1, .quick_char = 'W', .help = 3, .text = "Window",
              .select_fn = store::window_defaults_dialog,
              .before_fn = store::select_menu_window_defaults},
    // Menu 2, Create.
    /* 35 */ {.row = 0, .quick_char = 'W', .help = 13, .item_flags = ITM_ALL, .text = "Window",
              .select_fn = tag_command},
    /* 36 */ {.row = 1, .quick_char = 'F', .help = 14, .item_flags = ITM_ALL, .text = "Form",
              .select_fn = tag_command},
    /* 37 */ {.row = 2, .quick_char = 'M', .help = 15, .item_flags = ITM_ALL, .text = "Menu",
              .select_fn = tag_command},
    /* 38 */ {.row = 3, .quick_char = 'S', .help = 16, .item_flags = ITM_ALL, .text = "String",
              .select_fn = tag_command},
    /* 39 */ {.row = 4, .quick_char = 'E', .help = 17, .item_flags = ITM_ALL, .text = "fiEld",
              .select_fn = tag_command},
    /* 40 */ {.row = 5, .quick_char = 'I', .help = 18, .item_flags = ITM_ALL,
              .text = "menu Item", .select_fn = tag_command},
    // Menu 13, project defaults.
    /* 41 */ {.row = 0, .quick_char = 'P', .help = 2, .text = "Project",
              .select_fn = store::project_definition_dialog},
    /* 42 */ {.row = 1, .quick_char = 'W', .help = 3, .text = "Window",
              .select_fn = store::window_defaults_dialog,
              .before_fn = store::select_standalone_window_defaults},
    /* 43 */ {.row = 2, .quick_char = 'F', .submenu = 16, .help = 4, .text = "Form"},
    /* 44 */ {.row = 3, .quick_char = 'M', .submenu = 17, .help = 5, .text = "Menu"},
    // Menu 3, Modify: every item runs modify_selection through the tag table.
    /* 45 */ {.row = 0, .quick_char = 'W', .help = 20, .item_flags = ITM_ALL, .text = "Window",
              .select_fn = tag_command},
    /* 46 */ {.row = 1, .quick_char = 'F', .help = 21, .item_flags = ITM_ALL, .text = "Form",
              .select_fn = tag_command},
    /* 47 */ {.row = 2, .quick_char = 'M', .help = 22, .item_flags = ITM_ALL, .text = "Menu",
              .select_fn = tag_command},
    /* 48 */ {.row = 3, .quick_char = 'S', .help = 23, .item_flags = ITM_ALL, .text = "String",
              .select_fn = tag_command},
    /* 49 */ {.row = 4, .quick_char = 'E', .help = 24, .item_flags = ITM_ALL, .text = "fiEld",
              .select_fn = tag_command},
    /* 50 */ {.row = 5, .quick_char = 'I', .help = 25, .item_flags = ITM_ALL,
              .text = "menu Item", .select_fn = tag_command},
    /* 51 */ {},
    // Menu 18, screen lines.
    /* 52 */ {.row = 0, .quick_char = '2', .help = 42, .item_flags = ITM_ALL,
              .text = "25 lines", .select_fn = check_screen_lines},
    /* 53 */ {.row = 1, .quick_char = '4', .help = 43, .item_flags = ITM_ALL,
              .text = "43 lines", .select_fn = check_screen_lines},
    /* 54 */ {.row = 2, .quick_char = '5', .help = 44, .item_flags = ITM_ALL,
              .text = "50 lines", .select_fn = tag_command},
    // Menu 4, Output.
    /* 55 */ {.row = 0, .quick_char = 'S', .help = 27, .item_flags = ITM_ALL,
              .text = "Source code", .select_fn = tag_command},
    /* 56 */ {.row = 1, .quick_char = 'H', .help = 28, .item_flags = ITM_ALL,
              .text = "Header file", .select_fn = header_file_item},
    /* 57: beyond the Output menu's item count, never shown */
    {.row = 2, .quick_char = 'D', .text = "Data base", .select_fn = runtime::nothing_connected},
    /* 58 */ {},
    /* 59 */ {},
    // Menu 5, oBject.
    /* 60 */ {.row = 0, .quick_char = 'S', .help = 30, .item_flags = ITM_ALL, .text = "Save",
              .select_fn = tag_command},
    // Help 31: the oBject items run 30..35 (21 is Modify's "Form").
    /* 61 */ {.row = 1, .quick_char = 'D', .submenu = 10, .help = 31, .text = "Delete",
              .before_fn = object_delete_before},
    /* 62 */ {.row = 2, .quick_char = 'C', .help = 32, .item_flags = ITM_ALL, .text = "Close",
              .select_fn = tag_command},
    /* 63 */ {.row = 3, .quick_char = 'O', .submenu = 10, .help = 33, .text = "Open",
              .before_fn = object_open_before},
    /* 64 */ {.row = 4, .quick_char = 'P', .submenu = 10, .help = 34, .text = "coPy",
              .before_fn = object_copy_before},
    /* 65 */ {.row = 5, .quick_char = 'F', .help = 35, .item_flags = ITM_ALL, .text = "Front",
              .select_fn = tag_command},
    /* 66 */ {},
    // Menu 19, video mode.
    /* 67 */ {.row = 0, .quick_char = 'M', .help = 40, .item_flags = ITM_ALL, .text = "Mono",
              .select_fn = tag_command},
    /* 68 */ {.row = 1, .quick_char = 'C', .help = 41, .item_flags = ITM_ALL, .text = "Color",
              .select_fn = tag_command},
    /* 69: in no menu's range */
    {.row = 2, .quick_char = 'B', .text = "Block objects",
     .select_fn = runtime::nothing_connected},
    // Menu 6, mIsc.
    /* 70 */ {.row = 0, .quick_char = 'V', .submenu = 19, .help = 37, .text = "Video mode"},
    /* 71 */ {.row = 1, .quick_char = 'S', .submenu = 18, .help = 38, .text = "Screen lines"},
    /* 72 */ {.row = 2, .quick_char = 'D', .help = 39, .item_flags = ITM_ALL,
              .text = "Dos shell", .select_fn = dos_shell},
    // "Test" came after the others: its row and tag are new, theirs stay.
    /* 73 */ {.row = 3, .quick_char = 'T', .help = 75, .item_flags = ITM_ALL, .text = "Test",
              .select_fn = tag_command},
    /* 74 */ {},
    // Menu 10, object kind: lists the project's objects of that kind.
    /* 75 */ {.row = 0, .quick_char = 'W', .help = 45, .item_flags = ITM_ALL, .text = "Window",
              .select_fn = store::choose_window_object},
    /* 76 */ {.row = 1, .quick_char = 'F', .help = 46, .item_flags = ITM_ALL, .text = "Form",
              .select_fn = store::choose_form_object},
    /* 77 */ {.row = 2, .quick_char = 'M', .help = 47, .item_flags = ITM_ALL, .text = "Menu",
              .select_fn = store::choose_menu_object},
    /* 78 */ {},
    /* 79 */ {},
    // Menu 11, form.
    /* 80 */ {.row = 0, .quick_char = 'F', .help = 48, .text = "Form",
              .select_fn = designers::as_step<designers::form_properties_command>},
    /* 81 */ {.row = 1, .quick_char = 'W', .submenu = 8, .help = 49, .item_flags = ITM_PUL,
              .text = "Window"},
    /* 82 */ {.row = 2, .quick_char = 'O', .submenu = 20, .help = 50, .text = "field Order"},
    // Menu 20, field order.
    /* 83 */ {.row = 0, .quick_char = 'N', .help = 51, .item_flags = ITM_ALL, .text = "Natural",
              .select_fn = designers::as_step<designers::natural_order_command>},
    /* 84 */ {.row = 1, .quick_char = 'C', .help = 52, .item_flags = ITM_ALL, .text = "Custom",
              .select_fn = designers::as_step<designers::custom_order_command>},
    // Menu 12, field.
    /* 85 */ {.row = 0, .quick_char = 'F', .help = 53, .text = "Field",
              .select_fn = designers::as_step<designers::field_properties_command>},
    /* 86 */ {.row = 1, .quick_char = 'M', .help = 54, .text = "Move",
              .select_fn = designers::as_step<designers::move_field_command>},
    /* 87 */ {.row = 2, .quick_char = 'D', .help = 55, .item_flags = ITM_ALL, .text = "Delete",
              .select_fn = designers::as_step<designers::delete_field_command>},
    /* 88 */ {},
    /* 89 */ {},
    // Menu 14, menu.
    /* 90 */ {.row = 0, .quick_char = 'M', .help = 56, .text = "Menu",
              .select_fn = designers::as_step<designers::menu_properties_command>},
    /* 91 */ {.row = 1, .quick_char = 'W', .submenu = 8, .help = 57, .item_flags = ITM_PUL,
              .text = "Window"},
    /* 92: beyond the menu's item count, never shown */
    {.row = 2, .quick_char = 'I', .text = "Item order"},
    /* 93 */ {},
    /* 94 */ {},
    // Menu 15, menu item.
    /* 95 */ {.row = 0, .quick_char = 'I', .help = 59, .item_flags = ITM_ALL,
              .text = "menu Item",
              .select_fn = designers::as_step<designers::item_properties_command>},
    /* 96 */ {.row = 1, .quick_char = 'M', .help = 60, .item_flags = ITM_ALL, .text = "Move",
              .select_fn = designers::as_step<designers::move_item_command>},
    /* 97 */ {.row = 2, .quick_char = 'D', .help = 61, .item_flags = ITM_ALL, .text = "Delete",
              .select_fn = designers::as_step<designers::delete_item_command>},
    /* 98 */ {},
};

// Holds one empty row, as C++ allows no array of length 0.
const runtime::FUNC_KEY func_key[1] = {};

// A plain search from the top, as the tags have gaps: 41 to 44 have no row, since those items open
// their dialogs or submenus directly.
int command_of_tag(int tag)
{
    for (const TagCommand &row : tag_table)
        if (row.tag == tag)
            return row.command;
    // 0 says that the tag has no command, in line with pending_command, where 0 means that nothing
    // waits.
    return 0;
}

// Runs inside the menu and only leaves a number behind. The command starts in main_loop_turn after
// dispatch has returned, so one that switches the screen or runs another menu is not nested in the
// menu that chose it. "50 lines" goes from tag 54 to command 25 and then to switch_screen(2, 50).
// run_pending_command zeroes the slot after the command, so a number the command itself leaves
// there is lost.
void tag_command()
{
    // MnuTag speaks of the current item, so this has to be called while the menu is still active,
    // as a select function is. A tag without a row leaves pending_command as it was.
    if (const int command = command_of_tag(MnuTag()); command != 0)
        store::current().pending_command = command;
}

}  // namespace shell

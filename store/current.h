// store/current.h - the designer's program-wide "current" state, gathered in
// one place: the main loop's selection and pending command, the program
// directory, the project list, the open project (its record, database and
// stored and open object lists), the objects the designers and dialogs work
// on, and the few values the dialogs hand to the generators.
//
// Besides this, only the runtime's current_form and the kit's own state are
// program-wide.  Everything is reached through current(); nothing here does
// any work (the project commands, persistence and designers do).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <deque>

#include "runtime/object_list.h"
#include "store/history.h"
#include "store/records.h"

namespace store {

// Which window-defaults block of the work record the default window
// definition dialog edits.
enum class DefaultsKind { standalone, form_window, menu_window };

struct Current {
    // ---- main loop ---------------------------------------------------------
    int current_project = -1;    // index of the open project in project_list
    int project_count = 0;
    int selection_kind = -1;     // -1 none, 0 window, 1 menu, 2 form,
                                 // 3 window text, 4 form field, 5 menu item
    int current_kind = -1;       // owner of the window under the cursor:
                                 // -1 none, 0 window, 1 menu, 2 form
    int selection_index = -1;    // index of the text, field or item hit
    int last_hit_window = -1;    // kit handle found by the last hit test
    int pending_command = 0;     // run by the main loop after a menu closes
    int object_action = 0;       // object menu: 0 open, 1 delete, 2 copy
    std::string program_directory;  // where PROJECTS.LST is (shell/directories.h)

    // ---- project list ------------------------------------------------------
    RecordList<ProjectRecord> project_list;  // ascending by name
    std::array<char, 64> list_reserved{};    // PROJECTS.LST's reserved block
    bool list_damaged = false;       // PROJECTS.LST was read damaged: it is
                                     // replaced only when the user agrees
    // The project records are byte-packed; kept at an even address, their
    // 16-bit fields (all at even offsets) are aligned wherever they are read.
    alignas(8) ProjectRecord work_record{};  // what the project dialogs edit
    DefaultsKind defaults_kind = DefaultsKind::standalone;
    int edited_project = -1;         // position the modify command edits, -1 none

    // ---- the open project --------------------------------------------------
    alignas(8) ProjectRecord open_project{};  // copy of the open project's record
    int database = -1;               // data file number of the object database
    int index = -1;                  // its index number
    RecordList<RecordKey> stored_windows;  // key blocks (type 0, name, 0)
    RecordList<RecordKey> stored_forms;    // key blocks (type 1, name, 0)
    RecordList<RecordKey> stored_menus;    // key blocks (type 2, name, 0)
    runtime::ObjectList<std::unique_ptr<WindowObject>> open_windows;
    runtime::ObjectList<std::unique_ptr<FormObject>> open_forms;
    runtime::ObjectList<std::unique_ptr<MenuObject>> open_menus;
    // Objects of the open project taken off the design screen by undo (their
    // making undone) or closed with unsaved changes: undo and redo can bring
    // them back.  Oldest first.
    std::deque<SetAside> set_aside;
    uint64_t history_clock = 0;      // last stamp given to a history step

    // ---- a preview (F7) that runs -------------------------------------
    // The function names of the design being tried out, by the number of
    // the stand-in that shows each, and the get-key function's number.
    struct Preview {
        std::vector<std::string> calls;
        int get_key = -1;
    } preview;

    // ---- a mouse drag run by the main loop -----------------------------
    // While it is active the placing modes follow the mouse: the press
    // cell, and the offset from the moved corner or piece to it, taken when
    // the mode reads its first key.
    struct Drag {
        bool active = false;
        int press_row = 0, press_col = 0;
        bool anchored = false;       // the offset below is known
        int row_offset = 0, col_offset = 0;
    } drag;

    // ---- what the designers and dialogs work on ----------------------------
    // The window dialogs edit `window`: a stand-alone window object, or the
    // window object of the current form or menu when a command works on it.
    WindowObject* window = nullptr;
    FormObject* form = nullptr;
    MenuObject* menu = nullptr;
    WindowRecord* window_record = nullptr;
    FormRecord* form_record = nullptr;
    MenuRecord* menu_record = nullptr;
    // The part a part dialog edits; set by the designer before running it.
    StringRecord* string = nullptr;      // " Window String Color "
    FieldRecord* field = nullptr;        // " Field Information "
    MenuItemRecord* item = nullptr;      // " Menu Item Information "
    // " Function Keys ": index in the window's function-key list of the
    // binding being edited (set by the key field's after function), -1 when
    // the dialog adds a new one.
    int binding_index = -1;
    // Kit window showing the selected menu item's description where the
    // user's program will show it; -1 none (the menu designer owns it).
    int description_window = -1;

    // ---- handed from the dialogs to the generators and commands ------------
    bool append_output = false;      // "Delete or Append the current file?"
    std::string output_path;         // file the generator writes
    std::string function_name;       // function the source generator writes
    std::string new_name;            // " New Object Name " for the copy command

    // Desktop of the open project (repainted by pending command 28).
    int desktop_fill() const { return open_project.desktop_fill; }
    int desktop_attr() const { return open_project.desktop_attr; }
};

// The one instance.
Current& current();

}  // namespace store

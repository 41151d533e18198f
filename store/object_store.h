// store/object_store.h - moving windows, forms and menus between their
// in-memory objects and the open project's object database: loading by
// name, saving only the parts whose changed flags are set (bringing the
// stored strings, function keys, fields and items into line with the
// object's lists), deleting an object's records and copying it under a new
// name; and the user commands built on them: the object chooser (open,
// delete, copy), save (F10) and close (F9).
//
// Every database call goes to current().database with current().index.
// Functions that write answer 0 or the first error code the engine gave
// (a failure to read what they must look at counts); the commands run each
// of them in one transaction (store/database_writes.h), so that an error
// leaves the database as it was.
//
// The commands reach the designers only through designer_hooks(), which the
// shell fills at start-up: the store is linked below the designers.
#pragma once

#include <cstdint>
#include <string_view>

#include "store/history.h"
#include "store/records.h"

namespace store {

// What the object commands need from the designers and the main loop.  A
// hook left null is a step skipped.
struct DesignerHooks {
    // Opens (or reopens) the object's window on the design screen and
    // draws its texts; used for stand-alone windows and the windows of
    // forms and menus.  The window's handle goes into its record: -1 when
    // the screen cannot show it (the kit's error then tells why).
    void (*redisplay_window)(WindowObject& window) = nullptr;
    // Draws a form's fields, or a menu's items, in its open window.
    void (*draw_fields)(FormObject& form) = nullptr;
    void (*draw_items)(MenuObject& menu) = nullptr;
    // The close commands of the current window, menu and form.
    void (*close_window)() = nullptr;
    void (*close_menu)() = nullptr;
    void (*close_form)() = nullptr;
    // Finds the object under the cursor (the main loop's hit test).
    int (*hit_test)() = nullptr;
};

DesignerHooks& designer_hooks();

// Answered by the copy functions when a record block or list node could not
// be allocated (nothing is stored then); outside the engine's codes.
inline constexpr int no_memory = -2000;

// ---- loading ----------------------------------------------------------------
// key: type and owner name of the owner record; the object must be empty.
// They answer 1 when the owner record was found, 0 when it was not (the
// object then holds a zeroed record carrying the asked-for key, and no
// sub-records), -1 when memory ran out (the object is left empty).

// key.type 0, 1000 or 2000.  A title position outside 1..3 is loaded as 1
// and the window counts as changed (0x0001); otherwise its flags are 0.
int load_window_part(const RecordKey& key, WindowObject& window);
// key.type 1: the form record, its window (type 1000) and its fields.
int load_form(const RecordKey& key, FormObject& form);
// key.type 2: the menu record, its window (type 2000) and its items.  On 0
// nothing at all is loaded (the menu keeps no record).
int load_menu(const RecordKey& key, MenuObject& menu);

// ---- saving -----------------------------------------------------------------
// The changed flags decide which sub-record lists are brought into line;
// the owner records are written every time.  The flags are left as they
// are (save_current_object clears them).

int save_window_part(WindowObject& window, int16_t type);  // 0, 1000 or 2000
int save_form(FormObject& form);
int save_menu(MenuObject& menu);

// Saves an object in one transaction, appends a key block to its stored
// list when it had never been stored, clears its changed flags and tells
// its undo history that its records are the stored ones.  Answers 0 (also
// when nothing had changed) or the engine's error; on an error the
// database is as it was, the user has been told what failed, and the
// object keeps its flags, still marked as unsaved.
int save_object(const OpenDesign& design);
// save_object on the current object by current_kind (0 window, 1 menu, 2 form).
int save_current_object();

// ---- deleting ---------------------------------------------------------------
// Every stored record of the object goes: the owner records and all sub-
// records under its name.  The database is not packed here.

int delete_window_records(const RecordKey& key);  // key.type 0, 1000 or 2000
int delete_form_records(const RecordKey& key);    // key.type 1
int delete_menu_records(const RecordKey& key);    // key.type 2

// ---- copying ----------------------------------------------------------------
// Stores a copy of the object of `source` under new_name (padded to 32).  A
// loaded source is copied as it is in the designer, unsaved changes
// included; otherwise it is read from the database.  The copy keeps the
// sequence numbers and the counters of the source and is not loaded.

int copy_window(const RecordKey& source, std::string_view new_name);
int copy_form(const RecordKey& source, std::string_view new_name);
int copy_menu(const RecordKey& source, std::string_view new_name);

// ---- commands ---------------------------------------------------------------

// The object chooser on one stored list, running current().object_action
// (0 open, 1 delete, 2 copy) on the chosen object.
void choose_object(RecordList<RecordKey>& stored);
void choose_window_object();   // oBject menu "Window"
void choose_form_object();     // "Form"
void choose_menu_object();     // "Menu"

void save_command();           // F10
void close_command();          // F9

}  // namespace store

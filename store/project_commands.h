// store/project_commands.h - the commands of the Project menu and of the
// project defaults menus (13, 16, 17), the project list loader run at
// start-up and the database close run by the exit command.
//
// All are argument-free functions, usable as function pointers of the UI
// tables; they work on the program-wide state of store/current.h and show
// what the user must know in the message box.
#pragma once

namespace store {

void project_close_command();      // "Close"
void project_create_command();     // "cReate"
void project_destroy_command();    // "dEstroy"
void project_modify_command();     // "Modify"
void project_open_command();       // "Open"
void project_delete_command();     // "Delete"

void project_definition_dialog();  // menu 13 "Project": dialog 8
void window_defaults_dialog();     // "Window" of menus 13, 16, 17: dialog 13
void form_defaults_dialog();       // menu 16 "Form": dialog 14
void menu_defaults_dialog();       // menu 17 "Menu": dialog 15

// Before functions of the "Window" items: which defaults block dialog 13 edits.
void select_standalone_window_defaults();  // menu 13: offset 120
void select_form_window_defaults();        // menu 16: offset 152
void select_menu_window_defaults();        // menu 17: offset 280

// Start-up: 1 when PROJECTS.LST was read whole, 0 otherwise (the list keeps
// what was read).
int load_project_list();

// Exit command: closes the open object database, if any.
void close_project_database();

// Before function of the "Directory:" field of dialog 8.
void directory_field_hint();

}  // namespace store

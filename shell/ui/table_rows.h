// shell/ui/table_rows.h - the rows of the designer's own UI tables that its
// commands run by number: the FORM row of every property dialog and the
// MENU rows that the main loop, F5 and the project commands open.  The rows
// themselves are defined above the store (the dialogs in dialogs/, the
// menus in shell/); the numbers are here so that every subsystem can run
// them through the table runtime without depending on those definitions.
#pragma once

namespace shell {

// FORM rows of the property dialogs.
enum DialogForm {
    form_window_colour = 0,
    form_window_border = 1,
    form_open_function = 2,
    form_window_title = 3,
    form_function_keys = 4,
    form_string_colour = 5,
    form_object_name = 6,
    form_source_output = 7,
    form_project_definition = 8,
    form_form_information = 9,
    form_field_information = 10,
    form_menu_information = 11,
    form_item_information = 12,
    form_default_window = 13,
    form_default_form = 14,
    form_default_menu = 15,
    form_new_object_name = 16,
    form_header_file = 17,
};

// MENU rows run by number.
enum MenuRow {
    menu_bar = 0,
    menu_window_properties = 8,
    menu_window_text = 9,
    menu_object_kind = 10,
    menu_form = 11,
    menu_field = 12,
    menu_project_defaults = 13,
    menu_menu = 14,
    menu_menu_item = 15,
};

}  // namespace shell

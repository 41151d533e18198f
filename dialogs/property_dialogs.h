// dialogs/property_dialogs.h - the load and unload functions of the
// designer's property dialogs (FORM rows 0 to 17, numbered in
// shell/ui/table_rows.h).  A load function fills
// the running form's field buffers from the object being edited; an unload
// function, given the form's result, stores them back (nothing on -1, Esc).
//
// What they edit is the program-wide state of store/current.h: the current
// window record (and the changed flags of the current window object), the
// current string, form record, field, menu record and item, the work record
// of the project dialogs, and the output path, function name, append flag
// and new-name buffer that the generators and the copy command read.
#pragma once

namespace dialogs {

void load_window_colour();
void unload_window_colour(int result);
void load_window_border();
void unload_window_border(int result);
void load_open_function();
void unload_open_function(int result);
void load_window_title();
void unload_window_title(int result);
void load_function_keys();
void unload_function_keys(int result);
void load_string_colour();
void unload_string_colour(int result);
void unload_object_name(int result);
void load_source_output();
void unload_source_output(int result);
void load_project_definition();
void unload_project_definition(int result);
void load_form_information();
void unload_form_information(int result);
void load_field_information();
void unload_field_information(int result);
void load_menu_information();
void unload_menu_information(int result);
void load_item_information();
void unload_item_information(int result);
void load_default_window();
void unload_default_window(int result);
void load_default_form();
void unload_default_form(int result);
void load_default_menu();
void unload_default_menu(int result);
void unload_new_object_name(int result);
void load_header_file();
void unload_header_file(int result);

// Title of the default window definition dialog: " Default ", then
// "Menu-" or "Form-" for the defaults of menu or form windows, then
// "Window Definition ", centred on the active window's top border.
void default_window_title();

}  // namespace dialogs

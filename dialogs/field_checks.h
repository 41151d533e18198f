// dialogs/field_checks.h - the validate functions of the dialogs' fields:
// name-table checks, identifiers, numbers in a field's range, key names,
// object, project, directory and database names, pictures, item texts that
// must fit their menu, and the two that act as well (the "Add Shadow:"
// answer and the output file's delete-or-append question).
//
// Each KVVALID function answers 0 to accept the field's text (blank padded
// to the field's width) and 1 to keep the cursor in the field; none shows
// a message.  The checks themselves take the text (and, where they need
// them, the limits) so they can be tried without a running form.
#pragma once

#include <cstdint>
#include <string_view>

namespace dialogs {

// ---- checks on a text ----------------------------------------------------
bool prefix_in(std::string_view text, const char* const* table);
bool exact_in(std::string_view text, const char* const* table);
bool is_identifier(std::string_view text);       // blank, or one word
bool is_number_in(std::string_view text, std::int32_t low, std::int32_t high);
bool is_key_name(std::string_view text);
bool is_key_name_or_none(std::string_view text);
bool is_object_name_free(std::string_view text);
// Refuses a blank name and the name of another project in the list
// (`edited` is the position of the project being modified, -1 for a new
// one, so a project keeps its own name).
bool is_project_name_free(std::string_view text, int edited);
bool is_enterable_directory(std::string_view text);
bool is_database_name(std::string_view text);
bool is_valid_picture(std::string_view text);
// interior width of the current menu's window, -1 when there is no menu.
bool fits_width(std::string_view text, int width);
int current_menu_interior();

// ---- KVVALID functions of the FIELD rows ----------------------------------
int valid_foreground(char* text);
int valid_background(char* text);
int valid_border_type(char* text);
int valid_title_position(char* text);
int valid_input_mode(char* text);
int valid_case(char* text);
int valid_justify(char* text);
int valid_menu_type(char* text);
int valid_close_type(char* text);
int valid_centring(char* text);
int valid_yes_no_word(char* text);
int valid_identifier(char* text);
int valid_not_blank(char* text);
int valid_number(char* text);          // the limits of the field's own row
int valid_key_name(char* text);
int valid_key_name_or_none(char* text);
int valid_object_name(char* text);
int valid_project_name(char* text);
int valid_project_directory(char* text);
int valid_database_name(char* text);
int valid_picture(char* text);
int valid_fits_menu(char* text);
int valid_select_character(char* text);

// "Add Shadow:": N skips the shadow colour fields; always accepted.
int add_shadow_answer(char* text);
// File name of the source and header dialogs: an existing file is deleted
// or appended to, as the user answers.
int output_file_name(char* text);

}  // namespace dialogs

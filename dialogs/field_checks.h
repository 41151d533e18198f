// dialogs/field_checks.h - the validate functions of the dialogs' fields:
// name-table checks, C names, numbers in a field's range, key names,
// object, project, directory and database names, pictures, item texts that
// must fit their menu, and the two that act as well (the "Add Shadow:"
// answer and the output file's delete-or-append question).
//
// Each check takes the text (and what else it needs) and answers the
// refusal: the lines that tell the user why the text cannot be taken,
// empty when it is accepted; so the checks can be tried without a running
// form.  Each KVVALID function answers 0 to accept the field's text (blank
// padded to the field's width), or shows its refusal in the message box and
// answers 1 to keep the cursor in the field.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dialogs {

// Why a text is refused, one message box line each; empty: accepted.
using Refusal = std::vector<std::string>;

// ---- checks on a text ----------------------------------------------------
// A name of a table: one that the text begins with (prefix) or equals
// (exact).  `what` names the kind of thing in the message ("foreground
// colour"); `listed` says the field offers the names with F2.
struct NameCheck {
    const char* const* table;
    bool exact;
    const char* what;
    bool listed;
};
Refusal check_name(std::string_view text, const NameCheck& check);
// What keeps a name from being a C name of the generated code: it is not
// made of letters, digits and _ (ASCII) or starts with a digit, it is a
// keyword of C, or it is one of the names that the generated header and
// source use themselves (the tables, their types, the kit calls, ret, main
// and the constants).  The dialogs and the design file reader both ask it.
enum class CNameFault : std::uint8_t { none, not_c_name, keyword, generated_name };
CNameFault c_name_fault(std::string_view name);
// A C name for the generated code (c_name_fault finds nothing in it); blank
// only when `required` is false.  `what` is the kind of name ("function
// name").
Refusal check_c_name(std::string_view text, const char* what, bool required);
bool is_c_keyword(std::string_view word);
// A C name of the user's program (a function, variable or buffer): as
// check_c_name, and no open or stored object of the project has it.
Refusal check_program_name(std::string_view text, const char* what, bool required);
Refusal check_not_blank(std::string_view text, const char* what);
Refusal check_number(std::string_view text, std::int32_t low, std::int32_t high);
Refusal check_key_name(std::string_view text);
Refusal check_key_name_or_none(std::string_view text);
// A name for a new window, form or menu: a C name (it is the object's
// #define in the header) that no open or stored object has.
Refusal check_object_name(std::string_view text);
// Refuses a blank name and the name of another project in the list
// (`edited` is the position of the project being modified, -1 for a new
// one, so a project keeps its own name).
Refusal check_project_name(std::string_view text, int edited);
Refusal check_directory(std::string_view text);
Refusal check_database_name(std::string_view text);
Refusal check_picture(std::string_view text);
// The text (right-trimmed, one closing quote dropped) against the interior
// width of the current menu's window; -1: no menu, anything fits.
Refusal check_fits(std::string_view text, int width);
int current_menu_interior();
// A select character must occur in the item's string; a blank one means
// the item has none.
Refusal check_select_character(char select, std::string_view string);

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
int valid_function_name(char* text);    // C names, blank for none
int valid_variable_name(char* text);
int valid_buffer_name(char* text);      // a field's buffer: a C name, never blank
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

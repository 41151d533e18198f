// dialogs/field_checks.cpp - validate functions of the dialog fields: each
// check says why it refuses, and the validate function shows that in the
// message box.
#include "dialogs/field_checks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "dialogs/names.h"
#include "kvkit.h"
#include "runtime/form_runner.h"
#include "runtime/object_list.h"
#include "runtime/ui_tables.h"
#include "shell/ui/message_box.h"
#include "shell/ui/yes_no_box.h"
#include "store/current.h"
#include "store/project_list.h"
#include "store/project_model.h"
#include "krvnkeys.def"

namespace dialogs {

namespace {

constexpr int accept = 0;
constexpr int refuse = 1;

// Shows a refusal in the message box.
int verdict(const Refusal& why)
{
    if (why.empty())
        return accept;
    std::vector<const char*> lines;
    for (const std::string& line : why)
        lines.push_back(line.c_str());
    lines.push_back(nullptr);
    shell::message_box(lines.data());
    return refuse;
}

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// The names of a table, as lines of at most `width` characters.
std::vector<std::string> name_lines(const char* const* table, std::size_t width = 54)
{
    std::vector<std::string> lines(1);
    for (const char* const* name = table; *name; ++name) {
        std::string& line = lines.back();
        if (!line.empty() && line.size() + 1 + std::strlen(*name) > width)
            lines.emplace_back();
        if (!lines.back().empty())
            lines.back() += ' ';
        lines.back() += *name;
    }
    return lines;
}

constexpr NameCheck foreground_check{names::foreground_colours, false, "foreground colour", true};
constexpr NameCheck background_check{names::background_colours, false, "background colour", true};
constexpr NameCheck border_check{names::border_types, true, "border type", true};
constexpr NameCheck title_check{names::title_positions, true, "title position", true};
constexpr NameCheck input_mode_check{names::input_modes, false, "input mode", true};
constexpr NameCheck case_check{names::case_choices, false, "case", true};
constexpr NameCheck justify_check{names::justify_choices, false, "justification", true};
constexpr NameCheck menu_type_check{names::menu_types, false, "menu type", true};
constexpr NameCheck close_check{names::close_types, false, "close type", true};
constexpr NameCheck centring_check{names::centring, false, "centring", true};
constexpr NameCheck yes_no_check{names::yes_no_words, false, "TRUE or FALSE", false};

// The keywords of C99: none of them can name anything.
constexpr std::string_view c_keywords[] = {
    "auto",     "break",    "case",     "char",     "const",    "continue", "default",
    "do",       "double",   "else",     "enum",     "extern",   "float",    "for",
    "goto",     "if",       "inline",   "int",      "long",     "register", "restrict",
    "return",   "short",    "signed",   "sizeof",   "static",   "struct",   "switch",
    "typedef",  "union",    "unsigned", "void",     "volatile", "while",    "_Bool",
    "_Complex", "_Imaginary"};

// The names that generated code spells out itself besides the user's: the
// seven tables and their record types, the kit calls of the generated
// functions, their local ret, main, and the constants that no name table
// below holds.  A #define or function of the same name would replace or
// clash with them.
constexpr std::string_view generated_words[] = {
    "WINDOW",  "WIN_STRING", "FUNC_KEY", "FORM",    "FIELD",   "MENU",    "MENU_ITEM",
    "window",  "win_string", "func_key", "form",    "field",   "menu",    "menu_item",
    "Wopen",   "WpopUp",     "Wshadow",  "Wtitle",  "Wprts",   "WprtCen", "KbndSet",
    "EntDef",  "EntDis",     "EntKey",   "EntOpt",  "EntSep",  "EntFld",  "FldKey",
    "FldFun",  "EntGet",     "MnuDef",   "MnuTxt",  "MnuItm",  "ItmFun",  "ItmTxt",
    "MnuEnd",  "MnuGet",     "ret",      "main",    "NULL",    "ERR_NUL", "BOX_EXP",
    "_BLINK",  "FLD_NUL",    "ITM_NOR"};

// A name the generated header or source uses itself: one of the words
// above or a name of the tables in which it writes colours, borders,
// centring, title positions, entry modes, flags, menu types, truth values
// and keys.
bool is_generated_name(std::string_view word)
{
    if (std::find(std::begin(generated_words), std::end(generated_words), word) !=
        std::end(generated_words))
        return true;
    // The case, justify and close choices are field and item flags below;
    // "NONE" (no centring) is written as 0.
    for (const char* const* table :
         {names::foreground_colours, names::background_colours, names::border_types,
          names::title_positions, names::centring + 1, names::input_modes, names::yes_no_words,
          names::menu_types})
        if (runtime::find_name(word, table) >= 0)
            return true;
    for (const char* flag : names::field_flag_names)
        if (flag && word == flag)
            return true;
    for (const char* flag : names::item_flag_names)
        if (word == flag)
            return true;
    for (const names::KeyName& key : names::key_table())
        if (word == key.name)
            return true;
    return word == names::no_key_name;
}

// ASCII only, whatever the locale: a byte above 0x7F is no part of a C name.
bool c_name_character(char c, bool first)
{
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    return letter || (!first && c >= '0' && c <= '9');
}

}  // namespace

Refusal check_name(std::string_view text, const NameCheck& check)
{
    const bool found = check.exact ? runtime::find_name(names::right_trim(text), check.table) >= 0
                                   : runtime::find_name_prefix(text, check.table) >= 0;
    if (found)
        return {};
    const std::string_view typed = names::right_trim(text);
    Refusal why{typed.empty() ? std::string("No ") + check.what + " is given."
                              : quoted(typed) + " is not a " + check.what + "."};
    if (check.listed)
        why.emplace_back(check.exact ? "It must be one of these (F2 lists them):"
                                     : "It must begin with one of these (F2 lists them):");
    else
        why.emplace_back(check.exact ? "It must be one of these:" : "It must begin with one of these:");
    for (std::string& line : name_lines(check.table))
        why.push_back(std::move(line));
    return why;
}

bool is_c_keyword(std::string_view word)
{
    return std::find(std::begin(c_keywords), std::end(c_keywords), word) != std::end(c_keywords);
}

CNameFault c_name_fault(std::string_view name)
{
    bool valid = !name.empty();
    for (std::size_t i = 0; i < name.size(); ++i)
        valid = valid && c_name_character(name[i], i == 0);
    if (!valid)
        return CNameFault::not_c_name;
    if (is_c_keyword(name))
        return CNameFault::keyword;
    if (is_generated_name(name))
        return CNameFault::generated_name;
    return CNameFault::none;
}

Refusal check_c_name(std::string_view text, const char* what, bool required)
{
    const std::string_view name = names::right_trim(text);
    if (name.empty()) {
        if (!required)
            return {};
        return {std::string("A ") + what + " is needed: the generated code",
                "names it in C."};
    }
    switch (c_name_fault(name)) {
    case CNameFault::not_c_name:
        return {quoted(name) + " cannot be a " + what + ": a C name is made",
                "of letters, digits and _ and does not start",
                "with a digit."};
    case CNameFault::keyword:
        return {quoted(name) + " cannot be a " + what + ": it is a",
                "keyword of C."};
    case CNameFault::generated_name:
        return {quoted(name) + " cannot be a " + what + ": the",
                "generated code uses that name itself."};
    case CNameFault::none:
        break;
    }
    return {};
}

Refusal check_program_name(std::string_view text, const char* what, bool required)
{
    if (Refusal why = check_c_name(text, what, required); !why.empty())
        return why;
    const std::string_view name = names::right_trim(text);
    if (name.empty() || (store::name_in_use(name) == 0 && store::stored_name(name) == 0))
        return {};
    return {quoted(name) + " cannot be a " + what + ": an",
            "object of the project has that name,",
            "and its #define in the header would take",
            "its place in the generated code."};
}

Refusal check_not_blank(std::string_view text, const char* what)
{
    if (!names::is_blank(text))
        return {};
    return {std::string("The ") + what + " must not be blank."};
}

Refusal check_number(std::string_view text, std::int32_t low, std::int32_t high)
{
    const std::string digits(names::right_trim(text));
    const long value = std::strtol(digits.c_str(), nullptr, 10);
    if (low <= value && value <= high)
        return {};
    return {quoted(digits) + " is not a number from " + std::to_string(low) + " to " +
            std::to_string(high) + "."};
}

namespace {

bool names_a_key(std::string_view name, bool prefix)
{
    for (const names::KeyName& row : names::key_table())
        if (prefix ? name.starts_with(row.name) : name == row.name)
            return true;
    return false;
}

Refusal not_a_key(std::string_view name, const char* or_what)
{
    return {quoted(name) + " is not the name of a key" + or_what + ".",
            "On entering the field press F2 and then the key:",
            "its name is typed for you."};
}

}  // namespace

Refusal check_key_name(std::string_view text)
{
    const std::string_view name = names::right_trim(text);
    return names_a_key(name, false) ? Refusal{} : not_a_key(name, "");
}

Refusal check_key_name_or_none(std::string_view text)
{
    const std::string_view name = names::right_trim(text);
    return name == "NONE" || names_a_key(name, true) ? Refusal{} : not_a_key(name, " nor NONE");
}

Refusal check_object_name(std::string_view text)
{
    if (names::is_blank(text))
        return {"The object needs a name: it is its #define", "in the header file."};
    if (Refusal why = check_c_name(text, "name", true); !why.empty()) {
        why.emplace_back("(An object's name is its #define in the header.)");
        return why;
    }
    const std::string_view name = names::right_trim(text);
    if (store::name_in_use(text) != 0)
        return {"An open object is called " + std::string(name) + " already."};
    if (store::stored_name(text) != 0)
        return {"The project holds an object called " + std::string(name), "already."};
    return {};
}

Refusal check_project_name(std::string_view text, int edited)
{
    if (names::is_blank(text))
        return {"The project needs a name."};
    const int found = store::find_project_name(store::current().project_list, text);
    if (found < 0 || found == edited)
        return {};
    return {"There is a project called " + std::string(names::right_trim(text)) + " already."};
}

Refusal check_directory(std::string_view text)
{
    if (names::is_blank(text))
        return {"The project needs a directory."};
    const std::string directory(names::right_trim(text));
    if (directory.ends_with('/'))
        return {"The directory must not end in /."};
    // Enter it and come back, so the current directory is unchanged.
    const int here = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (here < 0)
        return {"The current directory cannot be opened:", std::strerror(errno)};
    const bool entered = chdir(directory.c_str()) == 0;
    const int error = errno;
    const bool back = fchdir(here) == 0;
    close(here);
    if (!entered)
        return {"The directory cannot be entered:", directory, std::strerror(error) + std::string(".")};
    if (!back)
        return {"The designer cannot return to its own directory."};
    return {};
}

Refusal check_database_name(std::string_view text)
{
    if (names::is_blank(text))
        return {"The database needs a name."};
    const std::string_view name = names::right_trim(text);
    if (name.find_first_of(" ./") == std::string_view::npos)
        return {};
    return {"A database name has no blank, no period and no '/':",
            "KORVANE adds .DDD and .III itself."};
}

Refusal check_picture(std::string_view text)
{
    const std::string picture(names::right_trim(text));
    if (PicWidth(picture.c_str()) > 0)
        return {};
    return {picture.empty() ? std::string("The field needs a picture.")
                            : "This picture is not valid, or has no input position.",
            "Input positions: 9 # % $ ? X * A U L M H D T Y F P W,",
            "<abc> or [a-z]; text in quotes is shown as it is."};
}

Refusal check_fits(std::string_view text, int width)
{
    std::string_view t = names::right_trim(text);
    if (t.ends_with('"'))
        t.remove_suffix(1);
    if (width < 0 || static_cast<int>(t.size()) <= width)
        return {};
    return {"The text is " + std::to_string(t.size()) + " characters long; the menu's",
            "window has room for " + std::to_string(width) + "."};
}

int current_menu_interior()
{
    const store::MenuObject* menu = store::current().menu;
    if (!menu || !menu->window || !menu->window->record)
        return -1;
    const store::WindowRecord& w = *menu->window->record;
    return w.right - w.left - 1 + ((w.box_type & 0x7F) == BOX_SPA ? 2 : 0);
}

Refusal check_select_character(char select, std::string_view string)
{
    if (select == ' ' || select == '\0' || string.find(select) != std::string_view::npos)
        return {};
    return {quoted(std::string_view(&select, 1)) + " does not occur in the item's string:",
            "the select character is one of its letters."};
}

int valid_foreground(char* text) { return verdict(check_name(text, foreground_check)); }
int valid_background(char* text) { return verdict(check_name(text, background_check)); }
int valid_border_type(char* text) { return verdict(check_name(text, border_check)); }
int valid_title_position(char* text) { return verdict(check_name(text, title_check)); }
int valid_input_mode(char* text) { return verdict(check_name(text, input_mode_check)); }
int valid_case(char* text) { return verdict(check_name(text, case_check)); }
int valid_justify(char* text) { return verdict(check_name(text, justify_check)); }
int valid_menu_type(char* text) { return verdict(check_name(text, menu_type_check)); }
int valid_close_type(char* text) { return verdict(check_name(text, close_check)); }
int valid_centring(char* text) { return verdict(check_name(text, centring_check)); }
int valid_yes_no_word(char* text) { return verdict(check_name(text, yes_no_check)); }
int valid_function_name(char* text) { return verdict(check_program_name(text, "function name", false)); }
int valid_variable_name(char* text) { return verdict(check_program_name(text, "variable name", false)); }
int valid_buffer_name(char* text) { return verdict(check_program_name(text, "buffer name", true)); }
int valid_not_blank(char* text) { return verdict(check_not_blank(text, "field name")); }
int valid_key_name(char* text) { return verdict(check_key_name(text)); }
int valid_key_name_or_none(char* text) { return verdict(check_key_name_or_none(text)); }
int valid_object_name(char* text) { return verdict(check_object_name(text)); }
int valid_project_directory(char* text) { return verdict(check_directory(text)); }
int valid_database_name(char* text) { return verdict(check_database_name(text)); }
int valid_picture(char* text) { return verdict(check_picture(text)); }
int valid_fits_menu(char* text) { return verdict(check_fits(text, current_menu_interior())); }

int valid_project_name(char* text)
{
    return verdict(check_project_name(text, store::current().edited_project));
}

int valid_number(char* text)
{
    const runtime::Tables& t = runtime::tables();
    const runtime::FORM& f = t.form[runtime::current_form];
    const runtime::FIELD& row = t.field[f.first_field + runtime::current_field_index()];
    return verdict(check_number(text, row.limit_low, row.limit_high));
}

int valid_select_character(char* text)
{
    // The item's string as typed so far: the dialog's first field.
    const char* string = runtime::form_buffer(runtime::current_form, 0);
    return verdict(check_select_character(text[0], string ? std::string_view(string) : ""));
}

// Answering N skips the shadow colour fields by accepting the form at once:
// Ctrl-Enter accepts it from any field.  (Typing Esc first, to drop what the
// next field offers, is not needed here and would leave the form with -1 in
// this kit, losing the dialog's changes.)  The unload then stores no shadow.
int add_shadow_answer(char* text)
{
    if (text[0] == 'N')
        KeyPut(CTRL_ENTER);
    return accept;
}

// An existing output file is asked about once per dialog run: Append keeps
// it for the generator to add to; Delete removes it at once.  Esc at the
// question keeps the file and the cursor in the field, so that no file is
// lost to a question the user backed out of; a file that cannot be removed
// keeps the cursor there too, so that nothing is appended to it unasked.
int output_file_name(char* text)
{
    store::Current& c = store::current();
    if (c.append_output)
        return accept;
    const std::string path(names::right_trim(text));
    struct stat st;
    if (path.empty() || stat(path.c_str(), &st) != 0)
        return accept;
    const int reply = shell::ask(VidRows() / 2 - 7, VidCols() / 2 - 17, BOX_DBL, 0x1E, 8, 0, "DA",
                                 'A', "Delete or Append the current file?");
    if (reply == -1)
        return verdict({"The file is kept: answer D to delete it or A to",
                        "append to it, or type another file name."});
    if (reply == 'A') {
        c.append_output = true;
        return accept;
    }
    if (std::remove(path.c_str()) != 0)
        return verdict({"The file cannot be deleted:", std::strerror(errno) + std::string(".")});
    c.append_output = false;
    return accept;
}

}  // namespace dialogs

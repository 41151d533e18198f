// dialogs/field_checks.cpp - validate functions of the dialog fields.
#include "dialogs/field_checks.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "dialogs/names.h"
#include "kvkit.h"
#include "runtime/form_runner.h"
#include "runtime/object_list.h"
#include "runtime/ui_tables.h"
#include "shell/utility.h"
#include "store/current.h"
#include "store/project_list.h"
#include "store/project_model.h"
#include "krvnkeys.def"

namespace dialogs {

namespace {

constexpr int accept = 0;
constexpr int refuse = 1;

int answer(bool ok) { return ok ? accept : refuse; }

}  // namespace

bool prefix_in(std::string_view text, const char* const* table)
{
    return runtime::find_name_prefix(text, table) >= 0;
}

bool exact_in(std::string_view text, const char* const* table)
{
    return runtime::find_name(names::right_trim(text), table) >= 0;
}

bool is_identifier(std::string_view text)
{
    return names::right_trim(text).find(' ') == std::string_view::npos;
}

bool is_number_in(std::string_view text, std::int32_t low, std::int32_t high)
{
    const std::string digits(names::right_trim(text));
    const long value = std::strtol(digits.c_str(), nullptr, 10);
    return low <= value && value <= high;
}

bool is_key_name(std::string_view text)
{
    const std::string_view name = names::right_trim(text);
    for (const names::KeyName& row : names::key_table())
        if (name == row.name)
            return true;
    return false;
}

bool is_key_name_or_none(std::string_view text)
{
    const std::string_view name = names::right_trim(text);
    if (name == "NONE")
        return true;
    for (const names::KeyName& row : names::key_table())
        if (name.starts_with(row.name))
            return true;
    return false;
}

bool is_object_name_free(std::string_view text)
{
    if (names::is_blank(text))
        return false;
    return store::name_in_use(text) == 0 && store::stored_name(text) == 0;
}

bool is_project_name_free(std::string_view text, int edited)
{
    if (names::is_blank(text))
        return false;
    const int found = store::find_project_name(store::current().project_list, text);
    return found < 0 || found == edited;
}

bool is_enterable_directory(std::string_view text)
{
    if (names::is_blank(text))
        return false;
    const std::string directory(names::right_trim(text));
    if (directory.ends_with('/'))
        return false;
    // Enter it and come back, so the current directory is unchanged.
    const int here = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (here < 0)
        return false;
    const bool entered = chdir(directory.c_str()) == 0;
    const bool back = fchdir(here) == 0;
    close(here);
    return entered && back;
}

bool is_database_name(std::string_view text)
{
    if (names::is_blank(text))
        return false;
    const std::string_view name = names::right_trim(text);
    return name.find_first_of(" ./") == std::string_view::npos;
}

bool is_valid_picture(std::string_view text)
{
    const std::string picture(names::right_trim(text));
    return PicWidth(picture.c_str()) > 0;
}

bool fits_width(std::string_view text, int width)
{
    std::string_view t = names::right_trim(text);
    if (t.ends_with('"'))
        t.remove_suffix(1);
    return width < 0 || static_cast<int>(t.size()) <= width;
}

int current_menu_interior()
{
    const store::MenuObject* menu = store::current().menu;
    if (!menu || !menu->window || !menu->window->record)
        return -1;
    const store::WindowRecord& w = *menu->window->record;
    return w.right - w.left - 1 + ((w.box_type & 0x7F) == BOX_SPA ? 2 : 0);
}

int valid_foreground(char* text) { return answer(prefix_in(text, names::foreground_colours)); }
int valid_background(char* text) { return answer(prefix_in(text, names::background_colours)); }
int valid_border_type(char* text) { return answer(exact_in(text, names::border_types)); }
int valid_title_position(char* text) { return answer(exact_in(text, names::title_positions)); }
int valid_input_mode(char* text) { return answer(prefix_in(text, names::input_modes)); }
int valid_case(char* text) { return answer(prefix_in(text, names::case_choices)); }
int valid_justify(char* text) { return answer(prefix_in(text, names::justify_choices)); }
int valid_menu_type(char* text) { return answer(prefix_in(text, names::menu_types)); }
int valid_close_type(char* text) { return answer(prefix_in(text, names::close_types)); }
int valid_centring(char* text) { return answer(prefix_in(text, names::centring)); }
int valid_yes_no_word(char* text) { return answer(prefix_in(text, names::yes_no_words)); }
int valid_identifier(char* text) { return answer(is_identifier(text)); }
int valid_not_blank(char* text) { return answer(!names::is_blank(text)); }
int valid_key_name(char* text) { return answer(is_key_name(text)); }
int valid_key_name_or_none(char* text) { return answer(is_key_name_or_none(text)); }
int valid_object_name(char* text) { return answer(is_object_name_free(text)); }
int valid_project_directory(char* text) { return answer(is_enterable_directory(text)); }
int valid_database_name(char* text) { return answer(is_database_name(text)); }
int valid_picture(char* text) { return answer(is_valid_picture(text)); }
int valid_fits_menu(char* text) { return answer(fits_width(text, current_menu_interior())); }

int valid_project_name(char* text)
{
    return answer(is_project_name_free(text, store::current().edited_project));
}

int valid_number(char* text)
{
    const runtime::Tables& t = runtime::tables();
    const runtime::FORM& f = t.form[runtime::current_form];
    const runtime::FIELD& row = t.field[f.first_field + runtime::current_field_index()];
    return answer(is_number_in(text, row.limit_low, row.limit_high));
}

int valid_select_character(char* text)
{
    // The item's string as typed so far: the dialog's first field.
    const char* string = runtime::form_buffer(runtime::current_form, 0);
    return answer(string && std::string_view(string).find(text[0]) != std::string_view::npos);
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
// lost to a question the user backed out of.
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
        return refuse;
    c.append_output = reply == 'A';
    if (!c.append_output)
        std::remove(path.c_str());
    return accept;
}

}  // namespace dialogs

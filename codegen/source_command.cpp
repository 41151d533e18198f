// codegen/source_command.cpp - the source command: dialog, file, dispatch.
#include "codegen/source_command.h"

#include <ctime>
#include <string>

#include "codegen/code_text.h"
#include "codegen/form_source.h"
#include "codegen/menu_source.h"
#include "codegen/output_file.h"
#include "dialogs/names.h"
#include "runtime/form_runner.h"
#include "shell/ui/message_box.h"
#include "shell/ui/table_rows.h"

namespace codegen {

namespace {

// Takes a request from the dialog to a finished file. source_command settles the object, the
// dialog and the function name before it opens the file, so a refused request never touches it;
// write_current_source then picks the writer for the current kind, and closing the file decides
// between success and the message box.
constexpr int kind_window = 0;
constexpr int kind_menu = 1;
constexpr int kind_form = 2;

// Menus and forms need their window's record too, because the menu writer, for one, dereferences
// it without a test. An unknown kind counts as no object.
bool has_current_object(const store::Current& c)
{
    switch (c.current_kind) {
    case kind_window:
        return c.window && c.window->record;
    case kind_menu:
        return c.menu && c.menu->record && c.menu->window && c.menu->window->record;
    case kind_form:
        return c.form && c.form->record && c.form->window && c.form->window->record;
    default:
        return false;
    }
}

}  // namespace

bool write_current_source(std::FILE* out, const SourceFrame& frame, store::Current& state)
{
    // Guards the dereferences below, and rules out unknown kinds, so the switch needs no default.
    if (!has_current_object(state))
        return false;
    switch (state.current_kind) {
    case kind_window:
        write_window_source(out, frame, *state.window);
        break;
    case kind_menu:
        write_menu_source(out, frame, *state.menu, {.open_menus = &state.open_menus});
        break;
    case kind_form:
        write_form_source(out, frame, *state.form);
        break;
    }
    return true;
}

void source_command()
{
    store::Current& c = store::current();
    if (c.selection_kind < 0 || !has_current_object(c))
        return;
    if (runtime::run_form(shell::form_source_output) == -1)
        return;
    // A blank name would give a function without a name, which no compiler
    // takes; a file that cannot be opened would leave the user believing the
    // code was written.  Both are said, and nothing is written.
    if (names::is_blank(trimmed(c.function_name))) {
        static const char* const no_name[] = {"The source code needs a", "function name.",
                                              "Nothing was written.", nullptr};
        shell::message_box(no_name);
        return;
    }
    // The frame holds only a view of this string, so it must outlive the writing.
    const std::string path = trimmed(c.output_path);
    OutputFile out;
    if (!out.open(path)) {
        tell_output_failure("The source file could not be opened:", path, out.reason());
        return;
    }
    const std::time_t now = std::time(nullptr);
    SourceFrame frame{.path = path, .function = c.function_name, .append = c.append_output};
    // If the time cannot be converted, the frame keeps its zeroed date and the source is still
    // written.
    if (const std::tm* local = std::localtime(&now))
        frame.when = *local;
    write_current_source(out.get(), frame, c);
    // The writers don't check their fprintf calls; a failed write stays in the stream's error flag
    // and comes to light here.
    if (!out.close())
        tell_output_failure("The source file could not be written:", path, out.reason());
}

}  // namespace codegen

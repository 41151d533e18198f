// Writes a C file made of generated code: a header of a small project (a
// window with strings and keys, a form with fields, a bar menu with a
// pull-down) and the source functions of the same window, form and menu,
// after the declarations of the functions and variables they name.  The
// CTest test that follows compiles it against the SDK headers.
#include <cstdio>

#include "codegen/form_source.h"
#include "codegen/header_file.h"
#include "codegen/menu_source.h"
#include "codegen/source_frame.h"
#include "fixtures.h"
#include "krvnkeys.def"

using namespace fixtures;

namespace {

// Goes to the output first, because the tables and calls after it use these names and C needs them
// declared. Buffers have room for the terminating 0: "UUUU" needs name[5] and "99" needs age[3].
const char* const declarations =
    "/* What the generated code names: the program's own functions and buffers. */\n"
    "#include \"kvkit.h\"\n\n"
    "void show_help(void);\nvoid draw_logo(void);\nvoid open_file(void);\nvoid grey_items(void);\n"
    "void before_x(void);\nvoid after_age(void);\nvoid edit_load(void);\n"
    "void edit_unload(int result);\nint my_key(void);\nint check_age(char *text);\n"
    "int last_key;\nchar name[5];\nchar age[3];\nchar code[8];\n\n";

// Builds a window with most optional parts set, so that the compiled output covers their generated
// forms. main() calls it again for the source function, so the header and the function describe
// equal windows.
std::unique_ptr<store::WindowObject> main_window()
{
    store::WindowRecord r = window_record("MAIN", 5, 10, 15, 60);
    r.box_type = 1;
    r.shadow_attr = 0x08;
    r.title_pos = 2;
    put(r.title, "Main \"");
    put(r.open_fn, "draw_logo");
    // The cast makes the conversion explicit, as 0xB1 does not fit a signed char.
    r.fill_char = static_cast<char>(0xB1);
    // The counts are set by hand before the lists are filled, so they must match the append calls
    // below.
    r.string_count = 2;
    r.key_count = 2;
    auto w = window_object(r);
    append(w->strings, string_record("MAIN", 0, 1, 2, "Say \"hi\", it's me"));
    append(w->strings, string_record("MAIN", 1, 3, 0, "Centred", true));
    append(w->func_keys, key_record("MAIN", 0, KEY_F1, "show_help"));
    // A key with an empty function name and a second key instead, next to one that does name a
    // function.
    append(w->func_keys, key_record("MAIN", 1, KEY_F2, "", KEY_ESC));
    return w;
}

// Every function and variable named here also has to be in the declarations text, or the generated
// C file does not compile. field_count must match the three fields appended at the end.
std::unique_ptr<store::FormObject> edit_form()
{
    auto f = std::make_unique<store::FormObject>();
    store::WindowRecord w = window_record("EDIT", 2, 4, 12, 50, store::type_form_window);
    put(w.title, "Edit");
    f->window = window_object(w);
    store::FormRecord r = form_record("EDIT");
    r.global_insert = 1;
    r.help = 4;
    put(r.get_key_fn, "my_key");
    put(r.terminator, "last_key");
    put(r.separators, "\" ,.\"");
    put(r.load_fn, "edit_load");
    put(r.unload_fn, "edit_unload");
    r.field_count = 3;
    f->record = std::make_unique<store::FormRecord>(r);
    store::FieldRecord n = field_record("EDIT", 0, 0, 7, "name", "UUUU");
    n.options = 0x2004;
    n.hot_key = KEY_F3;
    store::FieldRecord a = field_record("EDIT", 1, 1, 7, "age", "99");
    put(a.validate_fn, "check_age");
    put(a.after_fn, "after_age");
    // Mixes a quoted literal, an angle-bracket list, digits and a range with blanks between them,
    // so the picture passes through both the normaliser and the quote escaping.
    store::FieldRecord c = field_record("EDIT", 2, 2, 7, "code", "\"No\" <abc> 99 [a-z]");
    append(f->fields, n);
    append(f->fields, a);
    append(f->fields, c);
    return f;
}

// Common part of the two menus. The item count is left to the callers, which set it after
// appending their items.
std::unique_ptr<store::MenuObject> menu(std::string_view name, int type, int top, int left,
                                        int bottom, int right)
{
    auto m = std::make_unique<store::MenuObject>();
    store::WindowRecord w = window_record(name, top, left, bottom, right, store::type_menu_window);
    w.box_type = 0x80;
    put(w.open_fn, "grey_items");
    m->window = window_object(w);
    m->record = std::make_unique<store::MenuRecord>(menu_record(name, type));
    return m;
}

std::unique_ptr<store::MenuObject> bar_menu()
{
    auto bar = menu("BAR", 0, 0, 0, 2, 79);
    // The last argument links this item to the other menu by name, so it must equal the name given
    // in pull_menu().
    store::MenuItemRecord file = item_record("BAR", 0, 0, 1, "File", 'F', "PULL");
    put(file.text_line, "Files");
    file.options = 0x0001;
    // The quick character is an apostrophe, which must be escaped in the generated character
    // constant; the item text contains one as well.
    store::MenuItemRecord quit = item_record("BAR", 1, 0, 10, "Quit it's", '\'');
    put(quit.before_fn, "before_x");
    quit.hot_key = ALT_X;
    append(bar->items, file);
    append(bar->items, quit);
    bar->record->item_count = 2;
    return bar;
}

std::unique_ptr<store::MenuObject> pull_menu()
{
    auto pull = menu("PULL", 1, 1, 1, 4, 20);
    // NOSUCH names no menu that is stored here, so the output must still compile when an item's
    // link leads nowhere.
    store::MenuItemRecord open = item_record("PULL", 0, 0, 0, "Open", 'O', "NOSUCH");
    put(open.select_fn, "open_file");
    append(pull->items, open);
    pull->record->item_count = 1;
    return pull;
}

// Stores each record together with its lists, and stops at the first add that fails. Form and menu
// windows are records of their own and have to be added besides the form or menu record.
bool store_objects(Database& data)
{
    auto w = main_window();
    auto f = edit_form();
    auto bar = bar_menu();
    auto pull = pull_menu();
    return data.add(*w->record) >= 0 && data.add_all(w->strings) && data.add_all(w->func_keys) &&
           data.add(*f->record) >= 0 && data.add(*f->window->record) >= 0 &&
           data.add_all(f->fields) && data.add(*bar->record) >= 0 &&
           data.add(*bar->window->record) >= 0 && data.add_all(bar->items) &&
           data.add(*pull->record) >= 0 && data.add(*pull->window->record) >= 0 &&
           data.add_all(pull->items);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.c\n", argv[0]);
        return 2;
    }
    Database data("sample");
    // The objects must be stored before write_header runs, since it reads them from the database
    // file and index.
    if (data.file() < 0 || !store_objects(data))
        return 1;
    std::FILE* out = std::fopen(argv[1], "w");
    if (!out)
        return 1;
    std::fputs(declarations, out);
    // The result is kept rather than acted on at once, so the file is still completed and closed;
    // the exit code takes it into account at the end.
    const int rc = codegen::write_header(out, data.file(), data.index(), fixed_time(), 1,
                                         data.dir().string());
    codegen::SourceFrame frame{.path = argv[1], .function = "OpenMain", .when = fixed_time()};
    codegen::write_window_source(out, frame, *main_window());
    // Set once the window function is written, because the form and menu functions follow it in
    // the same file.
    frame.append = true;
    frame.function = "RunEdit";
    codegen::write_form_source(out, frame, *edit_form());
    frame.function = "RunBar";
    // The call below passes no database, so the pull-down that the bar refers to is handed over as
    // an open menu. The list must live until that call returns.
    codegen::OpenMenus open;
    open.append(pull_menu());
    codegen::write_menu_source(out, frame, *bar_menu(), {.open_menus = &open});
    // Closing flushes buffered output, so a late write error shows up only in this result.
    return std::fclose(out) == 0 && rc == 0 ? 0 : 1;
}

// Writes a C program made of generated code whose texts are as hostile to
// C literals as stored records can be: backslashes (one at the end of a
// text, "\n" and "\c" typed as two characters), both quotes, trigraph
// sequences, control bytes, DEL and bytes above 0x7F (the shade and block
// characters, an accented letter), and the 0xB1 fill.  The header of the
// project, the window, form and menu functions and a main() follow each
// other.
//
// main() compares every text of the header's tables with the stored bytes
// (written out here as hex, not as literals), fills the screen with the
// window row's fill character, runs the generated window function, shows
// the header's texts in a second window and the comparison's result on the
// bottom row, waits for a key, then runs the generated menu, whose item's
// description shows on the last screen row.  The terminal test compiles it
// with gcc and clang, warnings as errors, runs it and reads the screen.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "codegen/form_source.h"
#include "codegen/header_file.h"
#include "codegen/menu_source.h"
#include "codegen/source_frame.h"
#include "fixtures.h"
#include "krvnkeys.def"

using namespace fixtures;

namespace {

// The stored texts ("?\?" keeps this file itself free of trigraphs).  A
// string record's text is written as stored; titles, item texts and
// descriptions lose trailing blanks and one closing quote, so none of these
// ends in either.
const std::string title = "T\\ \"q\" ?\?! \x82";
const std::vector<std::string> strings = {
    "C:\\dir\\",
    "a\\nb \\c",
    "say \"hi\" it's ?\?! ?\?= ?\?/",
    "\x01\x02\x7F\x82\xB1\xDB",
    std::string("\x01") + "7 \x01" + "77",
};
const std::string item_text = "It's ?\?! \\";
const std::string description = "Back\\slash \"q\" \x82";
const std::string separators = "\" ,.\\\"";  // typed as a C string: " ,.\"
const std::string picture = "'a\"b' 99";

const char* const declarations =
    "/* What the generated code names: the program's own functions and buffers. */\n"
    "#include <string.h>\n"
    "#include \"kvkit.h\"\n\n"
    "char code[7];\n\n";

std::unique_ptr<store::WindowObject> hostile_window()
{
    store::WindowRecord r = window_record("HOSTILE", 1, 2, 8, 77);
    r.box_type = 1;
    put(r.title, title);
    r.fill_char = static_cast<char>(0xB1);
    r.string_count = static_cast<int16_t>(strings.size());
    auto w = window_object(r);
    for (std::size_t i = 0; i < strings.size(); ++i)
        append(w->strings, string_record("HOSTILE", static_cast<uint32_t>(i), static_cast<int>(i), 1,
                                         strings[i]));
    return w;
}

std::unique_ptr<store::FormObject> hostile_form()
{
    auto f = std::make_unique<store::FormObject>();
    f->window = window_object(window_record("FORMX", 2, 4, 12, 50, store::type_form_window));
    store::FormRecord r = form_record("FORMX");
    put(r.separators, separators);
    r.field_count = 1;
    f->record = std::make_unique<store::FormRecord>(r);
    append(f->fields, field_record("FORMX", 0, 0, 7, "code", picture));
    return f;
}

std::unique_ptr<store::MenuObject> hostile_menu()
{
    auto m = std::make_unique<store::MenuObject>();
    m->window = window_object(window_record("MENUX", 0, 0, 2, 79, store::type_menu_window));
    m->record = std::make_unique<store::MenuRecord>(menu_record("MENUX", 0));
    m->record->text_row = 24;
    m->record->item_width = 0;  // the field is the whole text and its gaps
    store::MenuItemRecord item = item_record("MENUX", 0, 0, 1, item_text, '\'');
    put(item.text_line, description);
    append(m->items, item);
    m->record->item_count = 1;
    return m;
}

bool store_objects(Database& data)
{
    auto w = hostile_window();
    auto f = hostile_form();
    auto m = hostile_menu();
    return data.add(*w->record) >= 0 && data.add_all(w->strings) && data.add(*f->record) >= 0 &&
           data.add(*f->window->record) >= 0 && data.add_all(f->fields) &&
           data.add(*m->record) >= 0 && data.add(*m->window->record) >= 0 &&
           data.add_all(m->items);
}

// A C array holding the bytes of text and a terminating 0, in hex.
std::string hex_array(const std::string& name, std::string_view text)
{
    std::string out = "static const unsigned char " + name + "[] = {";
    char byte[8];
    for (const char c : text) {
        std::snprintf(byte, sizeof byte, "0x%02X, ", static_cast<unsigned char>(c));
        out += byte;
    }
    return out + "0};\n";
}

// main(): the comparisons, then the screen.
std::string main_program()
{
    std::string out = "\n/* The stored bytes of every text, to compare the literals with. */\n";
    out += hex_array("want_title", title);
    for (std::size_t i = 0; i < strings.size(); ++i)
        out += hex_array("want_string" + std::to_string(i), strings[i]);
    out += hex_array("want_item", item_text);
    out += hex_array("want_description", description);
    out += hex_array("want_separators", " ,.\\");
    out += hex_array("want_picture", "'a\"b'99");
    out += "\n#define SAME(text, want) (strcmp((text), (const char *)(want)) == 0)\n\n"
           "int main(void)\n{\n"
           "    int wrong = 0, i;\n"
           "    const unsigned char *want_strings[] = {want_string0, want_string1, want_string2,\n"
           "                                           want_string3, want_string4};\n"
           "    wrong += !SAME(window[0].title, want_title);\n"
           "    for (i = 0; i < 5; ++i)\n"
           "        wrong += !SAME(win_string[i].text, want_strings[i]);\n"
           "    wrong += !SAME(menu_item[0].text, want_item);\n"
           "    wrong += !SAME(menu_item[0].description, want_description);\n"
           "    wrong += menu_item[0].quick_char != '\\x27';\n"
           "    wrong += !SAME(form[0].separators, want_separators);\n"
           "    wrong += !SAME(field[0].picture, want_picture);\n"
           "    wrong += (unsigned char)window[0].fill_char != 0xB1;\n"
           "\n"
           "    if (KitInit() != 0)\n"
           "        return 1;\n"
           "    VidFill((unsigned char)window[0].fill_char, 0x07);\n"
           "    OpenHostile();\n"
           "    Wopen(10, 2, 17, 77, BOX_SNG, 0x07, 0x07);\n"
           "    Wtitle(window[0].title, TTL_LFT, 0x07);\n"
           "    for (i = 0; i < 5; ++i)\n"
           "        Wprts(i, 1, 0x07, win_string[i].text);\n"
           "    Wprts(5, 1, 0x07, menu_item[0].text);\n"
           "    Wprts(5, 30, 0x07, menu_item[0].description);\n"
           "    Wopen(24, 0, 24, 79, BOX_SPA, 0x07, 0x07);\n"
           "    Wprts(0, 0, 0x07, wrong ? \"header literals: WRONG\" : \"header literals: ok\");\n"
           "    KeyGet();\n"
           "    RunMenux();\n"
           "    KitEnd();\n"
           "    return wrong != 0;\n"
           "}\n";
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.c\n", argv[0]);
        return 2;
    }
    Database data("literals");
    if (data.file() < 0 || !store_objects(data))
        return 1;
    std::FILE* out = std::fopen(argv[1], "w");
    if (!out)
        return 1;
    std::fputs(declarations, out);
    const int rc = codegen::write_header(out, data.file(), data.index(), fixed_time(), 1,
                                         data.dir().string());
    codegen::SourceFrame frame{.path = "literals.c", .function = "OpenHostile", .when = fixed_time()};
    codegen::write_window_source(out, frame, *hostile_window());
    frame.append = true;
    frame.function = "RunFormx";
    codegen::write_form_source(out, frame, *hostile_form());
    frame.function = "RunMenux";
    codegen::write_menu_source(out, frame, *hostile_menu(), {});
    std::fputs(main_program().c_str(), out);
    return std::fclose(out) == 0 && rc == 0 ? 0 : 1;
}

// Header file: the tables of a project written from its object database,
// the section joins, and the section files' lifetime.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "codegen/header_file.h"
#include "fixtures.h"
#include "krvnkeys.def"

using namespace fixtures;

namespace {

// Fixed so that the tests know the section files' names in advance: the number followed by .DEF,
// .FRM and so on, in the database directory.
constexpr long stamp = 1234567890;

// The date and time are those of fixed_time(). The hour is padded with a blank, not a zero, hence
// the two blanks before 9:05.
const std::string banner =
    "/***********************  HEADER FILE  ***********************\n\n"
    "  Created by KORVANE (from Quorvex)\n\n"
    "  Date: 03-07-2026\n\n"
    "  Time:  9:05\n\n"
    "*********************************************/\n\n\n"
    "#include \"kv_struc.h\"\n#include \"krvnkeys.def\"\n\n";
const std::string table_end = "\n};\n\n\n\n";
const std::string defines_end = "\n\n\n\n\n";

// The row of a window that keeps the fixture's defaults, so only its position and first string row
// vary. first_string is the number of string rows written for earlier windows, even when this
// window has none itself. Changed defaults in window_record() have to be copied here.
std::string plain_row(int top, int left, int bottom, int right, int first_string = 0)
{
    char row[200];
    std::snprintf(row, sizeof row,
                  "{0, 0, %2d, %2d, %2d, %2d, BOX_SNG, WHITE|_BLUE, YELLOW|_BLUE, -1,   0,  0, NULL, "
                  "%2d,  0, TTL_LFT, WHITE|_BLUE, \"\", NULL, ' '},\n",
                  top, left, bottom, right, first_string);
    return row;
}

// Each test gets a fresh database, so names and row numbers start from nothing every time.
class Header : public ::testing::Test {
protected:
    // Returns the header's text and also checks that the writer reported success, so tests that
    // expect a failure must call write_header themselves.
    std::string header()
    {
        return capture([&](std::FILE* out) {
            EXPECT_EQ(codegen::write_header(out, data.file(), data.index(), fixed_time(), stamp,
                                            data.dir().string()),
                      0);
        });
    }

    void add_window(std::string_view name, int top, int left, int bottom, int right)
    {
        // A failed ASSERT leaves only this helper; the calling test is marked as failed but runs
        // on.
        ASSERT_GE(data.add(window_record(name, top, left, bottom, right)), 0);
    }

    Database data{"header"};
};

}  // namespace

// With no objects there must be no #define lines and no table heads, as an empty initialiser list
// would not be valid in older C.
TEST_F(Header, EmptyProjectIsBannerAndIncludesOnly)
{
    EXPECT_EQ(header(), banner);
}

// MAIN is added first but HELP gets number 0. The #define value is used as an index into window[],
// so names and rows have to be sorted alike.
TEST_F(Header, WindowsAreNumberedInNameOrder)
{
    add_window("MAIN", 5, 10, 15, 60);
    add_window("HELP", 1, 2, 3, 4);
    EXPECT_EQ(header(), banner + "#define HELP              0\n#define MAIN              1\n" +
                            defines_end + "WINDOW window[] = {\n\n" + plain_row(1, 2, 3, 4) +
                            plain_row(5, 10, 15, 60) + table_end);
}

// A has no strings, so the table head has to wait for B and must not come again for C. C's row
// then starts at string 1, as B took row 0.
TEST_F(Header, StringTableHeadIsWrittenOnceAndRowsCountOn)
{
    add_window("A", 0, 0, 5, 20);
    for (const char* name : {"B", "C"}) {
        store::WindowRecord w = window_record(name, 0, 0, 5, 20);
        w.string_count = 1;
        ASSERT_GE(data.add(w), 0);
        ASSERT_GE(data.add(string_record(name, 0, 1, 2, std::string("It's ") + name)), 0);
    }
    const std::string text = header();
    EXPECT_NE(text.find("WIN_STRING win_string[] = {\n\n"
                        "{ 0,  1,  2, YELLOW|_BLUE, \"It\\'s B\"},\n"
                        "{ 0,  1,  2, YELLOW|_BLUE, \"It\\'s C\"},\n" + table_end),
              std::string::npos);
    // The search resumes one character after the first head; npos means there is no second one.
    EXPECT_EQ(text.find("WIN_STRING", text.find("WIN_STRING") + 1), std::string::npos);
    EXPECT_NE(text.find("NULL,  1,  1, TTL_LFT"), std::string::npos);  // C's strings start at row 1
}

// Each setting here leaves its default, so the row shows the coded form of values that plain_row()
// never contains.
TEST_F(Header, KeysShadowsAndColours)
{
    store::WindowRecord w = window_record("KEYS", 0, 0, 5, 20);
    w.centre = 3;
    // A text attribute holds the background in its high four bits and the foreground in the low
    // four: 0x1E is 1 for blue and E for yellow.
    w.border_attr = 0x1E;
    // Gives a colour pair where a window without a shadow has -1.
    w.shadow_attr = 0x08;
    w.key_count = 2;
    w.title_pos = 3;
    // The closing quote is part of the stored title and must not appear in the table.
    put(w.title, "Keys\"");
    put(w.open_fn, "keys_open");
    w.fill_char = static_cast<char>(0xB1);
    ASSERT_GE(data.add(w), 0);
    ASSERT_GE(data.add(key_record("KEYS", 0, KEY_F1, "show_help")), 0);
    // A key code without a name becomes KEY_NONE, and a function name of blanks only becomes NULL,
    // so the row stays valid C.
    ASSERT_GE(data.add(key_record("KEYS", 1, 0x9999, "  ", KEY_ESC)), 0);
    EXPECT_EQ(header(), banner + "#define KEYS              0\n" + defines_end +
                            "WINDOW window[] = {\n\n"
                            "{0, CNT_CNT,  0,  0,  5, 20, BOX_SNG, YELLOW|_BLUE, YELLOW|_BLUE, "
                            "DGREY|_BLACK,   0,  2, NULL,  0,  0, TTL_RGT, WHITE|_BLUE, \"Keys\", "
                            "keys_open, '\\261'},\n" +
                            table_end +
                            "FUNC_KEY func_key[] = {\n"
                            "{KEY_F1, KEY_NONE, show_help},\n"
                            "{KEY_NONE, KEY_ESC, NULL},\n" +
                            table_end);
}

// Three plain windows come first so that row numbers and #define numbers drift apart. #defines
// restart at 0 for forms and menus, but all windows share one table: EDIT's window is row 3, BAR's
// 4 and PULL's 5, and these are the first values in the FORM and MENU rows.
TEST_F(Header, FormsAndMenusFollowTheWindows)
{
    for (const char* name : {"W1", "W2", "W3"})
        add_window(name, 0, 0, 5, 20);

    store::FormRecord f = form_record("EDIT");
    f.field_count = 1;
    f.help = 3;
    put(f.terminator, "last_key");
    put(f.separators, "\" ,\"");
    put(f.load_fn, "edit_load");
    ASSERT_GE(data.add(f), 0);
    store::WindowRecord fw = window_record("EDIT", 2, 2, 10, 40, store::type_form_window);
    fw.shadow_attr = 0x08;
    fw.string_count = 1;
    put(fw.title, "Edit\"");
    ASSERT_GE(data.add(fw), 0);
    // EDIT's only string takes string row 0, so both menu windows, written later, start at string
    // row 1.
    ASSERT_GE(data.add(string_record("EDIT", 0, 0, 1, "Name:")), 0);
    store::FieldRecord d = field_record("EDIT", 0, 0, 7, "name", "UUUU");
    d.options = 0x0004;
    d.hot_key = KEY_F2;
    ASSERT_GE(data.add(d), 0);

    store::MenuRecord bar = menu_record("BAR", 0);
    // Item rows are shared as well: BAR has items 0 and 1, so PULL's menu row gives 2 as its first
    // item and 1 as its count.
    bar.item_count = 2;
    store::MenuRecord pull = menu_record("PULL", 1);
    pull.item_count = 1;
    ASSERT_GE(data.add(bar), 0);
    ASSERT_GE(data.add(pull), 0);
    ASSERT_GE(data.add(window_record("BAR", 0, 0, 2, 79, store::type_menu_window)), 0);
    ASSERT_GE(data.add(window_record("PULL", 1, 1, 4, 20, store::type_menu_window)), 0);
    // The linked menu is written by its #define name, PULL, which the compiler turns into its menu
    // row.
    ASSERT_GE(data.add(item_record("BAR", 0, 0, 1, "File", 'F', "PULL")), 0);
    // No menu is called NOSUCH, so the link becomes -1, the same as for an item without one.
    // Writing the name would leave an undefined identifier in the header.
    store::MenuItemRecord edit = item_record("BAR", 1, 0, 10, "Edit", ' ', "NOSUCH");
    put(edit.text_line, "Edit it");
    ASSERT_GE(data.add(edit), 0);
    ASSERT_GE(data.add(item_record("PULL", 0, 0, 0, "Open", 'O')), 0);

    const std::string menu_colours = "BLACK|_LGREY, YELLOW|_BLUE, LGREY|_BLUE, WHITE|_BLUE, WHITE|_BLUE";
    EXPECT_EQ(header(),
              banner +
                  "#define W1                0\n#define W2                1\n"
                  "#define W3                2\n\n\n#define EDIT              0\n\n\n"
                  "#define BAR               0\n#define PULL              1\n" +
                  defines_end + "WINDOW window[] = {\n\n" + plain_row(0, 0, 5, 20) +
                  plain_row(0, 0, 5, 20) + plain_row(0, 0, 5, 20) +
                  "{0, 0,  2,  2, 10, 40, BOX_SNG, WHITE|_BLUE, YELLOW|_BLUE, DGREY|_BLACK,   0,  0, "
                  "NULL,  0,  1, TTL_LFT, WHITE|_BLUE, \"Edit\", NULL, ' '},\n" +
                  plain_row(0, 0, 2, 79, 1) + plain_row(1, 1, 4, 20, 1) + table_end +
                  "WIN_STRING win_string[] = {\n\n{ 0,  0,  1, YELLOW|_BLUE, \"Name:\"},\n" +
                  table_end +
                  "FORM form[] = {\n\n{ 3, BLACK|_LGREY, LGREY|_BLUE, FLD_INI, FALSE, FALSE,  0,  1,  "
                  "0,  3, &last_key, \" ,\", NULL, edit_load, NULL, NULL},\n" +
                  table_end +
                  "FIELD field[] = {\n\n{ 0,  7, FLD_UPR,  0,      0,      0, KEY_F2, NULL, NULL, "
                  "NULL, \"UUUU\"},\n" +
                  table_end + "MENU menu[] = {\n\n{ 4, " + menu_colours +
                  ",  0,  0,  2, 10, MNU_HOR,  0,  2,  0},\n{ 5, " + menu_colours +
                  ",  0,  0,  2, 10, MNU_VER,  2,  1,  0},\n" + table_end +
                  "MENU_ITEM menu_item[] = {\n\n"
                  "{ 0,  1, 'F', PULL, KEY_NONE,  0, NULL, ITM_NOR, NULL, NULL, NULL, \"File\"},\n"
                  "{ 0, 10, ' ', -1, KEY_NONE,  0, \"Edit it\", ITM_NOR, NULL, NULL, NULL, \"Edit\"},\n"
                  "{ 0,  0, 'O', -1, KEY_NONE,  0, NULL, ITM_NOR, NULL, NULL, NULL, \"Open\"},\n" +
                  table_end);
}

// The form is stored without its window. A row must still be written for it, or the window numbers
// of later forms and menus would be one too high.
TEST_F(Header, MissingFormWindowStillTakesItsRow)
{
    ASSERT_GE(data.add(form_record("LOST")), 0);
    add_window("ZED", 0, 0, 5, 20);
    const std::string text = header();
    // LOST's row 0 is a frameless placeholder; ZED keeps row 1 in window[]
    // (and its #define counts stand-alone windows only).
    EXPECT_NE(text.find("WINDOW window[] = {\n\n" + plain_row(0, 0, 5, 20) +
                        "{0, 0,  0,  0,  0,  0, BOX_SNG, BLACK|_BLACK, BLACK|_BLACK, -1,"),
              std::string::npos);
    // Stand-alone windows come first in the table, so ZED has row 0 and the placeholder row 1,
    // which is the number LOST's form row carries.
    EXPECT_NE(text.find("FORM form[] = {\n\n{ 1, "), std::string::npos);
}

// Both runs use the same stamp and so the same section file names. The second can succeed only
// because the first removed its files, and no table head or row count may carry over between them.
TEST_F(Header, AppendingTwiceGivesTwoCompleteHeaders)
{
    add_window("MAIN", 5, 10, 15, 60);
    const std::string once = header();
    const std::string twice = capture([&](std::FILE* out) {
        for (int i = 0; i < 2; ++i)
            codegen::write_header(out, data.file(), data.index(), fixed_time(), stamp,
                                  data.dir().string());
    });
    EXPECT_EQ(twice, once + once);
}

TEST_F(Header, SectionFilesAreRemovedAndNeverReused)
{
    add_window("MAIN", 5, 10, 15, 60);
    // Run for its effect on the directory only; the text is not needed.
    header();
    const auto section = data.dir() / (std::to_string(stamp) + ".FRM");
    EXPECT_FALSE(std::filesystem::exists(data.dir() / (std::to_string(stamp) + ".DEF")));
    EXPECT_FALSE(std::filesystem::exists(section));

    // A file in the way of a section file: nothing is written and that file
    // and every other stays as it was.
    std::ofstream(section) << "keep";
    const std::string text = capture([&](std::FILE* out) {
        EXPECT_EQ(codegen::write_header(out, data.file(), data.index(), fixed_time(), stamp,
                                        data.dir().string()),
                  -1);
    });
    EXPECT_EQ(text, "");
    std::ifstream kept(section);
    std::string content;
    kept >> content;
    EXPECT_EQ(content, "keep");
    // The .DEF name was free, so this shows that the failed run leaves no section file of its own
    // behind.
    EXPECT_FALSE(std::filesystem::exists(data.dir() / (std::to_string(stamp) + ".DEF")));
}

// Two object records with one key (a damaged database) once made the walk
// go back to the first of them for ever.  Each object is written once, and
// the header is complete.  The walk runs in a child that a timer ends, so
// that a walk that never ends fails the test instead of hanging it.
TEST_F(Header, TwoRecordsWithOneKeyAreWrittenOnceAndTheWalkEnds)
{
    add_window("MAIN", 5, 10, 15, 60);
    add_window("MAIN", 1, 2, 3, 4);  // the same key again, added later
    add_window("NEXT", 0, 0, 5, 20);
    store::FormRecord form = form_record("EDIT");
    // The same record is added twice on purpose, and both adds must succeed: the database does not
    // refuse an equal key.
    ASSERT_GE(data.add(form), 0);
    ASSERT_GE(data.add(form), 0);
    ASSERT_GE(data.add(window_record("EDIT", 2, 2, 10, 40, store::type_form_window)), 0);
    store::MenuRecord menu = menu_record("BAR");
    ASSERT_GE(data.add(menu), 0);
    ASSERT_GE(data.add(menu), 0);
    ASSERT_GE(data.add(window_record("BAR", 0, 0, 2, 79, store::type_menu_window)), 0);

    // The child process cannot hand a string back to the test, so the header goes through a file
    // that both can reach.
    const auto output = data.dir() / "twice.h";
    // If the walk does not end, the alarm kills the child after ten seconds. That is death by a
    // signal, not exit code 0, so the check fails. The child also exits with 1 when write_header
    // reports an error.
    EXPECT_EXIT(
        {
            alarm(10);
            std::FILE* out = std::fopen(output.c_str(), "w");
            const int rc = codegen::write_header(out, data.file(), data.index(), fixed_time(), stamp,
                                                 data.dir().string());
            std::fclose(out);
            std::exit(rc == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    std::ifstream in(output);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto count = [&](const std::string& what) {
        std::size_t n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    };
    // The blank after the name keeps longer names with the same beginning out of the count.
    EXPECT_EQ(count("#define MAIN "), 1u);
    EXPECT_EQ(count("#define NEXT "), 1u);
    EXPECT_EQ(count("#define EDIT "), 1u);
    EXPECT_EQ(count("#define BAR "), 1u);
    // Plain window rows start with this text, while form, menu and item rows have a blank after
    // the brace. A second MAIN row would make it five.
    EXPECT_EQ(count("{0, 0, "), 4u) << "MAIN, NEXT and the windows of EDIT and BAR";
    // The newest of the equal keys comes first in the index and is the one
    // kept, as loading the window by name finds it.
    EXPECT_NE(text.find(plain_row(1, 2, 3, 4) + plain_row(0, 0, 5, 20)), std::string::npos) << text;
    // The window numbers confirm the count: MAIN and NEXT take rows 0 and 1, so EDIT's window is 2
    // and BAR's is 3. A duplicate row for MAIN would move both up by one.
    EXPECT_NE(text.find("FORM form[] = {\n\n{ 2, "), std::string::npos);
    EXPECT_NE(text.find("MENU menu[] = {\n\n{ 3, "), std::string::npos);
}

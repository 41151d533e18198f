// The design file: a project with every kind of object and every property
// set (texts above 0x7F, quotes, backslashes, padded names, bytes no dialog
// sets) through a database, the text and back, byte for byte; the words and
// numbers values take; hand-written files; and the FILE:LINE mistakes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "store/db/db.h"
#include "cli/design_database.h"
#include "cli/design_file.h"
#include "cli/design_values.h"

namespace fs = std::filesystem;

namespace {

using namespace store;
using namespace cli;

// Checks that a design survives the way from records to text and back, and that faulty text is
// refused with its file and line. The tests build a Design in memory, with helpers such as
// sample_design and window, pass it through write_design and read_design and, for the full round
// trip, through a database that exists for one call. Records are compared as raw bytes, so the
// builders start from zeroed records and fill fields at their full width. put does this for texts:
// it clears the field, then copies at most N - 1 bytes, so a NUL stays at the end.
template <std::size_t N>
void put(char (&field)[N], std::string_view text)
{
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// Fills the key that ties a record to its object: type, owner and number. An object's own record
// keeps the default 0, while strings, keys, fields and items pass their own n. The owner is filled
// to name_length, because a later test compares the name together with its blanks.
template <class Record>
void name_key(Record& r, int16_t type, std::string_view name, uint32_t sequence = 0)
{
    r.key.type = type;
    set_padded(r.key.owner, sizeof r.key.owner, name, name_length);
    r.key.sequence = sequence;
}

// A window record as the dialogs leave one, and a few bytes they never set.
WindowRecord window(int16_t type, std::string_view name)
{
    WindowRecord w{};
    name_key(w, type, name);
    // -1 is also what a window read from text gets, so it needs no line. MAIN below stores 3
    // instead and is written with "bytes at 39 = 03 00".
    w.handle = -1;
    w.centre = 3;
    w.top = 2, w.left = 4, w.bottom = 12, w.right = 60;
    w.box_type = 4;
    w.border_attr = 0x1F;
    w.window_attr = 0x9E;   // blinking
    w.shadow_attr = -1;
    w.title_pos = 3;
    w.title_attr = 0x4F;
    // 0x81 and 0xB1 are code page 437 bytes, written in the UTF-8 text as ü and ▒. The quotes and
    // the backslash must come out escaped.
    put(w.title, "Men\x81 \xB1 \"q\" back\\slash");
    put(w.open_fn, "draw_logo                       ");  // padded by its dialog
    w.fill_char = static_cast<char>(0xB2);
    return w;
}

// Gives four objects in the order the database returns them: two windows, a form, a menu. The
// values are spelled out again as text lines in TextNamesValuesInWordsAndKeepsOtherBytesAsBytes,
// so a change to one must be made in the other, and the test of the mistakes counts on exactly
// four objects.
Design sample_design()
{
    Design d;
    ProjectRecord& p = d.project;
    // The literal is split because a hex escape runs on through hex digits: in one piece, the d
    // would be taken as part of the number after \x94.
    set_padded(p.name, sizeof p.name, "R\x94" "d \"one\"", 40);
    put(p.directory, "/home/me/road");
    put(p.database, "ROAD");
    p.desktop_fill = 0xB0;
    p.desktop_attr = 0x17;
    p.window_defaults.box_type = 0x85;
    p.form_window.shadow_attr = -1;
    p.menu_window.title_pos = 2;
    p.form_input_mode = 2;
    p.form_insert = 1;
    put(p.form_separators, " ,.");
    // 0x2000 is required, 0x0200 left justify and 0x0004 upper; the text lists them from the
    // lowest bit up.
    p.field_options = 0x2204;
    p.menu_options = 0x18;
    p.menu_bar_width = 20;
    p.item_options = 0x04;
    // The array starts at byte 260 of the record, so this shows in the text as "bytes at 265 =
    // 78".
    p.unused_260[5] = 'x';   // bytes no dialog sets

    DesignObject main;
    main.type = type_window;
    main.window = window(type_window, "MAIN");
    main.window.unused_59 = 7;
    main.window.handle = 3;                     // stored by an older designer
    // title starts at byte 73, so its element 58 is byte 131 of the record and is written as
    // "bytes at 131 = 7a". The title's own line stops at the NUL, and without the extra line this
    // byte would be lost.
    main.window.title[58] = 'z';                // after the title's NUL
    // The highest number in use is 3, so a reader would derive 4. A stored counter that differs
    // from the derived one needs its own "next string" line.
    main.window.next_string = 5;                // strings 2 and 4 were deleted
    for (const uint32_t n : {0u, 1u, 3u}) {
        StringRecord s{};
        name_key(s, type_string, "MAIN", n);
        // String 3 gets 2, which is neither no nor yes, so the text has to fall back to the
        // number: "centred = 2".
        s.centred = n == 1 ? 1 : n == 3 ? 2 : 0;
        s.row = static_cast<int16_t>(n);
        s.col = 5;
        // 0x123 is 291, and as no colour words cover it the text says "colour = 291".
        s.attr = n == 3 ? 0x123 : 0x70;         // a colour above 0xFF
        put(s.text, n == 0 ? "tab\there \x01 \x7F \xFF end" : "Say \"hi\", it's me \\o/ \xDB\xDC");
        main.strings.push_back(s);
    }
    for (const uint32_t n : {0u, 1u}) {
        FuncKeyRecord k{};
        name_key(k, type_func_key, "MAIN", n);
        k.key_code = n == 0 ? 0x3B00 : 0x1234;  // KEY_F1, and a code with no name
        k.pass_key = n == 0 ? 0x011B : 0;
        // The first name is filled with blanks to 32 characters, the second is simply empty; the
        // text tells the two forms apart by "padded to 32".
        put(k.function, n == 0 ? "show_help                       " : "");
        k.unused_76[3] = 9;
        main.keys.push_back(k);
    }
    // The counters are part of the compared bytes. Reading derives the counts from the blocks, so
    // they have to agree with the lists built above.
    main.window.string_count = 3;
    main.window.key_count = 2;
    main.window.next_key = 2;
    d.objects.push_back(main);

    DesignObject odd;                            // a name that is written quoted
    odd.type = type_window;
    odd.window = window(type_window, "defaults");
    // 9 has no border word and is written as the bare number, as is the title position 0 below.
    odd.window.box_type = 9;
    odd.window.title_pos = 0;
    d.objects.push_back(odd);

    DesignObject edit;
    edit.type = type_form;
    // A form consists of two records of the same name: this window record with a type of its own,
    // and the FormRecord named below. The menu further down is built the same way.
    edit.window = window(type_form_window, "EDIT");
    // f refers into edit, so what is set through it, up to the counters after the loop, is in
    // place before push_back copies edit into the design.
    FormRecord& f = edit.form;
    name_key(f, type_form, "EDIT");
    f.input_attr = 0x70;
    f.disable_attr = 0x08;
    f.input_mode = 2;
    f.global_insert = 1;
    f.global_updown = 1;
    f.first_tag = 3;
    f.first_field = 1;
    f.help = 12;
    put(f.terminator, "last_key");
    put(f.separators, "\" ,.\"");
    put(f.get_key_fn, "my_key");
    put(f.load_fn, "edit_load");
    put(f.unload_fn, "edit_unload");
    f.flags = 1;
    f.unused_226[0] = 1;
    for (const uint32_t n : {0u, 2u}) {
        FieldRecord r{};
        name_key(r, type_field, "EDIT", n);
        r.order = static_cast<int16_t>(2 - n);
        set_padded(r.name, sizeof r.name, n == 0 ? "field0" : "f\x82ld", name_length);
        put(r.buffer, "age                             ");
        r.row = 1, r.col = static_cast<int16_t>(3 + n);
        // 0x7F3F sets 13 bits, one for each of the 13 words in the expected text. In 0x18041 the
        // bit 0x0001 is lower, and the remaining 0x18040 is written as a number; it needs more
        // than 16 bits, so a narrower path would lose its top bit.
        r.options = n == 0 ? 0x7F3F : 0x0001'8041;  // every named bit; unnamed ones
        r.help = 7;
        r.limit_low = -5;
        r.limit_high = 100000;
        r.hot_key = static_cast<int16_t>(0x1E00);   // ALT_A
        put(r.validate_fn, "check_age");
        put(r.before_fn, "before_x");
        put(r.after_fn, "after_age");
        put(r.picture, "\"Tel: \" 999 '\\' <abc> [a-z] '\xB1'");
        edit.fields.push_back(r);
    }
    f.field_count = 2;
    f.next_field = 5;                           // fields 3 and 4 were deleted
    edit.window.next_string = 0;
    d.objects.push_back(edit);

    DesignObject bar;
    bar.type = type_menu;
    bar.window = window(type_menu_window, "BAR");
    bar.window.box_type = 0x81;                 // double, exploding
    MenuRecord& m = bar.menu;
    name_key(m, type_menu, "BAR");
    m.bar_attr = 0x70, m.select_attr = 0x1F, m.dim_attr = 0x17, m.item_attr = 0x1E, m.text_attr = 0x4E;
    m.text_row = 24, m.text_col = 1, m.item_gap = 2, m.item_width = 10;
    m.menu_type = 3;
    // 0x71 is 0x10 no quick select, 0x20 keep position, 0x40 show when empty, and 0x01, which the
    // text appends as 0x0001.
    m.options = 0x71;                           // 0x01 has no name
    m.unused_61 = -1;
    m.initial_item = 1;
    // 71 + 56 = 127, the offset in the expected line "bytes at 127 = 65"; the -1 in unused_61
    // likewise comes out as ff ff at 61.
    m.unused_71[56] = 'e';
    for (const uint32_t n : {0u, 1u}) {
        MenuItemRecord i{};
        name_key(i, type_menu_item, "BAR", n);
        i.row = 0, i.col = static_cast<int16_t>(1 + 8 * n);
        i.select_char = n == 0 ? static_cast<char>(0xB0) : '"';
        // The empty name still becomes 32 blanks, so the text reads "" padded to 32 and not a
        // plain empty text.
        set_padded(i.submenu, sizeof i.submenu, n == 0 ? "FILE" : "", name_length);
        i.hot_key = static_cast<int16_t>(0x2D00);  // ALT_X
        i.help = 3;
        put(i.text_line, "Open a \"file\"");
        i.options = n == 0 ? 0x1F : 0x20;
        put(i.select_fn, "open_file");
        put(i.before_fn, "grey_items");
        put(i.after_fn, "");
        put(i.string, "\x8E\x99 \\ 'x'");
        bar.items.push_back(i);
    }
    m.item_count = 2;
    m.next_item = 2;
    d.objects.push_back(bar);
    return d;
}

// Compares all bytes of two records, including unused ones and those after a text's NUL, so a loss
// that no field shows is still found. The message says which record differs, not which byte.
template <class Record>
void expect_same(const Record& a, const Record& b, const std::string& what)
{
    EXPECT_EQ(0, std::memcmp(&a, &b, sizeof a)) << what;
}

// ASSERT_EQ leaves just this helper, which keeps the loop from indexing past the end of b; the
// calling test goes on.
template <class Record>
void expect_same_list(const std::vector<Record>& a, const std::vector<Record>& b, const std::string& what)
{
    ASSERT_EQ(a.size(), b.size()) << what;
    for (std::size_t i = 0; i < a.size(); ++i)
        expect_same(a[i], b[i], what + " " + std::to_string(i));
}

// The type is checked before the records because it decides which of them count: form is compared
// for forms and menu for menus, while the window record and the four lists are compared for each
// object.
void expect_same_design(const Design& a, const Design& b)
{
    expect_same(a.project, b.project, "project");
    ASSERT_EQ(a.objects.size(), b.objects.size());
    for (std::size_t n = 0; n < a.objects.size(); ++n) {
        const DesignObject& x = a.objects[n];
        const DesignObject& y = b.objects[n];
        const std::string what = "object " + std::to_string(n);
        ASSERT_EQ(x.type, y.type) << what;
        expect_same(x.window, y.window, what + " window");
        if (x.type == type_form)
            expect_same(x.form, y.form, what + " form");
        if (x.type == type_menu)
            expect_same(x.menu, y.menu, what + " menu");
        expect_same_list(x.strings, y.strings, what + " string");
        expect_same_list(x.keys, y.keys, what + " key");
        expect_same_list(x.fields, y.fields, what + " field");
        expect_same_list(x.items, y.items, what + " item");
    }
}

// An empty object database in a directory of its own.
class Database {
public:
    // The process id keeps apart runs that go on at the same time, and the tag keeps apart the
    // databases of one run. What an earlier process with the same id left there is removed before
    // the directory is made.
    explicit Database(const std::string& tag)
        : dir_(fs::temp_directory_path() / ("kvdesign_" + tag + "_" + std::to_string(::getpid())))
    {
        db::db_init();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        const db::IndexDefinition definitions[] = {db::object_index_definition(index_, "T.III")};
        file_ = db::db_create_set(dir_.string(), "T.DDD", -1, definitions);
    }
    ~Database()
    {
        // A negative file_ means there is nothing to close. The file is closed before its
        // directory is deleted.
        if (file_ >= 0)
            db::db_close(file_);
        fs::remove_all(dir_);
    }
    // A copy would close the same file and delete the same directory a second time.
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    int file() const { return file_; }
    int index() const { return index_; }

private:
    fs::path dir_;
    int16_t index_ = -1;
    int file_ = -1;
};

// Through a database and back, as export and import go.
Design stored_and_read(const Design& design, const std::string& tag)
{
    // db lives until the return, which closes and removes it; the Design handed back holds its
    // records by value.
    Database db(tag);
    EXPECT_EQ(0, add_design_records(db.file(), design));
    Design read;
    // The project record is copied straight over; the objects are what the database has to
    // deliver.
    read.project = design.project;
    EXPECT_TRUE(read_design_records(db.file(), db.index(), read).empty());
    return read;
}

// Goes from records through a database to text, back to records and through a database again. The
// result of the first trip is the yardstick for what follows, not the original, because the
// database settles the order of the objects. Equal records after the second trip show that nothing
// was lost, equal texts that a second export changes no line.
TEST(DesignFile, EveryRecordComesBackByteForByteAndTheTextIsStable)
{
    const Design original = sample_design();
    const Design stored = stored_and_read(original, "first");
    ASSERT_EQ(stored.objects.size(), original.objects.size());
    // The database orders the objects: windows by name, then forms, menus.
    expect_same(stored.objects[0].window, original.objects[0].window, "MAIN");
    expect_same(stored.objects[1].window, original.objects[1].window, "defaults");

    const std::string text = write_design(stored);
    Design read;
    ASSERT_EQ("", read_design(text, "road.kvd", read)) << text;
    // Every record but the project's directory, which no design holds.
    Design expected = stored;
    std::memcpy(expected.project.directory, default_project_record().directory,
                sizeof expected.project.directory);
    expect_same_design(expected, read);
    EXPECT_EQ(text, write_design(read));

    const Design again = stored_and_read(read, "second");
    expect_same_design(expected, again);
    EXPECT_EQ(text, write_design(again));
}

// The same design exported on another machine or from another checkout
// gives the same text: the project's directory is in no line, not even in
// "bytes at" lines for what lies after its end.  A file that still names a
// directory reads as one that does not.
TEST(DesignFile, TheProjectsDirectoryIsNotWrittenAndAnOldLineIsDropped)
{
    Design here = sample_design();
    Design there = sample_design();
    put(there.project.directory, "/srv/checkouts/other/place/road");
    // The path is 31 characters long and put cleared the rest, so this byte lies behind the NUL,
    // where a difference would otherwise call for a "bytes at" line.
    there.project.directory[60] = 'q';
    const std::string text = write_design(here);
    EXPECT_EQ(text, write_design(there));
    EXPECT_EQ(text.find("directory"), std::string::npos) << text;
    EXPECT_EQ(text.find("/home/me/road"), std::string::npos) << text;

    std::string old = text;
    const std::size_t project = old.find("[project]\n");
    ASSERT_NE(project, std::string::npos);
    // The header and its newline are 10 characters, so the two lines land directly under it,
    // inside the project's block.
    old.insert(project + 10, "directory = \"/home/me/road\"\nbytes at 100 = 41 42\n");
    Design read_old, read_new;
    ASSERT_EQ("", read_design(old, "old.kvd", read_old));
    ASSERT_EQ("", read_design(text, "new.kvd", read_new));
    // Comparing with the design read from the text without these lines shows that both were
    // dropped, the directory's line and the bytes line.
    expect_same_design(read_new, read_old);
    EXPECT_EQ(text, write_design(read_old));
}

// A window, form or menu named in a database before its dialog checked
// names is written as it is, in quotes; reading it back refuses the name
// that the header's #define cannot carry.
TEST(DesignFile, AnObjectNameThatIsNoCNameIsWrittenButRefusedWhenRead)
{
    Design d;
    DesignObject w;
    w.type = type_window;
    w.window = window(type_window, "odd \"one\"");
    d.objects.push_back(w);
    const std::string text = write_design(d);
    const std::size_t header = text.find("\n[window \"odd \\\"one\\\"\"]\n");
    ASSERT_NE(header, std::string::npos) << text;
    const int line = static_cast<int>(std::count(text.begin(), text.begin() + header + 1, '\n')) + 1;
    Design read;
    EXPECT_EQ("k.kvd:" + std::to_string(line) +
                  ": 'odd \"one\"' is no C name (letters, digits and _, not starting with a digit); "
                  "an object's name is its #define in the header",
              read_design(text, "k.kvd", read));
}

// Header words are read in any case, so a name that reads as the word of
// the defaults blocks in any case is written quoted and comes back as the
// object's name.
TEST(DesignFile, ANameSpelledAsTheDefaultsWordInAnyCaseIsQuoted)
{
    for (const char* name : {"defaults", "DEFAULTS", "deFaults"}) {
        Design d;
        DesignObject w;
        w.type = type_window;
        w.window = window(type_window, name);
        d.objects.push_back(w);
        const std::string text = write_design(d);
        EXPECT_NE(text.find("\n[window \"" + std::string(name) + "\"]\n"), std::string::npos) << text;
        Design read;
        ASSERT_EQ("", read_design(text, "k.kvd", read)) << text;
        ASSERT_EQ(read.objects.size(), 1u) << name;
        // The stored name is filled up with blanks, so it is trimmed before the comparison; its
        // capitals must be as they were.
        EXPECT_EQ(trimmed(read.objects[0].window.key.owner, sizeof read.objects[0].window.key.owner), name);
    }
}

TEST(DesignFile, TextNamesValuesInWordsAndKeepsOtherBytesAsBytes)
{
    const std::string text = write_design(sample_design());
    // Each entry must occur somewhere in the text. Entries of several lines also fix the order of
    // the properties within a block, and those starting with a newline prove that the header
    // begins its line.
    for (const char* line : {
             "korvane design 1\n",
             "\n[window MAIN]\ntop = 2\nleft = 4\nbottom = 12\nright = 60\ncentring = both\n"
             "border = solid\nborder colour = white on blue\ncolour = blinking yellow on blue\n"
             "shadow = none\ntitle = \"Menü ▒ \\\"q\\\" back\\\\slash\"\ntitle position = right\n",
             "open function = \"draw_logo\" padded to 32\nfill = \"▓\"\nnext string = 5\n",
             "bytes at 39 = 03 00\nbytes at 59 = 07\nbytes at 131 = 7a\n",
             "[string 0]\nrow = 0\ncolumn = 5\ncentred = no\ncolour = black on light grey\n"
             "text = \"tab\\there \\x01 \\x7f \\xff end\"\n",
             "[string 3]\nrow = 3\ncolumn = 5\ncentred = 2\ncolour = 291\n",
             "[key 0]\nkey = KEY_F1\npass key = KEY_ESC\nfunction = \"show_help\" padded to 32\nbytes at 79 = 09\n",
             "[key 1]\nkey = 0x1234\npass key = KEY_NONE\nfunction = \"\"\n",
             "[window \"defaults\"]\n",
             "border = 9\n",
             "title position = 0\n",
             "entry mode = keep\ninsert mode = yes\nup/down between fields = yes\n",
             "separators = \"\\\" ,.\\\"\"\n",
             "field order = custom\nnext field = 5\n",
             "[field 0]\nname = \"field0\"\nbuffer = \"age\" padded to 32\n",
             "options = lower, mixed, upper, password, decimal, currency, no wrap, left justify, "
             "right justify, trim, child form, required, disabled\n",
             "[field 2]\nname = \"féld\"\n",
             "options = lower, 0x18040\n",
             "low limit = -5\nhigh limit = 100000\nhot key = ALT_A\n",
             "picture = \"\\\"Tel: \\\" 999 '\\\\' <abc> [a-z] '▒'\"\n",
             "[menu BAR]\n",
             "border = double, exploding\n",
             "menu type = pull-down\noptions = no quick select, keep position, show when empty, 0x0001\n",
             "bytes at 61 = ff ff\nbytes at 127 = 65\n",
             "[item 0]\nrow = 0\ncolumn = 1\ntext = \"ÄÖ \\\\ 'x'\"\nselect character = \"░\"\n"
             "submenu = \"FILE\" padded to 32\nhot key = ALT_X\nhelp = 3\ndescription = \"Open a \\\"file\\\"\"\n"
             "options = pull down, not selectable, close after, close all, close before\n",
             "select character = \"\\\"\"\nsubmenu = \"\" padded to 32\n",
             "options = 0x0020\n",
             "[project]\nname = \"Röd \\\"one\\\"\"\ndatabase = \"ROAD\"\n"
             "desktop fill = \"░\"\ndesktop colour = light grey on blue\nbytes at 265 = 78\n",
             "[window defaults]\ncentring = none\nborder = none, exploding\n",
             "[form defaults]\ninput colour = black on light grey\ndisabled colour = light grey on blue\n"
             "entry mode = keep\ninsert mode = yes\n",
             "field options = upper, left justify, required\n",
             "[menu defaults]\nmenu type = omni\noptions = pull down, no quick select\n",
             "bar width = 20\nitem options = close after\n",
         })
        EXPECT_NE(text.find(line), std::string::npos) << "no\n" << line << "\nin\n" << text;
    // The form's window record is addressed as such.
    EXPECT_NE(text.find("[form EDIT]"), std::string::npos);
    EXPECT_NE(text.find("bytes at 226 = 01\n"), std::string::npos);
}

// The opposite of the sample: the handle is -1, the unused bytes are 0 and the counter equals what
// the blocks give (one string, highest number 0, next 1), so nothing is left to write as bytes or
// as a counter.
TEST(DesignFile, RecordsAsTheDesignerStoresThemNeedNoBytesLines)
{
    Design d;
    DesignObject w;
    w.type = type_window;
    w.window = window(type_window, "PLAIN");
    StringRecord s{};
    name_key(s, type_string, "PLAIN", 0);
    put(s.text, "Hello");
    w.strings.push_back(s);
    w.window.string_count = 1;
    w.window.next_string = 1;
    d.objects.push_back(w);
    const std::string text = write_design(d);
    EXPECT_EQ(text.find("bytes at"), std::string::npos) << text;
    EXPECT_EQ(text.find("next string"), std::string::npos) << text;
}

const char* const hand_written = R"(korvane design 1
# A file written by hand: most properties left out.
[project]
name = "Hand"
[window defaults]
colour = white on red      # new windows come out white on red

[window MAIN]
top = 1
bottom = 5
left = 1
right = 30
[string]
text = "one"
[string 7]
text = "seven"
[string]
text = "eight"
[string 3]
text = "three"

[form EDIT]
top = 1
left = 1
bottom = 5
right = 40
next field = 4
[field]
buffer = "a"
picture = "999"
[field]
buffer = "b"
picture = "XX"
options = FLD_UPR|FLD_REQ
)";

TEST(DesignFile, HandWrittenBlocksTakeTheDesignersDefaultsAndDeriveTheRest)
{
    Design d;
    ASSERT_EQ("", read_design(hand_written, "hand.kvd", d));
    EXPECT_EQ("Hand", trimmed(d.project.name, sizeof d.project.name));
    ASSERT_EQ(2u, d.objects.size());
    const DesignObject& w = d.objects[0];
    EXPECT_EQ(0x4F, int{w.window.window_attr});         // the file's own default
    EXPECT_EQ(-1, int{w.window.handle});
    EXPECT_EQ(0x1E, int{w.window.border_attr});         // the built-in default
    EXPECT_EQ(1, int{w.window.title_pos});
    ASSERT_EQ(4u, w.strings.size());
    // The first unnumbered string takes 0, the one after 7 takes 8, and 3, written last, is sorted
    // in between.
    const uint32_t sequences[] = {0, 3, 7, 8};      // held in ascending order
    for (std::size_t i = 0; i < 4; ++i) {
        // The value is copied first because EXPECT_EQ takes references, which do not bind to
        // fields of packed records. The window's handle, two bytes at offset 39, shows that fields
        // need not lie at aligned addresses.
        const uint32_t sequence = w.strings[i].key.sequence;
        EXPECT_EQ(sequences[i], sequence);
        EXPECT_EQ(0x4F, int{w.strings[i].attr});         // the window's colour
        EXPECT_EQ(type_string, int{w.strings[i].key.type});
        // 33 bytes are the 32 of the name with its blanks, and the NUL.
        EXPECT_EQ(0, std::memcmp(w.strings[i].key.owner, "MAIN                            ", 33));
    }
    // Four blocks, though the numbers run up to 8; the next number is therefore 8 + 1 = 9.
    EXPECT_EQ(4, int{w.window.string_count});
    const uint32_t next_string = w.window.next_string;
    EXPECT_EQ(9u, next_string);

    const DesignObject& f = d.objects[1];
    EXPECT_EQ(type_form_window, int{f.window.key.type});
    EXPECT_EQ(type_form, int{f.form.key.type});
    ASSERT_EQ(2u, f.fields.size());
    const uint32_t first = f.fields[0].key.sequence, second = f.fields[1].key.sequence;
    EXPECT_EQ(4u, first);                            // after the stated counter
    EXPECT_EQ(5u, second);
    // FLD_UPR is 0x0004 and FLD_REQ 0x2000.
    EXPECT_EQ(0x2004u, uint32_t{f.fields[1].options});
    EXPECT_EQ(2, int{f.form.field_count});
    const uint32_t next_field = f.form.next_field;
    // The stated 4 was the start for the two fields, which took 4 and 5, and the counter is raised
    // past them.
    EXPECT_EQ(6u, next_field);
    EXPECT_EQ(1, int{f.form.input_mode});                 // FLD_CHG, the built-in default
}

// A sub-block without a number takes one that no block of its object
// names, wherever in the object that block stands.
TEST(DesignFile, UnnumberedSubBlocksTakeNumbersNoOtherBlockOfTheObjectNames)
{
    // After 0 the first unnumbered field would take 1, but a later block names 1, so it gets 2.
    // The last one follows 3 and gets 4. Giving out 1 at once would turn the later [field 1] into
    // a duplicate.
    const char* const text = R"(korvane design 1
[form F]
[field 0]
buffer = "a"
picture = "9"
[field]
buffer = "new"
picture = "9"
[field 1]
buffer = "b"
picture = "9"
[field 3]
buffer = "c"
picture = "9"
[field]
buffer = "last"
picture = "9"
)";
    Design d;
    ASSERT_EQ("", read_design(text, "f.kvd", d));
    ASSERT_EQ(1u, d.objects.size());
    std::vector<std::pair<uint32_t, std::string>> fields;
    for (const FieldRecord& f : d.objects[0].fields)
        fields.emplace_back(uint32_t{f.key.sequence}, trimmed(f.buffer, sizeof f.buffer));
    EXPECT_EQ(fields, (std::vector<std::pair<uint32_t, std::string>>{
                          {0, "a"}, {1, "b"}, {2, "new"}, {3, "c"}, {4, "last"}}));
    const uint32_t next_field = d.objects[0].form.next_field;
    EXPECT_EQ(5u, next_field);
}

TEST(DesignFile, ValuesAreReadInWordsConstantsAndNumbers)
{
    using design::ValueKind;
    // Several spellings lead to the same number: "blinking white on red" is 0x80 + 0x40 + 0x0F =
    // 0xCF, just as with the blinking put last. BOX_DBL|BOX_EXP is 0x01 + 0x80 = 0x81, and the
    // octal escape \261 is 0xB1, like ▒.
    struct Case {
        ValueKind kind;
        const char* text;
        long long value;
    } cases[] = {
        {ValueKind::colour, "yellow on blue", 0x1E},
        {ValueKind::colour, "Light  Gray on Blue", 0x17},
        {ValueKind::colour, "blinking white on red", 0xCF},
        {ValueKind::colour, "white on red, blinking", 0xCF},
        {ValueKind::colour, "YELLOW|_BLUE|_BLINK", 0x9E},
        {ValueKind::colour, "0x1E", 0x1E},
        {ValueKind::shadow, "none", -1},
        {ValueKind::shadow, "dark grey on black", 0x08},
        {ValueKind::border, "double", 1},
        {ValueKind::border, "BOX_DBL|BOX_EXP", 0x81},
        {ValueKind::border, "none, exploding", 0x85},
        {ValueKind::centring, "CNT_CNT", 3},
        {ValueKind::title_position, "center", 2},
        {ValueKind::entry_mode, "FLD_INI", 0},
        {ValueKind::menu_type, "pull down", 3},
        {ValueKind::yes_no, "TRUE", 1},
        {ValueKind::key, "alt_x", 0x2D00},
        {ValueKind::key, "KEY_NONE", 0},
        {ValueKind::key, "KEY_ENTER", 0x1C0D},
        {ValueKind::key, "SHIFT_ENTER", 0x1C0D},
        {ValueKind::field_flags, "FLD_UPR | required", 0x2004},
        {ValueKind::field_flags, "FLD_NUL", 0},
        {ValueKind::item_flags, "not selectable, 0x20", 0x22},
        {ValueKind::menu_options, "MNU_SAV, show when empty", 0x60},
        {ValueKind::number, "-0x10", -16},
        {ValueKind::character, "\"\\xb1\"", 0xB1},
        {ValueKind::character, "\"▒\"", 0xB1},
        {ValueKind::character, "\"\\261\"", 0xB1},
    };
    for (const Case& c : cases) {
        // A start that is neither 0 nor an expected value exposes a parser that reports success
        // without writing, which matters for the rows that expect 0.
        int16_t value = 0x5555;
        // parse_value writes into a record's bytes at a given place, so the two bytes of value
        // serve here as a record of their own.
        const auto record = std::as_writable_bytes(std::span(&value, 1));
        const design::Place place{0, c.kind == ValueKind::character ? uint16_t{1} : uint16_t{2}};
        if (c.kind == ValueKind::character)
            value = 0;
        EXPECT_EQ("", design::parse_value(c.kind, c.text, record, place)) << c.text;
        // Flags and keys are read back as unsigned, characters as one unsigned byte, so 0xB1 does
        // not turn negative. The other kinds stay signed, since "none" for a shadow must give -1
        // and "-0x10" gives -16.
        const long long got = c.kind == ValueKind::character ? static_cast<unsigned char>(value & 0xFF)
                              : c.kind == ValueKind::field_flags || c.kind == ValueKind::item_flags ||
                                      c.kind == ValueKind::menu_options || c.kind == ValueKind::key
                                  ? static_cast<uint16_t>(value)
                                  : value;
        EXPECT_EQ(c.value, got) << c.text;
    }
}

TEST(DesignFile, MistakesAreReportedWithTheirLineAndLeaveTheDesignAlone)
{
    const std::string head = "korvane design 1\n[window MAIN]\n";
    const std::string field = "korvane design 1\n[form F]\n[field]\n";
    std::string many_strings;  // one more than a window's 16-bit count holds
    for (int i = 0; i < 32768; ++i)
        many_strings += "[string]\n";
    struct Case {
        std::string text;
        std::string message;
    } cases[] = {
        {"", "f.kvd:1: a design file starts with the line \"korvane design 1\""},
        {"korvane design 2\n", "f.kvd:1: this is design file format 2; this korvane reads format 1"},
        {"korvane design 1\ntop = 1\n", "f.kvd:2: 'top' comes before the first [block]"},
        {head + "border = dubble\n", "f.kvd:3: border: 'dubble' is no border"},
        {head + "colur = red on blue\n", "f.kvd:3: 'colur' is no property of a window"},
        // the file's control bytes never reach the terminal as they are
        {head + "co\x1b[2Jl\x7f = 1\n", "f.kvd:3: 'co\\x1b[2jl\\x7f' is no property of a window"},
        {head + "\xc2\x9b\xff\xc3\xa9 = 1\n", "f.kvd:3: '\\xc2\\x9b\\xff\xc3\xa9' is no property"},
        {head + "colour = red on yellow\n", "f.kvd:3: colour: 'yellow' is no background colour"},
        {head + "top = 70000\n", "f.kvd:3: top: 70000 does not fit: the field holds -32768 to 65535"},
        {head + "top = 1\n\ntop = 2\n", "f.kvd:5: top is given twice in this block (first at line 3)"},
        {head + "title = \"abc\n", "f.kvd:3: title: the quoted text has no closing quote"},
        {head + "title = abc\n", "f.kvd:3: title: a text is written in double quotes"},
        {head + "title = \"€\"\n", "f.kvd:3: title: the character U+20AC is not in code page 437"},
        {head + "title = \"\xC3\"\n", "f.kvd:3: title: the text is not valid UTF-8"},
        {head + "title = \"" + std::string(61, 'x') + "\"\n", "f.kvd:3: title: the text is 61 characters; at most 60 fit"},
        {head + "title = \"\\q\"\n", "f.kvd:3: title: \\q is no escape"},
        {head + "fill = \"ab\"\n", "f.kvd:3: fill: one character is wanted, the text holds 2"},
        {head + "[field 1]\n", "f.kvd:3: only a form has [field] blocks"},
        {head + "[string 1]\n[string 1]\n", "f.kvd:4: [string 1] is given twice in the object at line 2"},
        // no number follows 4294967295, above the block or passed over below it
        {head + "[key 4294967294]\n[key 4294967295]\n[key]\n",
         "f.kvd:5: no number up to 4294967295 is left for this block after the ones above it: give it "
         "its number, [key N]"},
        {head + "[string 4294967294]\n[string]\n[string 4294967295]\n",
         "f.kvd:4: no number up to 4294967295 is left for this block"},
        {head + many_strings, "f.kvd:32770: an object holds at most 32767 string blocks"},
        {head + "[form MAIN]\n", "f.kvd:3: the name MAIN is taken by the object at line 2"},
        {head + "[project]\n", "f.kvd:3: the project's blocks come before the first window, form or menu"},
        {head + "[windw X]\n", "f.kvd:3: '[windw X]' is no block"},
        {head + "bytes at 250 = 00 00 00 00 00 00 00\n", "f.kvd:3: the bytes reach past the record's 256 bytes"},
        {head + "bytes at 2 = 0g\n", "f.kvd:3: bytes are written as two hexadecimal digits each"},
        // bytes that take a record away from its object: another owner, type or number,
        // or the object's own record away from the name its header gives
        {head + "bytes at 29 = 27\n", "f.kvd:3: these bytes change a record's key"},
        {head + "[string 0]\nbytes at 30 = 03\n", "f.kvd:4: these bytes change a record's key"},
        {head + "[string 0]\nrow = 1\nbytes at 0 = 3c 00\n", "f.kvd:5: these bytes change a record's key"},
        {head + "[key 0]\n[key 1]\nbytes at 35 = 00\n", "f.kvd:5: these bytes change a record's key"},
        {"korvane design 1\n[form F]\nwindow bytes at 2 = 47\n", "f.kvd:3: these bytes change a record's key"},
        {"korvane design 1\n[string 0]\n", "f.kvd:2: [string] belongs after its window, form or menu"},
        {"korvane design 1\n[window \"" + std::string(33, 'n') + "\"]\n",
         "f.kvd:2: the name is 33 characters; at most 32 fit"},
        {"korvane design 1\n[window \"A\\x00B\"]\n", "f.kvd:2: a name cannot hold a NUL byte"},
        {std::string("korvane design 1\n[menu \0M]\n", 27), "f.kvd:2: a name cannot hold a NUL byte"},
        {head + "hot key = KEY_F99\n", "f.kvd:3: 'hot key' is no property of a window"},
        {"korvane design 1\n[form F]\n[field]\nhot key = KEY_F99\n", "f.kvd:4: hot key: 'KEY_F99' is no key name"},
        // What the generated code names in C, and what a field cannot go without.
        {head + "open function = \"draw logo\"\n", "f.kvd:3: open function: 'draw logo' is no C name"},
        {head + "open function = \"int\"\n", "f.kvd:3: open function: 'int' is a keyword of C"},
        {field + "buffer = \"2nd\"\n", "f.kvd:4: buffer: '2nd' is no C name"},
        {field + "buffer = \"\"\n", "f.kvd:4: buffer: a field needs a buffer"},
        {field + "picture = \"9-9\"\n", "f.kvd:4: picture: '9-9' is no picture with input positions"},
        {field + "picture = \"99\"\n[field]\n", "f.kvd:3: the field has no buffer"},
        {field + "buffer = \"b\"\n", "f.kvd:3: the field has no picture"},
        {"korvane design 1\n[form F]\nkey variable = \"a b\"\n", "f.kvd:3: key variable: 'a b' is no C name"},
        {"korvane design 1\n[menu M]\n[item]\nselect function = \"go!\"\n",
         "f.kvd:4: select function: 'go!' is no C name"},
        // Names that the generated code spells itself, for objects too.
        {head + "open function = \"menu\"\n",
         "f.kvd:3: open function: 'menu' is a name the generated code uses itself (the tables"},
        {field + "buffer = \"FIELD\"\n", "f.kvd:4: buffer: 'FIELD' is a name the generated code uses itself"},
        {"korvane design 1\n[form F]\nkey variable = \"KEY_F1\"\n",
         "f.kvd:3: key variable: 'KEY_F1' is a name the generated code uses itself"},
        {"korvane design 1\n[menu menu]\n",
         "f.kvd:2: 'menu' is a name the generated code uses itself (the tables and their types, the "
         "kit's calls, ret, main, the constants); an object's name is its #define in the header"},
        {"korvane design 1\n[window YELLOW]\n", "f.kvd:2: 'YELLOW' is a name the generated code uses itself"},
        {"korvane design 1\n[form int]\n", "f.kvd:2: 'int' is a keyword of C; an object's name is its"},
        {"korvane design 1\n[window \"MAIN MENU\"]\n", "f.kvd:2: 'MAIN MENU' is no C name"},
        {"korvane design 1\n[window \"2nd\"]\n", "f.kvd:2: '2nd' is no C name"},
        // A function, variable or buffer named as an object, above or below it.
        {head + "open function = \"MAIN\"\n",
         "f.kvd:3: open function: 'MAIN' is the name of the window at line 2, whose #define in the "
         "header would take the function's place in the generated code"},
        {"korvane design 1\n[form F]\nload function = \"BAR\"\n[menu BAR]\n",
         "f.kvd:3: load function: 'BAR' is the name of the menu at line 4"},
        {field + "buffer = \"F\"\npicture = \"9\"\n",
         "f.kvd:4: buffer: 'F' is the name of the form at line 2, whose #define in the header would "
         "take the buffer's place"},
        {"korvane design 1\n[form F]\nkey variable = \"F\"\n", "f.kvd:3: key variable: 'F' is the name of the form"},
        {"korvane design 1\n[form defaults]\nget key function = \"W\"\n[window W]\n",
         "f.kvd:3: get key function: 'W' is the name of the window at line 4"},
        // Names that "bytes at" lines reach into are checked as their lines are.
        {head + "[key 0]\nfunction = \"show_help\" padded to 32\nbytes at 70 = 59\n",
         "f.kvd:5: function, as these bytes leave it: 'show_help                  Y' is no C name"},
        {head + "bytes at " + std::to_string(offsetof(WindowRecord, open_fn)) + " = 4d 41 49 4e\n",
         "f.kvd:3: open function: 'MAIN' is the name of the window at line 2"},
        {"korvane design 1\n[project]\nbytes at " + std::to_string(offsetof(ProjectRecord, form_get_key)) +
             " = 69 6e 74 00\n",
         "f.kvd:3: get key function, as these bytes leave it: 'int' is a keyword of C"},
        // An old file's directory is still read as a text.
        {"korvane design 1\n[project]\ndirectory = /x\n", "f.kvd:3: directory: a text is written in double quotes"},
    };
    for (const Case& c : cases) {
        // Starting from a filled design makes changes visible: a failed read has to leave its four
        // objects, neither cleared nor replaced by a part of the text.
        Design d = sample_design();
        const std::string error = read_design(c.text, "f.kvd", d);
        // A row may hold just the beginning of a message, and then the end goes unchecked. If a
        // text is wrongly accepted, error is empty and the row fails.
        EXPECT_TRUE(error.starts_with(c.message)) << "got: " << error << "\nwanted: " << c.message;
        EXPECT_EQ(4u, d.objects.size()) << c.message;
    }
}

}  // namespace

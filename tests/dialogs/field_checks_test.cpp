// The checks of the dialog fields, and the two that act: "Add Shadow:" and
// the output file's delete-or-append question.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "dialog_fixture.h"
#include "dialogs/field_checks.h"
#include "dialogs/names.h"
#include "headless.h"
#include "runtime/form_runner.h"
#include "shell/ui/table_rows.h"
#include "store/project_list.h"
#include "store/project_model.h"

namespace fs = std::filesystem;
using namespace dialogs;

namespace {

class Checks : public ::testing::Test {
protected:
    static void SetUpTestSuite() { kit::headless::start(); }
    static void TearDownTestSuite() { kit::headless::stop(); }
    void SetUp() override
    {
        dialog_test::reset_state();
        shell::register_designer_tables();
        KeyFlush();
    }
};

// A field's text as the kit hands it to a check: blank padded.
std::string padded(std::string text, std::size_t width = 8)
{
    text.resize(std::max(width, text.size()), ' ');
    return text;
}

int check(int (*fn)(char*), std::string text) { return fn(text.data()); }

// A validate function run on a text: whether it accepted it and the screen
// while its message box waited (empty when it showed none).  With no key
// queued the headless kit answers Esc, which closes the box.
struct Outcome {
    bool accepted;
    std::string shown;
};
Outcome run(int (*fn)(char*), std::string text)
{
    std::string shown;
    kit::headless::on_idle([&shown] { shown = kit::headless::dump(); });
    const int result = fn(text.data());
    kit::headless::on_idle({});
    return {result == 0, shown};
}

// The result of a check: accepted without a word, or refused with a
// message box that holds `says`.
void expect_outcome(const Outcome& o, bool accepted, const char* says, const std::string& what)
{
    EXPECT_EQ(o.accepted, accepted) << what;
    if (accepted) {
        EXPECT_EQ(o.shown, "") << what << ": a message for an accepted text";
        return;
    }
    EXPECT_NE(o.shown.find(" Press any key "), std::string::npos) << what << ": no message box";
    EXPECT_NE(o.shown.find(says), std::string::npos) << what << ": no \"" << says << "\" in\n"
                                                     << o.shown;
}

struct CheckCase {
    int (*fn)(char*);
    const char* text;
    std::size_t width;
    bool accepted;
    const char* says;  // part of the message of a refusal
};

void expect_cases(std::initializer_list<CheckCase> cases)
{
    for (const CheckCase& c : cases)
        expect_outcome(run(c.fn, padded(c.text, c.width)), c.accepted, c.says, c.text);
}

std::string current_directory() { return fs::current_path().string(); }

// Answers the first wait for a key with `key` (the question box) and keeps
// the screen of the next wait (a message box), which the headless kit then
// answers with Esc.
std::shared_ptr<std::string> answer_then_look(int key)
{
    auto shown = std::make_shared<std::string>();
    auto waits = std::make_shared<int>(0);
    kit::headless::on_idle([shown, waits, key] {
        if ((*waits)++ == 0)
            kit::headless::push_key(key);
        else if (shown->empty())
            *shown = kit::headless::dump();
    });
    return shown;
}

// Types key once the kit waits for one (keys queued earlier would be
// flushed by the question box).
void answer_when_asked(int key)
{
    auto pending = std::make_shared<bool>(true);
    kit::headless::on_idle([pending, key] {
        if (*pending) {
            *pending = false;
            kit::headless::push_key(key);
        }
    });
}

// Keys typed into a running dialog one at a time, whenever the kit waits
// for one; the field the cursor is in is noted at every wait.
// `window`, yellow on blue with a shadow, as the window the dialogs edit.
void make_current(store::WindowObject& window)
{
    window.record = store::new_record<store::WindowRecord>();
    window.record->window_attr = 0x1E;
    window.record->shadow_attr = 8;
    store::current().window = &window;
    store::current().window_record = window.record.get();
}

struct Typist {
    explicit Typist(std::string_view text = {})
    {
        type(text);
        kit::headless::on_idle([this] {
            fields.push_back(runtime::current_field_index());
            if (!keys.empty()) {
                kit::headless::push_key(keys.front());
                keys.pop_front();
            }
        });
    }
    ~Typist() { kit::headless::on_idle({}); }
    Typist(const Typist&) = delete;
    Typist& operator=(const Typist&) = delete;
    void type(std::string_view text)
    {
        for (char ch : text)
            keys.push_back(static_cast<unsigned char>(ch));
    }
    void press(int key, int times = 1) { keys.insert(keys.end(), static_cast<std::size_t>(times), key); }

    std::deque<int> keys;
    std::vector<int> fields;
};

constexpr int key_enter = 0x1C0D, key_esc = 0x011B;

}  // namespace

// Every refusal says why in the message box; an accepted text shows none.
TEST_F(Checks, NameTableChecks)
{
    expect_cases({
        {valid_foreground, "LGREY", 8, true, ""},
        {valid_foreground, "GREY", 8, false, "\"GREY\" is not a foreground colour."},
        {valid_foreground, "LMAGENTA", 8, true, ""},
        {valid_foreground, "", 8, false, "No foreground colour is given."},
        {valid_background, "_LGREY", 8, true, ""},
        {valid_background, "LGREY", 8, false, "_BLACK _BLUE _GREEN"},
        {valid_border_type, "BOX_SPA", 8, true, ""},
        {valid_border_type, "BOX_SPAX", 8, false, "It must be one of these (F2 lists them):"},
        {valid_title_position, "TTL_CNT", 8, true, ""},
        {valid_title_position, "TTL", 8, false, "TTL_LFT TTL_CNT TTL_RGT"},
        {valid_input_mode, "FLD_CND", 8, true, ""},
        {valid_input_mode, "FLD_XXX", 8, false, "It must begin with one of these"},
        {valid_case, "FLD_MIX", 8, true, ""},
        {valid_justify, "FLD_RJS", 8, true, ""},
        {valid_menu_type, "MNU_PUL", 8, true, ""},
        {valid_close_type, "ITM_BEF", 8, true, ""},
        {valid_close_type, "ITM_NOR", 8, false, "is not a close type."},
        {valid_centring, "CNT_VER", 8, true, ""},
        {valid_yes_no_word, "TRUE", 8, true, ""},
        {valid_yes_no_word, "YES", 8, false, "It must begin with one of these:"},
    });
}

// Function, variable and buffer names end up in C: each must be a C name
// and no keyword; only a buffer must not be blank.
TEST_F(Checks, NamesThatEndUpInCMustBeCNames)
{
    expect_cases({
        {valid_function_name, "", 32, true, ""},
        {valid_function_name, "draw_logo", 32, true, ""},
        {valid_function_name, "_draw2", 32, true, ""},
        {valid_function_name, "draw logo", 32, false, "\"draw logo\" cannot be a function name"},
        {valid_function_name, "2fast", 32, false, "does not start"},
        {valid_function_name, "my-fn", 32, false, "letters, digits and _"},
        {valid_function_name, "int", 32, false, "\"int\" cannot be a function name: it is a"},
        {valid_variable_name, "last_key", 32, true, ""},
        {valid_variable_name, "while", 32, false, "keyword of C"},
        {valid_buffer_name, "name", 32, true, ""},
        {valid_buffer_name, "", 32, false, "A buffer name is needed"},
        {valid_buffer_name, "a b", 32, false, "cannot be a buffer name"},
        {valid_not_blank, "", 32, false, "The field name must not be blank."},
        {valid_not_blank, "field1", 32, true, ""},
        // Names the generated header and source use themselves: a table,
        // a record type, a kit call, a constant, the local ret, main.
        {valid_function_name, "Wopen", 32, false, "\"Wopen\" cannot be a function name: the"},
        {valid_function_name, "ret", 32, false, "generated code uses that name itself."},
        {valid_variable_name, "KEY_NONE", 32, false, "generated code uses that name itself."},
        {valid_buffer_name, "menu_item", 32, false, "generated code uses that name itself."},
        {valid_buffer_name, "MENU", 32, false, "generated code uses that name itself."},
        {valid_function_name, "main", 32, false, "generated code uses that name itself."},
        {valid_function_name, "window_open", 32, true, ""},
        {valid_function_name, "CNT_HOR", 32, false, "generated code uses that name itself."},
        {valid_function_name, "NONE", 32, true, ""},
    });
    EXPECT_TRUE(is_c_keyword("_Bool"));
    EXPECT_FALSE(is_c_keyword("main"));
}

TEST_F(Checks, KeysAndNumbers)
{
    expect_cases({
        {valid_key_name, "KEY_F2", 15, true, ""},
        {valid_key_name, "KEY_NONE", 15, false, "\"KEY_NONE\" is not the name of a key."},
        {valid_key_name, "F2", 15, false, "press F2 and then the key"},
        {valid_key_name_or_none, "NONE", 15, true, ""},
        {valid_key_name_or_none, "KEY_NONE", 15, true, ""},
        {valid_key_name_or_none, "ALT_X", 15, true, ""},
        {valid_key_name_or_none, "BOGUS", 15, false, "is not the name of a key nor NONE."},
    });

    // "Help:" of the form dialog takes 0 to 9999 from its own row.
    const runtime::FIELD& help = dialogs::field[111];
    EXPECT_TRUE(check_number("9999", help.limit_low, help.limit_high).empty());
    EXPECT_EQ(check_number("10000", help.limit_low, help.limit_high),
              Refusal{"\"10000\" is not a number from 0 to 9999."});
    EXPECT_TRUE(check_number("0   ", help.limit_low, help.limit_high).empty());
    EXPECT_FALSE(check_number("-1  ", help.limit_low, help.limit_high).empty());
    const runtime::FIELD& first_tag = dialogs::field[109];
    EXPECT_TRUE(check_number("32000", first_tag.limit_low, first_tag.limit_high).empty());
    EXPECT_FALSE(check_number("32001", first_tag.limit_low, first_tag.limit_high).empty());
}

// The range comes from the field's own row: in the running form dialog,
// First Tag Id takes 0 to 32000 and Help 0 to 9999.
TEST_F(Checks, NumbersAreCheckedAgainstTheirOwnRowInTheRunningDialog)
{
    store::FormRecord record{};
    store::current().form_record = &record;
    struct Case {
        int field;          // position in " Form Information "
        const char* typed;
        bool accepted;
    };
    const Case cases[] = {
        {9, "32001", false}, {9, "32000", true}, {10, "99999", false},
        {11, "9999", true},  {11, "0   ", true},
    };
    for (const Case& c : cases) {
        Typist t;
        t.press(key_enter, c.field);
        t.type(c.typed);
        t.press(key_enter);
        t.press(key_esc);  // closes the refusal's message box, if any
        t.press(key_esc);
        EXPECT_EQ(runtime::run_form(shell::form_form_information), -1);
        // The field the cursor stands in when Esc is read: a refused number
        // keeps it in its field, an accepted one lets it go on.
        ASSERT_FALSE(t.fields.empty());
        const int after = t.fields.back();
        if (c.accepted)
            EXPECT_GT(after, c.field) << c.field << " " << c.typed;
        else
            EXPECT_EQ(after, c.field) << c.field << " " << c.typed;
    }
}

TEST_F(Checks, DirectoriesAreTriedWithoutMovingTheCurrentDirectory)
{
    const std::string here = current_directory();
    const std::string existing = fs::temp_directory_path().string();
    expect_cases({
        {valid_project_directory, "/no/such/directory/at/all", 60, false, "No such file or directory."},
        {valid_project_directory, existing.c_str(), 60, true, ""},
        {valid_project_directory, (existing + "/").c_str(), 60, false, "must not end in /"},
        {valid_project_directory, "", 60, false, "The project needs a directory."},
    });
    EXPECT_EQ(current_directory(), here);
}

TEST_F(Checks, DatabaseNames)
{
    expect_cases({
        {valid_database_name, "PAYROLL", 8, true, ""},
        {valid_database_name, "PAY.DB", 8, false, "KORVANE adds .DDD and .III itself."},
        {valid_database_name, "PAY ROLL", 8, false, "no blank, no period and no '/'"},
        {valid_database_name, "../PAY", 8, false, "no blank, no period and no '/'"},
        {valid_database_name, "", 8, false, "The database needs a name."},
    });
}

TEST_F(Checks, ObjectAndProjectNamesMustBeFree)
{
    store::Current& c = store::current();
    auto form = std::make_unique<store::FormObject>();
    form->record = store::new_record<store::FormRecord>();
    store::pad_name(form->record->key.owner, "ENTRY");
    c.open_forms.append(std::move(form));
    auto key = store::new_record<store::RecordKey>();
    store::pad_name(key->owner, "ABOUT");
    c.stored_windows.append(std::move(key));

    expect_cases({
        {valid_object_name, "", 32, false, "The object needs a name"},
        {valid_object_name, "ENTRY", 32, false, "An open object is called ENTRY already."},
        {valid_object_name, "ABOUT", 32, false, "The project holds an object called ABOUT"},
        {valid_object_name, "entry", 32, true, ""},
        {valid_object_name, "MAIN", 32, true, ""},
        {valid_object_name, "my window", 32, false, "\"my window\" cannot be a name"},
        {valid_object_name, "int", 32, false, "keyword of C"},
        // Its #define would replace the header's own names.
        {valid_object_name, "menu", 32, false, "\"menu\" cannot be a name: the"},
        {valid_object_name, "YELLOW", 32, false, "generated code uses that name itself."},
        {valid_object_name, "ALT_E", 32, false, "generated code uses that name itself."},
        {valid_object_name, "TRUE", 32, false, "generated code uses that name itself."},
        {valid_object_name, "menus", 32, true, ""},
        // A function, variable or buffer of an object's name meets that
        // object's #define in the header.
        {valid_function_name, "ENTRY", 32, false, "\"ENTRY\" cannot be a function name: an"},
        {valid_variable_name, "ABOUT", 32, false, "object of the project has that name,"},
        {valid_buffer_name, "ABOUT", 32, false, "and its #define in the header would take"},
        {valid_function_name, "entry", 32, true, ""},
    });

    auto p = store::new_record<store::ProjectRecord>();
    store::set_padded(p->name, sizeof p->name, "Payroll", 40);
    c.project_list.append(std::move(p));
    expect_cases({
        {valid_project_name, "Payroll", 40, false, "There is a project called Payroll already."},
        {valid_project_name, "", 40, false, "The project needs a name."},
        {valid_project_name, "Stock", 40, true, ""},
    });
    // The project being modified keeps its own name.
    c.edited_project = 0;
    EXPECT_EQ(check(valid_project_name, padded("Payroll", 40)), 0);
}

TEST_F(Checks, PicturesAndItemTextsThatFitTheMenu)
{
    expect_cases({
        {valid_picture, "999", 57, true, ""},
        {valid_picture, "'Tel: '999", 57, true, ""},
        {valid_picture, "'only text'", 57, false, "not valid, or has no input position"},
        {valid_picture, "", 57, false, "The field needs a picture."},
    });

    EXPECT_EQ(current_menu_interior(), -1);
    auto menu = std::make_unique<store::MenuObject>();
    menu->window = std::make_unique<store::WindowObject>();
    menu->window->record = store::new_record<store::WindowRecord>();
    menu->window->record->left = 10;
    menu->window->record->right = 20;  // nine columns inside the frame
    store::current().menu = menu.get();
    EXPECT_EQ(current_menu_interior(), 9);
    expect_cases({
        {valid_fits_menu, "Open file", 54, true, ""},
        {valid_fits_menu, "Open file\"", 54, true, ""},
        {valid_fits_menu, "Open files", 54, false, "The text is 10 characters long"},
    });
    menu->window->record->box_type = BOX_SPA;
    EXPECT_EQ(check(valid_fits_menu, padded("Open files!", 54)), 0);
}

TEST_F(Checks, SelectCharacterMustOccurInTheItemString)
{
    dialog_test::RunningForm f(shell::form_item_information);
    f.set(0, "Save");
    expect_cases({
        {valid_select_character, "S", 1, true, ""},
        {valid_select_character, "v", 1, true, ""},
        {valid_select_character, "x", 1, false, "\"x\" does not occur in the item's string"},
        {valid_select_character, " ", 1, true, ""},  // blank: the item has none
    });
}

// "Add Shadow: N" accepts the form at once, so the shadow colour fields
// are skipped and the dialog's changes are kept (Esc would drop them).
TEST_F(Checks, AddShadowNoAcceptsTheFormAtOnce)
{
    EXPECT_EQ(check(add_shadow_answer, "Y"), 0);
    EXPECT_EQ(KeyReady(), 0);
    EXPECT_EQ(check(add_shadow_answer, "N"), 0);
    ASSERT_EQ(KeyReady(), 1);
    EXPECT_EQ(KeyGet(), 0x1C0A);
    EXPECT_EQ(KeyReady(), 0);
}

// In the running dialog: "Add Shadow: N" ends it at once, keeping what was
// changed before, and the window is left without a shadow.
TEST_F(Checks, AddShadowNoEndsTheColourDialogWithItsChanges)
{
    store::WindowObject window;
    make_current(window);
    Typist t("WHITE ");
    t.press(key_enter, 3);  // foreground, background, blink
    t.type("N");  // fills the field: the cursor leaves it at once
    EXPECT_NE(runtime::run_form(shell::form_window_colour), -1);
    const std::vector<int> visited = t.fields;
    EXPECT_TRUE(t.keys.empty());
    EXPECT_EQ(+window.record->window_attr, 0x1F);
    EXPECT_EQ(+window.record->shadow_attr, -1);
    EXPECT_EQ(window.changed, store::changed_window);
    ASSERT_FALSE(visited.empty());
    EXPECT_EQ(visited.back(), 3) << "the shadow colour fields were never entered";
    EXPECT_EQ(KeyReady(), 0) << "nothing left in the type-ahead buffer";
}

// The mouse in a dialog (mode 2, as the designer sets it): a click on
// another field takes the cursor there, also while the field it leaves
// waits for its first key at an F2 prompt (a choice list's, the project
// directory's) or at the key capture prompt.
TEST_F(Checks, AClickReachesItsFieldWhileAPromptWaits)
{
    store::WindowObject window;
    make_current(window);
    auto field = store::new_record<store::FieldRecord>();
    store::current().field = field.get();
    ASSERT_EQ(MsMode(MS_FORM, 2), 0);

    struct Case {
        int form;
        int enters;  // Enters first, to reach the field with the prompt
        int from, to;
    };
    // The project definition shows the project being defined: a name and a
    // directory its checks take, so that the cursor may leave either.
    store::ProjectRecord& project = store::current().work_record;
    project = store::default_project_record();
    store::set_padded(project.name, sizeof project.name, "Demo", store::project_name_length);
    std::strcpy(project.directory, "/tmp");
    for (const Case c : {Case{shell::form_window_colour, 0, 0, 4},
                         Case{shell::form_field_information, 1, 1, 3},
                         Case{shell::form_project_definition, 1, 1, 4}}) {
        SCOPED_TRACE(c.form);
        std::vector<int> seen;
        int waits = 0;
        kit::headless::on_idle([&] {
            seen.push_back(runtime::current_field_index());
            if (waits++ < c.enters) {
                kit::headless::push_key(key_enter);
            } else if (waits == c.enters + 1) {
                const runtime::FORM& f = runtime::tables().form[runtime::current_form];
                const runtime::FIELD& target = runtime::tables().field[f.first_field + c.to];
                int top = 0, left = 0, bottom = 0, right = 0;
                Wcorners(runtime::tables().window[f.window].handle, &top, &left, &bottom, &right);
                kit::headless::push_click(top + 1 + target.row, left + 1 + target.col + 1, MS_LEFT);
            } else {
                kit::headless::push_key(key_esc);
            }
        });
        EXPECT_EQ(runtime::run_form(c.form), -1);
        kit::headless::on_idle({});
        ASSERT_GE(seen.size(), static_cast<std::size_t>(c.enters + 2));
        EXPECT_EQ(seen[static_cast<std::size_t>(c.enters)], c.from);
        EXPECT_EQ(seen[static_cast<std::size_t>(c.enters + 1)], c.to) << "the clicked field";
    }
    MsMode(MS_FORM, 1);
}

TEST_F(Checks, OutputFileIsDeletedOrAppendedAsAnswered)
{
    const fs::path file = fs::temp_directory_path() / ("korvane_out_" + std::to_string(::getpid()) + ".c");
    const std::string name = padded(file.string(), 60);
    store::Current& c = store::current();

    std::ofstream(file) << "old";
    answer_when_asked('a');
    EXPECT_EQ(check(output_file_name, name), 0);
    EXPECT_TRUE(c.append_output);
    EXPECT_TRUE(fs::exists(file));
    // Asked only once per dialog run: nothing is queued for a second box.
    EXPECT_EQ(check(output_file_name, name), 0);
    EXPECT_TRUE(fs::exists(file));

    c.append_output = false;
    answer_when_asked('D');
    EXPECT_EQ(check(output_file_name, name), 0);
    EXPECT_FALSE(c.append_output);
    EXPECT_FALSE(fs::exists(file));
    // A file that does not exist is accepted without a question.
    EXPECT_EQ(check(output_file_name, name), 0);

    // Backing out of the question keeps the file and the cursor in the
    // field, and says so.
    std::ofstream(file) << "old";
    const auto kept = answer_then_look(0x011B);
    EXPECT_NE(check(output_file_name, name), 0);
    EXPECT_TRUE(fs::exists(file));
    EXPECT_NE(kept->find("The file is kept"), std::string::npos) << *kept;

    // What cannot be deleted (here a directory that holds a file) keeps the
    // cursor in the field with the reason, and nothing is appended to.
    const fs::path full = fs::temp_directory_path() / ("korvane_full_" + std::to_string(::getpid()));
    fs::create_directories(full);
    std::ofstream(full / "inside") << "old";
    const auto refused = answer_then_look('D');
    EXPECT_NE(check(output_file_name, padded(full.string(), 60)), 0);
    EXPECT_NE(refused->find("cannot be deleted"), std::string::npos) << *refused;
    EXPECT_FALSE(c.append_output);
    EXPECT_TRUE(fs::exists(full / "inside"));
    fs::remove_all(full);
    kit::headless::on_idle({});
    fs::remove(file);
}

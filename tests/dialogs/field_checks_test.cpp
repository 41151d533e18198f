// The checks of the dialog fields, and the two that act: "Add Shadow:" and
// the output file's delete-or-append question.
#include <gtest/gtest.h>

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
        dialog_test::register_designer_tables();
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

std::string current_directory() { return fs::current_path().string(); }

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

TEST_F(Checks, NameTableChecks)
{
    struct Case {
        int (*fn)(char*);
        const char* text;
        bool accepted;
    };
    const Case cases[] = {
        {valid_foreground, "LGREY", true},    {valid_foreground, "GREY", false},
        {valid_foreground, "LMAGENTA", true}, {valid_foreground, "", false},
        {valid_background, "_LGREY", true},   {valid_background, "LGREY", false},
        {valid_border_type, "BOX_SPA", true}, {valid_border_type, "BOX_SPAX", false},
        {valid_title_position, "TTL_CNT", true}, {valid_title_position, "TTL", false},
        {valid_input_mode, "FLD_CND", true},  {valid_input_mode, "FLD_XXX", false},
        {valid_case, "FLD_MIX", true},        {valid_justify, "FLD_RJS", true},
        {valid_menu_type, "MNU_PUL", true},   {valid_close_type, "ITM_BEF", true},
        {valid_close_type, "ITM_NOR", false}, {valid_centring, "CNT_VER", true},
        {valid_yes_no_word, "TRUE", true},    {valid_yes_no_word, "YES", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(check(c.fn, padded(c.text)) == 0, c.accepted) << c.text;
}

TEST_F(Checks, IdentifiersKeysAndNumbers)
{
    EXPECT_EQ(check(valid_identifier, padded("", 32)), 0);
    EXPECT_EQ(check(valid_identifier, padded("draw_logo", 32)), 0);
    EXPECT_NE(check(valid_identifier, padded("draw logo", 32)), 0);
    EXPECT_NE(check(valid_not_blank, padded("", 32)), 0);
    EXPECT_EQ(check(valid_not_blank, padded("field1", 32)), 0);

    EXPECT_EQ(check(valid_key_name, padded("KEY_F2", 15)), 0);
    EXPECT_NE(check(valid_key_name, padded("KEY_NONE", 15)), 0);
    EXPECT_NE(check(valid_key_name, padded("F2", 15)), 0);
    EXPECT_EQ(check(valid_key_name_or_none, padded("NONE", 15)), 0);
    EXPECT_EQ(check(valid_key_name_or_none, padded("KEY_NONE", 15)), 0);
    EXPECT_EQ(check(valid_key_name_or_none, padded("ALT_X", 15)), 0);
    EXPECT_NE(check(valid_key_name_or_none, padded("BOGUS", 15)), 0);

    // "Help:" of the form dialog takes 0 to 9999 from its own row.
    const runtime::FIELD& help = dialogs::field[111];
    EXPECT_TRUE(is_number_in("9999", help.limit_low, help.limit_high));
    EXPECT_FALSE(is_number_in("10000", help.limit_low, help.limit_high));
    EXPECT_TRUE(is_number_in("0   ", help.limit_low, help.limit_high));
    EXPECT_FALSE(is_number_in("-1  ", help.limit_low, help.limit_high));
    const runtime::FIELD& first_tag = dialogs::field[109];
    EXPECT_TRUE(is_number_in("32000", first_tag.limit_low, first_tag.limit_high));
    EXPECT_FALSE(is_number_in("32001", first_tag.limit_low, first_tag.limit_high));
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
    const fs::path existing = fs::temp_directory_path();
    EXPECT_NE(check(valid_project_directory, padded("/no/such/directory/at/all", 60)), 0);
    EXPECT_EQ(current_directory(), here);
    EXPECT_EQ(check(valid_project_directory, padded(existing.string(), 60)), 0);
    EXPECT_EQ(current_directory(), here);
    EXPECT_NE(check(valid_project_directory, padded(existing.string() + "/", 60)), 0);
    EXPECT_NE(check(valid_project_directory, padded("", 60)), 0);
}

TEST_F(Checks, DatabaseNames)
{
    EXPECT_EQ(check(valid_database_name, padded("PAYROLL")), 0);
    EXPECT_NE(check(valid_database_name, padded("PAY.DB")), 0);
    EXPECT_NE(check(valid_database_name, padded("PAY ROLL")), 0);
    EXPECT_NE(check(valid_database_name, padded("")), 0);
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

    EXPECT_NE(check(valid_object_name, padded("", 32)), 0);
    EXPECT_NE(check(valid_object_name, padded("ENTRY", 32)), 0);
    EXPECT_NE(check(valid_object_name, padded("ABOUT", 32)), 0);
    EXPECT_EQ(check(valid_object_name, padded("entry", 32)), 0);
    EXPECT_EQ(check(valid_object_name, padded("MAIN", 32)), 0);

    auto p = store::new_record<store::ProjectRecord>();
    store::set_padded(p->name, sizeof p->name, "Payroll", 40);
    c.project_list.append(std::move(p));
    EXPECT_NE(check(valid_project_name, padded("Payroll", 40)), 0);
    EXPECT_NE(check(valid_project_name, padded("", 40)), 0);
    EXPECT_EQ(check(valid_project_name, padded("Stock", 40)), 0);
    // The project being modified keeps its own name.
    c.edited_project = 0;
    EXPECT_EQ(check(valid_project_name, padded("Payroll", 40)), 0);
}

TEST_F(Checks, PicturesAndItemTextsThatFitTheMenu)
{
    EXPECT_EQ(check(valid_picture, padded("999", 57)), 0);
    EXPECT_EQ(check(valid_picture, padded("'Tel: '999", 57)), 0);
    EXPECT_NE(check(valid_picture, padded("'only text'", 57)), 0);
    EXPECT_NE(check(valid_picture, padded("", 57)), 0);

    EXPECT_EQ(current_menu_interior(), -1);
    auto menu = std::make_unique<store::MenuObject>();
    menu->window = std::make_unique<store::WindowObject>();
    menu->window->record = store::new_record<store::WindowRecord>();
    menu->window->record->left = 10;
    menu->window->record->right = 20;  // nine columns inside the frame
    store::current().menu = menu.get();
    EXPECT_EQ(current_menu_interior(), 9);
    EXPECT_EQ(check(valid_fits_menu, padded("Open file", 54)), 0);
    EXPECT_EQ(check(valid_fits_menu, padded("Open file\"", 54)), 0);
    EXPECT_NE(check(valid_fits_menu, padded("Open files", 54)), 0);
    menu->window->record->box_type = BOX_SPA;
    EXPECT_EQ(check(valid_fits_menu, padded("Open files!", 54)), 0);
}

TEST_F(Checks, SelectCharacterMustOccurInTheItemString)
{
    dialog_test::RunningForm f(shell::form_item_information);
    f.set(0, "Save");
    EXPECT_EQ(check(valid_select_character, "S"), 0);
    EXPECT_EQ(check(valid_select_character, "v"), 0);
    EXPECT_NE(check(valid_select_character, "x"), 0);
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
    window.record = store::new_record<store::WindowRecord>();
    window.record->window_attr = 0x1E;
    window.record->shadow_attr = 8;
    store::current().window = &window;
    store::current().window_record = window.record.get();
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

    // Backing out of the question keeps the file and the cursor in the field.
    std::ofstream(file) << "old";
    answer_when_asked(0x011B);
    EXPECT_NE(check(output_file_name, name), 0);
    EXPECT_TRUE(fs::exists(file));
    kit::headless::on_idle({});
    fs::remove(file);
}

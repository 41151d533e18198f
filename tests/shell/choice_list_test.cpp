// Tests of the F2 choice lists on a one-field form of the test's own.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/choice_list.h"
#include "runtime/form_runner.h"
#include "runtime/ui_tables.h"
#include "shell_fixture.h"

namespace shell_test {
namespace {

// The form row names window 0 and first field 0, so one row of each table is enough. run() refills
// all three before it registers them.
runtime::WINDOW windows[1];
runtime::FORM forms[1];
runtime::FIELD fields[1];
std::string initial_text;
std::string final_text;

// Copies the characters without a terminating null, while unload() reads the buffer as a C string.
// Each test therefore passes a text exactly as long as its picture: 8, 7 or 1 characters.
void load() { std::memcpy(runtime::form_buffer(0, 0), initial_text.data(), initial_text.size()); }
// The argument is ignored. If the form runner does not call this, final_text stays empty, because
// run() clears it first.
void unload(int) { final_text = runtime::form_buffer(0, 0); }

class ChoiceList : public Shell {
protected:
    // Runs the form with the field's before function; the steps run one
    // after the other each time the kit waits for a key.
    void run(KVFN before, const char *picture, const std::string &text,
             std::vector<std::function<void()>> steps)
    {
        windows[0] = {.top = 3, .left = 5, .bottom = 8, .right = 40, .border_type = BOX_DBL,
                      .border_attr = 0x1E, .text_attr = 0x1E, .shadow_attr = -1};
        forms[0] = {.window = 0, .field_attr = 0x70, .entry_mode = FLD_CHG, .first_field = 0,
                    .field_count = 1, .load_fn = load, .unload_fn = unload};
        // The choice functions take the two limits as the list's offset from the field: 0 rows
        // down and 3 columns right.
        fields[0] = {.row = 1, .col = 2, .flags = 0x10000, .limit_low = 0, .limit_high = 3,
                     .before_fn = before, .picture = picture};
        runtime::register_tables(windows, forms, fields, nullptr, nullptr, nullptr, nullptr);
        initial_text = text;
        final_text.clear();
        // A std::function may be copied when it is stored; through the shared pointer all copies
        // take from one list of steps.
        auto remaining = std::make_shared<std::vector<std::function<void()>>>(std::move(steps));
        hl::on_idle([remaining] {
            if (remaining->empty()) {
                // Once the steps are used up, a form that still waits gets Esc, so the run does
                // not wait for a key that no step will send.
                hl::push_key(key_esc);
                return;
            }
            // The step is copied and removed before it is called, so a wait inside it would start
            // the next step and not the same one again.
            auto step = remaining->front();
            remaining->erase(remaining->begin());
            step();
        });
        // The steps run inside this call, while the test's locals that they capture by reference
        // are still alive.
        runtime::run_form(0);
    }
};

TEST_F(ChoiceList, F2OpensTheListOnTheFieldsNameAndTypesTheChoice)
{
    std::string selected;
    int list_row = -1, list_col = -1;
    run(dialogs::foreground_choice, "XXXXXXXX", "LCYAN   ",
        {[] {
             EXPECT_NE(find_row("Press F2 for choice list."), -1);
             hl::push_key(key_f2);
         },
         [&] {
             // The list opens under the field's window row 1 + 0, right of
             // column 2 + 3, with LCYAN under the bar.
             for (int row = 0; row < 25; ++row) {
                 const int col = find_in_row(row, "LCYAN");
                 // The field holds LCYAN too, in its own attribute 0x70; 0x4F picks out the name
                 // under the bar.
                 if (col != -1 && hl::cell(row, col).attr == 0x4F) {
                     selected = "LCYAN";
                     list_row = row;
                     list_col = col;
                 }
             }
             hl::push_keys({key_down, key_enter});
         },
         [] { hl::push_key(key_enter); }});
    EXPECT_EQ(selected, "LCYAN");
    // The list's frame at window left + field column + offset + 1 = 11,
    // then one blank before the names.
    EXPECT_EQ(list_col, 5 + 2 + 3 + 1 + 2);
    // The field is on screen row 5: window top 3, one row of border, field row 1.
    EXPECT_GT(list_row, 3 + 1 + 1);
    // Down moved the bar from LCYAN to LRED, and the choice is padded with blanks to the picture's
    // 8 columns.
    EXPECT_EQ(final_text, "LRED    ");
}

TEST_F(ChoiceList, TextThatBeginsWithNoWholeNameGetsNoList)
{
    bool list = false;
    // LC begins the name LCYAN, but the match goes the other way: the field's text has to begin
    // with a complete name.
    run(dialogs::foreground_choice, "XXXXXXXX", "LC      ",
        {[] { hl::push_key(key_f2); },
         [&list] {
             list = find_row("MAGENTA") != -1;
             hl::push_key(key_enter);
         }});
    EXPECT_FALSE(list);
    EXPECT_EQ(final_text, "LC      ");
}

TEST_F(ChoiceList, AnyOtherKeyGoesToTheFieldAndThePromptGoes)
{
    // Starts as true so that the test fails if the second step is not reached.
    bool prompt_after = true;
    run(dialogs::background_choice, "XXXXXXX", "_BLUE  ",
        {[] { hl::push_key('_'); },
         [&prompt_after] {
             prompt_after = find_row("Press F2 for choice list.") != -1;
             hl::push_text("RED");
             hl::push_key(key_enter);
         }});
    EXPECT_FALSE(prompt_after);
    // Typing over _BLUE in place would leave _REDE; the blank after _RED shows that the old text
    // was cleared by the first key.
    EXPECT_EQ(final_text, "_RED   ");
}

TEST_F(ChoiceList, EscInTheListLeavesTheField)
{
    run(dialogs::border_type_choice, "XXXXXXX", "BOX_DBL",
        {[] { hl::push_key(key_f2); }, [] { hl::push_key(key_esc); },
         [] { hl::push_key(key_enter); }});
    EXPECT_EQ(final_text, "BOX_DBL");
}

TEST_F(ChoiceList, FillCharacterListStartsOnTheFieldsCharacterAndWritesTheChoice)
{
    struct Case {
        std::string text;
        std::string start_label;
        std::vector<int> keys;
        std::string result;
    };
    // The list runs from Blank through the quarter, half and denser fills to Solid, so four Ups
    // from Solid reach Blank. An unlisted character such as x starts on Blank, and Enter then
    // replaces it; Esc keeps the old character.
    const Case cases[] = {
        {"\xB1", "One half", {key_down, key_enter}, "\xB2"},
        {"x", "Blank", {key_enter}, " "},
        {"\xDB", "Solid", {key_up, key_up, key_up, key_up, key_enter}, " "},
        {"\xB0", "One quarter", {key_esc}, "\xB0"},
    };
    for (const Case &c : cases) {
        std::string on_bar;
        run(dialogs::fill_character_choice, "X", c.text,
            {[] { hl::push_key(key_f2); },
             [&] {
                 const int row = find_row(c.start_label);
                 if (row != -1 && hl::cell(row, find_in_row(row, c.start_label)).attr == 0x4F)
                     on_bar = c.start_label;
                 // All keys are queued in one step, so the list takes them without another wait
                 // and the third step's Enter is left for the field.
                 for (int key : c.keys)
                     hl::push_key(key);
             },
             [] { hl::push_key(key_enter); }});
        EXPECT_EQ(on_bar, c.start_label);
        EXPECT_EQ(final_text, c.result) << c.start_label;
    }
}

}  // namespace
}  // namespace shell_test

// The dialog rows against the windows they run in: every label and field
// inside its window's interior, no two fields overlapping, and every form
// set up by the kit without an error (run to its first key and left with
// Esc).
#include <gtest/gtest.h>

#include <string_view>

#include "dialog_fixture.h"
#include "headless.h"
#include "shell/ui/table_rows.h"

using namespace dialogs;

namespace {

struct Interior {
    int rows, cols;
};

// Takes one border line off each side: a window from row 5 to row 10 has 10 - 5 - 1 = 4 usable
// rows. Labels and fields are placed relative to this area, counting from 0.
Interior interior(int window_row)
{
    const runtime::WINDOW& w = shell::window[window_row];
    return {w.bottom - w.top - 1, w.right - w.left - 1};
}

}  // namespace

TEST(DialogTables, LabelsAndFieldsLieInsideTheirWindows)
{
    for (int f = 0; f <= shell::form_header_file; ++f) {
        const runtime::FORM& form = dialogs::form[f];
        const Interior in = interior(form.window);
        // The window's number indexes both the window table and the label ranges; the range then
        // picks a run of entries in win_string.
        const TextRange texts = dialog_texts[static_cast<std::size_t>(form.window)];
        EXPECT_GT(texts.count, 0) << "form " << f;
        for (int s = texts.first; s < texts.first + texts.count; ++s) {
            const runtime::WIN_STRING& label = win_string[s];
            const int length = static_cast<int>(std::string_view(label.text).size());
            EXPECT_LT(label.row, in.rows) << "form " << f << " label " << label.text;
            EXPECT_GE(label.col, 0) << "form " << f << " label " << label.text;
            // The sum is the column just past the label, so equality is allowed: 5 characters at
            // column 15 exactly fill 20 columns.
            EXPECT_LE(label.col + length, in.cols) << "form " << f << " label " << label.text;
        }
        for (int i = form.first_field; i < form.first_field + form.field_count; ++i) {
            const runtime::FIELD& a = dialogs::field[i];
            // Stops the test here, because PicWidth needs a picture to measure.
            ASSERT_NE(a.picture, nullptr) << "field " << i;
            const int width = PicWidth(a.picture);
            EXPECT_GT(width, 0) << "field " << i;
            EXPECT_LT(a.row, in.rows) << "field " << i;
            EXPECT_LE(a.col + width, in.cols) << "field " << i;
            // Help numbers follow the field's place in the whole table, so inserting a field
            // shifts those of the fields after it.
            EXPECT_EQ(a.help, 100 + i);
            // Looking only at earlier fields compares each pair once.
            for (int j = form.first_field; j < i; ++j) {
                const runtime::FIELD& b = dialogs::field[j];
                // Fields on one row may touch but not share a column: with one at column 10 and 5
                // wide, the next may start at 15.
                const bool apart = a.row != b.row || a.col >= b.col + PicWidth(b.picture) ||
                                   b.col >= a.col + width;
                EXPECT_TRUE(apart) << "fields " << j << " and " << i << " overlap";
            }
            // A label never runs into a field.
            for (int s = texts.first; s < texts.first + texts.count; ++s) {
                const runtime::WIN_STRING& label = win_string[s];
                const int length = static_cast<int>(std::string_view(label.text).size());
                const bool apart = label.row != a.row || label.col >= a.col + width ||
                                   a.col >= label.col + length;
                EXPECT_TRUE(apart) << "label " << label.text << " covers field " << i;
            }
        }
    }
}

TEST(DialogTables, EveryDialogRunsAndLeavesWithEsc)
{
    kit::headless::start();
    dialog_test::reset_state();
    shell::register_designer_tables();
    store::Current& c = store::current();
    // One blank record of each kind, so that whichever form is run finds the object it edits. The
    // pointers set below refer to these locals and hold only while this test runs.
    store::WindowObject window;
    window.record = store::new_record<store::WindowRecord>();
    store::FormRecord form_record{};
    store::FieldRecord field_record{};
    store::MenuRecord menu_record{};
    store::MenuItemRecord item{};
    store::StringRecord string{};
    c.window = &window;
    // Must be the record of the same window that c.window points to, as the two are used side by
    // side.
    c.window_record = window.record.get();
    c.form_record = &form_record;
    c.field = &field_record;
    c.menu_record = &menu_record;
    c.item = &item;
    c.string = &string;
    for (int f = 0; f <= shell::form_header_file; ++f) {
        // Esc is queued before the form starts, since run_form does not return until a key ends
        // it. One key per form leaves nothing over for the next.
        kit::headless::push_key(0x011B);
        EXPECT_EQ(runtime::run_form(f), -1) << "form " << f;
        // The field buffers belong to a single run, so the table must not keep a pointer to them
        // afterwards.
        EXPECT_EQ(dialogs::form[f].buffers, nullptr);
        EXPECT_EQ(Wactive(), -1) << "form " << f << " left a window open";
    }
    kit::headless::stop();
}

// The form and field designer and the field order editor driven by keys:
// display templates and picture widths, new form and field, moving and
// deleting fields, closing a form, the scroll list's movements and the
// custom order editor's lift, drop, F10 and Escape.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <unistd.h>

#include "designers/field_order.h"
#include "designers/form_designer.h"
#include "fixture.h"
#include "store/db/db.h"
#include "store/object_store.h"
#include "store/project_list.h"
#include "store/project_model.h"

namespace designers_test {
namespace {

// Adds lookups for field orders and screen texts to the base fixture. The tests check three things
// after a command: the records, the current state and what the screen shows, since a command can
// get one right and leave another behind.
class FormDesigner : public Designer {
protected:
    // Order numbers by field name (the first two characters of the name).
    static std::map<std::string, int> orders(const store::FormObject &form)
    {
        // The key is three characters long, which is why the order tests use names such as F4_:
        // the underscore fills the third place. Two fields with the same start would share one
        // entry, and the later one would win.
        std::map<std::string, int> result;
        for (const auto &f : form.fields)
            result[std::string(f->name, 3)] = f->order;
        return result;
    }

    // Searches the screens kept while a command waited for keys, so it finds dialogs that are
    // closed by the time the command returns. A text running over a row's end is not found,
    // because the rows are separated.
    bool seen(std::string_view text) const
    {
        return std::any_of(screens.begin(), screens.end(),
                           [&](const std::string &s) { return s.find(text) != std::string::npos; });
    }

    // Looks at the screen as it is now. Paired with seen(), it shows that a window came up and
    // also went away again.
    static bool on_screen(std::string_view text)
    {
        return hl::dump().find(text) != std::string::npos;
    }
};

// Checks two separate readings of a picture: the template the designer draws, with literals, and
// the kit's width, which counts input places. For '('999') '999 they are nine characters and 6.
TEST(DisplayTemplate, TemplatesAndWidthsOfPictures)
{
    struct Case {
        std::string picture, shown;
        int width;
    };
    // A group in <> or [] takes one place and shows as i or e, so <ABC>99 has width 3. A blank
    // outside quotes, or at the end of the template, is not shown. Malformed pictures give an
    // empty template and width 0, but 99.99 has a template and still width 0. With 90 nines the
    // template is cut to 80 while the width stays 90.
    const Case cases[] = {
        {"'('999') '999", "(999) 999", 6},
        {"999", "999", 3},
        {"'Tel: '999", "Tel: 999", 3},
        {"\"No.\" 99", "No.99", 2},
        {"<ABC>99", "i99", 3},
        {"[0-9]XX", "eXX", 3},
        {"99.99", "99.99", 0},
        {"9.9.9", "", 0},
        {"'abc", "", 0},
        {"<ab", "", 0},
        {"[ab", "", 0},
        {"Z9", "", 0},
        {"9!", "", 0},
        {"'a\"9", "", 0},
        {"", "", 0},
        {"99' '", "99", 2},
        {std::string(90, '9'), std::string(80, '9'), 90},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.picture);
        EXPECT_EQ(designers::display_template(c.picture), c.shown);
        EXPECT_EQ(PicWidth(c.picture.c_str()), c.width);
    }
    // A literal must close within the first 80 characters.
    EXPECT_EQ(designers::display_template(std::string(75, '9') + "'abcdefgh'"), "");
}

// Gives the project's form defaults values that can be told apart, then follows them into the
// window record and the form record of the new form.
TEST_F(FormDesigner, NewFormTakesTheFormDefaultsAndBecomesCurrent)
{
    store::Current &state = store::current();
    store::ProjectRecord &p = state.open_project;
    p.form_window = {.centre = 0, .box_type = BOX_DBL, .border_attr = 0x1E, .window_attr = 0x1F,
                     .shadow_attr = 8, .unused_10 = 0, .title_pos = 3, .title_attr = 0x4F,
                     .fill_char = ' ', .unused_17 = {}};
    p.form_input_attr = 0x70;
    p.form_disable_attr = 0x08;
    p.form_input_mode = FLD_CHG;
    p.form_insert = 1;
    p.form_updown = 1;
    std::strcpy(p.form_separators, " ,.");
    std::strcpy(p.form_get_key, "my_key");
    type("F1");
    press({KEY_ENTER, KEY_HOME});
    press(KEY_DNARROW, 2);
    press(KEY_RARROW, 3);
    press({KEY_ENTER});            // corner at (2, 3)
    // The far corner starts two rows and two columns beyond the first one, at (4, 5). Four rows
    // down and ten columns right bring it to (8, 15).
    press(KEY_DNARROW, 4);
    press(KEY_RARROW, 10);
    press({KEY_ENTER});            // end corner (8, 15)
    designers::new_form_command();

    ASSERT_EQ(state.open_forms.size(), 1u);
    store::FormObject *form = state.open_forms.first()->get();
    EXPECT_EQ(state.form, form);
    EXPECT_EQ(state.form_record, form->record.get());
    EXPECT_EQ(state.window, form->window.get());
    EXPECT_TRUE(state.open_windows.empty()) << "a form's window is not a stand-alone window";
    EXPECT_EQ(form->window->changed, 0x8000 | 0x0001 | 0x0040);
    EXPECT_EQ(state.current_kind, 2);
    EXPECT_EQ(state.selection_kind, 2);
    EXPECT_EQ(state.selection_index, -1);
    const store::WindowRecord &r = *form->window->record;
    const store::FormRecord &f = *form->record;
    const std::string name = "F1" + std::string(30, ' ');
    EXPECT_EQ(std::string(r.key.owner), name);
    EXPECT_EQ(std::string(f.key.owner), name);
    EXPECT_EQ(stored(r), (Frame{2, 3, 8, 15}));
    EXPECT_EQ(shown(r), (Frame{2, 3, 8, 15}));
    // The unary plus passes a promoted copy. EXPECT_EQ takes its arguments by reference and would
    // otherwise bind to the field inside the record.
    EXPECT_EQ(+r.box_type, BOX_DBL);
    EXPECT_EQ(+r.window_attr, 0x1F);
    EXPECT_EQ(+r.title_pos, 3);
    EXPECT_EQ(+r.shadow_attr, 8);
    EXPECT_EQ(+f.input_attr, 0x70);
    EXPECT_EQ(+f.disable_attr, 0x08);
    EXPECT_EQ(+f.input_mode, FLD_CHG);
    EXPECT_EQ(+f.global_insert, 1);
    EXPECT_EQ(+f.global_updown, 1);
    EXPECT_STREQ(f.separators, " ,.");
    EXPECT_STREQ(f.get_key_fn, "my_key");
    EXPECT_TRUE(form->fields.empty());
    EXPECT_EQ(hl::row_text(24).find("Move cursor"), std::string::npos) << "prompt line closed";
}

// The first Escape answers the name dialog; the second run gets past the name and is stopped while
// the corner is being placed. The checks come after both, so a leftover of either run fails them.
TEST_F(FormDesigner, EscapeInTheNameOrTheCornerAbandonsTheForm)
{
    store::Current &state = store::current();
    press({KEY_ESC});
    designers::new_form_command();
    type("F2");
    press({KEY_ENTER, KEY_ESC});
    designers::new_form_command();
    EXPECT_TRUE(state.open_forms.empty());
    EXPECT_EQ(state.form, nullptr);
    EXPECT_EQ(state.window, nullptr);
    EXPECT_EQ(state.window_record, nullptr);
    // -1 stands for no current object; 0 would mean a window.
    EXPECT_EQ(state.current_kind, -1);
    EXPECT_EQ(Wactive(), -1) << "no window, prompt line or dialog left open";
}

// The window's corner is (5, 10) and its border takes one cell, so the cursor at (6, 11) is
// interior row 6 - 5 - 1 = 0 and column 11 - 10 - 1 = 0.
TEST_F(FormDesigner, NewFieldInTheTopLeftInteriorCellOfABorderedWindowGetsZeroZero)
{
    store::Current &state = store::current();
    store::FormObject &form = open_form(5, 10, 12, 40);
    // A counter that does not start at 0 shows that the field takes the number 4 and leaves 5 for
    // the next one.
    form.record->next_field = 4;
    state.open_project.field_options = static_cast<int16_t>(0x8004);
    press({KEY_ENTER, KEY_ENTER});  // name, hot key
    type("number");                 // the buffer name: a field needs one
    press({KEY_ENTER});
    type("'No:'99");
    press({CTRL_ENTER});
    // The command takes the new field's place from the cursor, so the cursor is set before the
    // call.
    CurSet(6, 11);
    designers::new_field_command();

    ASSERT_EQ(form.fields.size(), 1u);
    const store::FieldRecord &f = **form.fields.first();
    EXPECT_EQ(+f.row, 0);
    EXPECT_EQ(+f.col, 0);
    EXPECT_EQ(+f.key.type, store::type_field);
    EXPECT_EQ(std::string(f.key.owner), std::string(form.record->key.owner));
    EXPECT_EQ(+f.key.sequence, 4u);
    EXPECT_EQ(+form.record->next_field, 5u);
    // The first Enter accepted the proposed name. It is field0 although the sequence number is 4,
    // so the two are counted separately.
    EXPECT_EQ(std::string(f.name), "field0" + std::string(26, ' '));
    EXPECT_STREQ(f.picture, "'No:'99");
    EXPECT_EQ(std::string(f.buffer).substr(0, 7), "number ");
    EXPECT_EQ(form.window->changed, store::changed_fields);
    EXPECT_EQ(state.field, &f);
    EXPECT_EQ(state.selection_kind, 4);
    EXPECT_EQ(state.selection_index, 0);
    // The template is drawn, not the picture: the quotes are gone. The attribute checked next is
    // the window's own 0x17 from open_form.
    EXPECT_EQ(hl::row_text(6).substr(11, 5), "No:99");
    EXPECT_EQ(hl::cell(6, 11).attr, 0x17);
}

TEST_F(FormDesigner, NewFieldOptionsAreTheWidenedProjectDefault)
{
    store::Current &state = store::current();
    // BOX_SPA has no border, so the cursor on the corner (5, 10) itself is already interior cell
    // (0, 0).
    store::FormObject &form = open_form(5, 10, 12, 40, BOX_SPA);
    state.open_project.field_options = static_cast<int16_t>(0x2004);
    press({KEY_ENTER, KEY_ENTER});
    type("number");
    press({KEY_ENTER});
    type("99");
    press({CTRL_ENTER});
    CurSet(5, 10);
    designers::new_field_command();
    ASSERT_EQ(form.fields.size(), 1u);
    const store::FieldRecord &f = **form.fields.first();
    EXPECT_EQ(+f.row, 0) << "a borderless window's interior starts at its corner";
    EXPECT_EQ(+f.col, 0);
    EXPECT_EQ(+f.options, 0x2004u);
}

// A cancelled dialog must leave the earlier field current and use up no sequence number:
// next_field is still the 1 that add_field left.
TEST_F(FormDesigner, EscapeInTheFieldDialogKeepsTheSelectionAndAddsNothing)
{
    store::Current &state = store::current();
    store::FormObject &form = open_form(5, 10, 12, 40);
    store::FieldRecord &old = add_field(form, 2, 2, "OLD");
    state.field = &old;
    state.selection_index = 0;
    press({KEY_ESC});
    CurSet(7, 14);
    designers::new_field_command();
    EXPECT_EQ(form.fields.size(), 1u);
    EXPECT_EQ(state.field, &old);
    EXPECT_EQ(state.selection_index, 0);
    EXPECT_EQ(form.window->changed, 0);
    EXPECT_EQ(+form.record->next_field, 1u);

    // Outside the interior or without a current form nothing is asked.
    const std::size_t asked = screens.size();
    CurSet(5, 12);  // the top border
    designers::new_field_command();
    state.current_kind = 0;
    CurSet(7, 14);
    designers::new_field_command();
    // Each wait for a key adds a screen, so an unchanged count proves that neither call opened a
    // dialog. The first is refused for the cursor on the border, the second for the current kind,
    // with the cursor at a valid place.
    EXPECT_EQ(screens.size(), asked);
    EXPECT_EQ(form.fields.size(), 1u);
}

TEST_F(FormDesigner, DeletingTheOnlyFieldLeavesAnEmptyListAndMarksTheFields)
{
    store::Current &state = store::current();
    store::FormObject &form = open_form(5, 10, 12, 40);
    add_field(form, 1, 2, "ONE", "'Id'999");
    designers::draw_fields(form);
    // Interior (1, 2) of the window at (5, 10) is screen row 5 + 1 + 1 = 7 and column 10 + 1 + 2 =
    // 13.
    EXPECT_EQ(hl::row_text(7).substr(13, 5), "Id999");
    select_field(0);
    designers::delete_field_command();
    EXPECT_TRUE(form.fields.empty());
    EXPECT_EQ(form.window->changed, store::changed_fields);
    // With the field gone the selection falls back to the form itself: kind 2, index -1, and no
    // field pointer that would refer to the freed record.
    EXPECT_EQ(state.selection_kind, 2);
    EXPECT_EQ(state.selection_index, -1);
    EXPECT_EQ(state.field, nullptr);
    EXPECT_EQ(hl::row_text(7).substr(13, 5), "     ");
    EXPECT_TRUE(screens.empty()) << "no question is asked";
}

TEST_F(FormDesigner, MoveFieldCarriesItsTemplateAndStoresTheInteriorPosition)
{
    store::FormObject &form = open_form(5, 10, 12, 40);
    add_field(form, 1, 2, "ONE", "'Tel: '999");
    designers::draw_fields(form);
    select_field(0);
    // The field starts at screen (7, 13). Two rows down and three columns right is (9, 16), which
    // is stored as interior (3, 5).
    press(KEY_DNARROW, 2);
    press(KEY_RARROW, 3);
    press({KEY_ENTER});
    designers::move_field_command();
    const store::FieldRecord &f = **form.fields.first();
    EXPECT_EQ(+f.row, 3);
    EXPECT_EQ(+f.col, 5);
    EXPECT_EQ(form.window->changed, store::changed_fields);
    EXPECT_EQ(hl::row_text(9).substr(16, 8), "Tel: 999");
    EXPECT_EQ(hl::row_text(7).substr(13, 8), std::string(8, ' ')) << "old place blank";
    // The last kept screen is the one Enter answered, with the piece already at its new place. The
    // old place must be blank there, before the move is confirmed.
    ASSERT_FALSE(screens.empty());
    EXPECT_EQ(screens.back().substr(7 * 81 + 13, 8), std::string(8, ' '))
        << "blanked, literal included, while the piece moves";

    // Escape leaves the field where it was, drawn again.
    form.window->changed = 0;
    // The piece is moved before Escape, so the test would notice a row changed during the movement
    // and not restored. The cleared changed mark must stay 0 too.
    press(KEY_UPARROW, 2);
    press({KEY_ESC});
    designers::move_field_command();
    EXPECT_EQ(+f.row, 3);
    EXPECT_EQ(form.window->changed, 0);
    EXPECT_EQ(hl::row_text(9).substr(16, 8), "Tel: 999");
}

TEST_F(FormDesigner, FieldPropertiesRedrawTheNewPicture)
{
    store::FormObject &form = open_form(5, 10, 12, 40);
    add_field(form, 0, 0, "ONE", "999999");
    designers::draw_fields(form);
    select_field(0);
    // The two Enters pass the name and the hot key; what is typed next goes to the buffer name and
    // then the picture. XX replaces the old picture as a whole.
    press({KEY_ENTER, KEY_ENTER});
    type("code");
    press({KEY_ENTER});
    type("XX");
    press({CTRL_ENTER});
    designers::field_properties_command();
    EXPECT_STREQ((*form.fields.first())->picture, "XX");
    EXPECT_EQ(form.window->changed, store::changed_fields);
    // The old template was six characters wide, so the four cells after XX must have been blanked
    // by the redraw.
    EXPECT_EQ(hl::row_text(6).substr(11, 6), "XX    ");
}

// No key is queued here. The empty screens list shows that the close never waited for an answer.
TEST_F(FormDesigner, ClosingAnUnchangedFormAsksNothingAndFreesIt)
{
    store::Current &state = store::current();
    store::FormObject &form = open_form(5, 10, 12, 40);
    add_field(form, 0, 0, "ONE");
    designers::close_form();
    EXPECT_TRUE(screens.empty()) << "no question was asked";
    EXPECT_TRUE(state.open_forms.empty());
    EXPECT_EQ(state.form, nullptr);
    EXPECT_EQ(state.form_record, nullptr);
    EXPECT_EQ(state.window, nullptr);
    EXPECT_EQ(state.current_kind, -1);
    EXPECT_EQ(state.selection_kind, -1);
    // (6, 11) is the form's first interior cell; -1 means that no window covers it any more.
    EXPECT_EQ(Wfind(6, 11), -1) << "its window is closed";
}

// Refusing to save still closes the form: the answer decides about the stored copy, not about
// closing.
TEST_F(FormDesigner, ClosingAChangedFormAsksAndNoSavesNothing)
{
    store::Current &state = store::current();
    store::FormObject &form = open_form(5, 10, 12, 40);
    form.window->changed = store::changed_fields;
    press({'N'});
    designers::close_form();
    EXPECT_TRUE(seen("This form has been changed, would you like to save the changes?"));
    EXPECT_TRUE(state.open_forms.empty());
    EXPECT_TRUE(state.stored_forms.empty()) << "nothing was saved";
    EXPECT_EQ(state.current_kind, -1);
    EXPECT_EQ(Wactive(), -1);
}

// Goes through a real object database, then loads the form by its key into a separate object, so
// the check rests on what was stored and not on what was in memory.
TEST_F(FormDesigner, ClosingAChangedFormWithYesSavesItWithItsFields)
{
    namespace fs = std::filesystem;
    db::db_init();  // once per program; a second call only says so
    // The process number in the name keeps test programs running at the same time out of each
    // other's directory.
    const fs::path dir = fs::temp_directory_path() / ("kvform_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    store::ProjectRecord project = store::default_project_record();
    store::set_padded(project.directory, sizeof project.directory, dir.string(), 60);
    store::set_padded(project.database, sizeof project.database, "FORMS", 8);
    ASSERT_GE(store::open_object_database(project), 0);

    store::Current &state = store::current();
    store::FormObject &form = open_form(5, 10, 12, 40);
    form.record->key.type = store::type_form;
    add_field(form, 1, 2, "ONE");
    add_field(form, 2, 2, "TWO");
    // add_field leaves the owner unset. The fields need the form's owner in their keys to be
    // stored as belonging to it; 33 bytes include the closing zero.
    for (auto &f : form.fields)
        std::memcpy(f->key.owner, form.record->key.owner, 33);
    form.window->changed = store::changed_never_stored | store::changed_window |
                           store::changed_form | store::changed_fields;
    state.current_kind = 0;  // as a hit test on a string of another window may leave it
    press({'Y'});
    designers::close_form();
    EXPECT_TRUE(seen("This form has been changed"));
    EXPECT_TRUE(state.open_forms.empty());
    EXPECT_EQ(state.stored_forms.size(), 1u);

    store::RecordKey key{};
    key.type = store::type_form;
    std::memcpy(key.owner, "FORM                            ", 33);
    store::FormObject loaded;
    EXPECT_EQ(store::load_form(key, loaded), 1);
    EXPECT_EQ(loaded.fields.size(), 2u);
    // The project is released before its directory is removed, so that the database files are no
    // longer in use.
    store::release_open_project();
    fs::remove_all(dir);
}

// The form must survive a refused save with the same changed marks and stay current, so the user's
// work is not lost and can be saved later.
TEST_F(FormDesigner, AFormWhoseSaveFailsStaysOpenAndChanged)
{
    store::Current &state = store::current();
    store::FormObject &form = open_form(5, 10, 12, 40);
    form.window->changed = store::changed_never_stored | store::changed_form;
    press({'Y'});  // no database is open: the save is refused and reported
    designers::close_form();
    EXPECT_TRUE(seen("could not be saved"));
    ASSERT_EQ(state.open_forms.size(), 1u);
    EXPECT_EQ(state.form, &form);
    EXPECT_EQ(form.window->changed, store::changed_never_stored | store::changed_form);
    EXPECT_EQ(state.current_kind, 2);
    EXPECT_NE(Wfind(6, 11), -1) << "its window is still open";
}

// The form draws pictures, not names, so F00 and F29 can come only from the order list. Bottom row
// 31 leaves 30 interior lines between the borders, one for each field.
TEST_F(FormDesigner, OnFiftyRowsTheOrderListShowsAllThirtyFields)
{
    ASSERT_EQ(VidLines(50), 0);
    store::FormObject &form = open_form(2, 45, 40, 75);
    for (int i = 0; i < 30; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%02d", i);
        add_field(form, i, 0, name);
    }
    // F10 ends the editor at once. The first kept screen is therefore the untouched list, before
    // any scrolling.
    press({KEY_F10});
    designers::custom_order_command();
    ASSERT_FALSE(screens.empty());
    EXPECT_NE(screens.front().find("F00"), std::string::npos);
    EXPECT_NE(screens.front().find("F29"), std::string::npos);
    EXPECT_EQ(runtime::tables().window[17].bottom, 31);
}

// ---- the scroll list --------------------------------------------------------

class ScrollListTest : public FormDesigner {
protected:
    void make_names(int count)
    {
        names.clear();
        for (int i = 0; i < count; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "N%02d", i);
            names.emplace_back(name);
        }
        texts.clear();
        // A second loop on purpose: the pointers are taken once names has stopped growing. A
        // growing vector moves its strings, and pointers taken earlier would dangle. The null
        // added after the loop ends the list.
        for (const std::string &n : names)
            texts.push_back(n.c_str());
        texts.push_back(nullptr);
    }
    // Row of the screen with interior line `line` of the list.
    int screen_row(const designers::ScrollList &list, int line) const
    {
        int top = 0, left = 0, bottom = 0, right = 0;
        Wcorners(list.handle, &top, &left, &bottom, &right);
        return top + 1 + line;
    }
    // The list's text starts at screen column 11, and three characters hold a whole name such as
    // N07.
    std::string line_text(const designers::ScrollList &list, int line) const
    {
        return hl::row_text(screen_row(list, line)).substr(11, 3);
    }
    int line_attr(const designers::ScrollList &list, int line) const
    {
        return hl::cell(screen_row(list, line), 11).attr;
    }

    std::vector<std::string> names;
    std::vector<const char *> texts;
};

TEST_F(ScrollListTest, ThirtyNamesOnTwentyFiveRowsPageAsTheMovementsSay)
{
    make_names(30);
    // On 25 rows this is min(31, 20) = 20, which leaves the 19 visible lines checked below.
    runtime::tables().window[17].bottom = std::min(31, VidRows() - 5);
    auto list = designers::scroll_create(17, 0x4F, texts.data());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->visible, 19);
    EXPECT_EQ(list->count, 30);
    EXPECT_EQ(line_text(*list, 0), "N00");
    EXPECT_EQ(line_text(*list, 18), "N18");
    EXPECT_EQ(hl::row_text(screen_row(*list, 19)).find("N19"), std::string::npos)
        << "only 19 names show";
    EXPECT_EQ(line_attr(*list, 0), 0x4F);
    EXPECT_EQ(line_attr(*list, 1), 0x30);

    struct Step {
        void (*move)(designers::ScrollList &);
        int current, bar;
        const char *first_line;
    };
    // In each step the current entry is the first visible entry plus the bar row, as in 29 = 11 +
    // 18. The first line never passes N11, since 30 - 19 = 11 fills the page to the last name.
    // That is why the first page down stops at 11 and a second one changes nothing, while from bar
    // row 1 it goes to the last name.
    const Step steps[] = {
        {designers::scroll_page_down, 11, 0, "N11"},
        {designers::scroll_page_down, 11, 0, "N11"},
        {designers::scroll_line_down, 12, 1, "N11"},
        {designers::scroll_page_down, 29, 18, "N11"},
        {designers::scroll_line_down, 29, 18, "N11"},
        {designers::scroll_page_up, 10, 0, "N10"},
        {designers::scroll_line_up, 9, 0, "N09"},
        {designers::scroll_bottom_of_page, 27, 18, "N09"},
        {designers::scroll_top_of_page, 9, 0, "N09"},
        {designers::scroll_last, 29, 18, "N11"},
        {designers::scroll_first, 0, 0, "N00"},
        {designers::scroll_line_up, 0, 0, "N00"},
    };
    // The steps work on one list, each starting where the one before ended, so the first failing
    // index is the one to look at.
    int i = 0;
    for (const Step &s : steps) {
        SCOPED_TRACE(i++);
        s.move(*list);
        EXPECT_EQ(list->current, s.current);
        EXPECT_EQ(list->bar_row, s.bar);
        EXPECT_EQ(line_text(*list, 0), s.first_line);
        EXPECT_EQ(line_attr(*list, s.bar), 0x4F);
        EXPECT_EQ(line_text(*list, s.bar), names[static_cast<std::size_t>(s.current)]);
    }
    // Line down past the last visible line scrolls by one.
    designers::scroll_bottom_of_page(*list);
    designers::scroll_line_down(*list);
    EXPECT_EQ(list->current, 19);
    EXPECT_EQ(list->bar_row, 18);
    EXPECT_EQ(line_text(*list, 0), "N01");
    EXPECT_EQ(line_attr(*list, 17), 0x30);

    // The handle is copied out first, because the list is given away and destroyed in the next
    // line.
    const int handle = list->handle;
    designers::scroll_destroy(std::move(list));
    EXPECT_EQ(Wactivate(handle), -1) << "its window is closed";
}

TEST_F(ScrollListTest, TakeOutClosesUpAndPutInMakesRoom)
{
    make_names(4);
    runtime::tables().window[17].bottom = 5;
    auto list = designers::scroll_create(17, 0x4F, texts.data());
    ASSERT_NE(list, nullptr);
    designers::scroll_line_down(*list);
    // The entries after the bar move up and a filler takes the last place: N00, N02, N03, filler.
    // With the count unchanged the bar can still reach that last place.
    EXPECT_STREQ(designers::scroll_take_out(*list), "N01");
    EXPECT_EQ(list->count, 4) << "the count stays";
    EXPECT_STREQ(list->entries[1], "N02");
    EXPECT_STREQ(list->entries[3], designers::scroll_filler);
    designers::scroll_last(*list);
    // The bar is on the filler at index 3, so the name goes in there and the filler gives way:
    // N00, N02, N03, N01.
    designers::scroll_put_in(*list, texts[1]);
    EXPECT_STREQ(list->entries[2], "N03");
    EXPECT_STREQ(list->entries[3], "N01");
    EXPECT_EQ(line_text(*list, 3), "N01");
    designers::scroll_destroy(std::move(list));
}

// ---- the custom order editor ------------------------------------------------

TEST_F(FormDesigner, FTenWithoutAMoveSwitchesToCustomOrderWithTheNaturalPositions)
{
    store::FormObject &form = open_form(2, 10, 12, 40);
    add_field(form, 4, 0, "F4_");
    add_field(form, 1, 5, "F1_");
    add_field(form, 1, 0, "F0_");
    add_field(form, 3, 0, "F3_");
    add_field(form, 2, 0, "F2_");
    // F10 alone still numbers the fields, by row and then by column. They were added out of order,
    // and F0_ at (1, 0) comes before F1_ at (1, 5).
    press({KEY_F10});
    designers::custom_order_command();
    EXPECT_EQ(orders(form),
              (std::map<std::string, int>{{"F0_", 0}, {"F1_", 1}, {"F2_", 2}, {"F3_", 3},
                                          {"F4_", 4}}));
    EXPECT_EQ(form.record->flags & 1, 1);
    EXPECT_EQ(form.window->changed, store::changed_fields);
    EXPECT_TRUE(seen(" Set Field Order "));
    EXPECT_FALSE(on_screen(" Set Field Order ")) << "the list is gone";

    // Going back to natural order clears bit 0 of the flags and leaves the numbers alone; the form
    // record is marked changed in addition to the fields.
    designers::natural_order_command();
    EXPECT_EQ(form.record->flags & 1, 0);
    EXPECT_EQ(form.window->changed, store::changed_fields | store::changed_form);
    EXPECT_EQ(orders(form)["F4_"], 4) << "the numbers stay";
}

TEST_F(FormDesigner, LiftingTheLastFieldAndDroppingItFirstShiftsTheOthers)
{
    store::FormObject &form = open_form(2, 10, 12, 40);
    for (int i = 0; i < 5; ++i)
        add_field(form, i, 0, ("F" + std::to_string(i) + "_").c_str());
    // Ctrl-End puts the bar on F4_ and Enter lifts it; Ctrl-Home and Enter drop it at the top, so
    // the other four move down by one. F10 then stores the positions.
    press({CTRL_END, KEY_ENTER, CTRL_HOME, KEY_ENTER, KEY_F10});
    designers::custom_order_command();
    EXPECT_EQ(orders(form),
              (std::map<std::string, int>{{"F4_", 0}, {"F0_", 1}, {"F1_", 2}, {"F2_", 3},
                                          {"F3_", 4}}));
    EXPECT_TRUE(seen(" Moving Field "));
    EXPECT_TRUE(seen("Set new field order then press F10 to save or ESCAPE to ignore."));
    EXPECT_FALSE(on_screen(" Moving Field "));
    EXPECT_TRUE(std::all_of(screens.begin(), screens.end(), [](const std::string &screen) {
        return screen.find(" Set Field Order ") != std::string::npos;
    })) << "the list stays on top while the editor runs";

    // The editor starts from the custom order now in force.
    press({KEY_F10});
    // F4_ lies on the lowest row and would get 4 again if the editor started from the natural
    // order. Keeping 0 shows that it began with the stored one.
    designers::custom_order_command();
    EXPECT_EQ(std::string((*form.fields.first())->name, 3), "F4_");
    EXPECT_EQ(orders(form)["F4_"], 0);
}

TEST_F(FormDesigner, FTenWhileAFieldIsLiftedDropsItAtTheBar)
{
    store::FormObject &form = open_form(2, 10, 12, 40);
    for (int i = 0; i < 4; ++i)
        add_field(form, i, 0, ("F" + std::to_string(i) + "_").c_str());
    // Lifting F0_ leaves F1_, F2_, F3_ and a filler with the bar on row 0. Two steps down put it
    // on row 2, where F10 drops the field before saving: F1_, F2_, F0_, F3_.
    press({KEY_ENTER, KEY_DNARROW, KEY_DNARROW, KEY_F10});
    designers::custom_order_command();
    EXPECT_EQ(orders(form),
              (std::map<std::string, int>{{"F1_", 0}, {"F2_", 1}, {"F0_", 2}, {"F3_", 3}}));
    EXPECT_FALSE(on_screen(" Moving Field "));
    EXPECT_FALSE(on_screen("Set new field order"));
}

TEST_F(FormDesigner, EscapeAfterLiftingChangesNothingAndClosesTheLiftedState)
{
    store::FormObject &form = open_form(2, 10, 12, 40);
    // All orders are set to 7, which is no position in a list of four, so any renumbering would
    // show.
    for (int i = 0; i < 4; ++i)
        add_field(form, i, 0, ("F" + std::to_string(i) + "_").c_str()).order = 7;
    // F1_ is lifted and the bar moved before Escape, so the list differs from the form when it is
    // abandoned. Neither the order numbers, the flags nor the changed marks may take anything over
    // from it.
    press({KEY_DNARROW, KEY_ENTER, KEY_DNARROW, KEY_ESC});
    designers::custom_order_command();
    EXPECT_EQ(orders(form),
              (std::map<std::string, int>{{"F0_", 7}, {"F1_", 7}, {"F2_", 7}, {"F3_", 7}}));
    EXPECT_EQ(+form.record->flags, 0);
    EXPECT_EQ(form.window->changed, 0);
    EXPECT_TRUE(seen(" Moving Field "));
    EXPECT_FALSE(on_screen(" Moving Field "));
    EXPECT_FALSE(on_screen("Set new field order"));
    EXPECT_FALSE(on_screen(" Set Field Order "));
    EXPECT_EQ(Wactive(), +form.window->record->handle) << "the form's window is active again";
}

}  // namespace
}  // namespace designers_test

// Load and unload of every property dialog on tables of values: what each
// record field becomes in its dialog's fields, and what the fields store
// back (nothing on Esc).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dialog_fixture.h"
#include "dialogs/property_dialogs.h"
#include "headless.h"
#include "shell/ui/table_rows.h"
#include "store/project_list.h"
#include "store/project_model.h"

using dialog_test::RunningForm;
using namespace dialogs;

namespace {

// Every test gets a new window and reaches it through store::current(), the shared state in which
// the dialogs find the records they edit. Tests of other records point the matching member of
// store::current() at their own objects.
class Dialogs : public ::testing::Test {
protected:
    // The headless kit is started once for the whole suite, not per test; what differs between
    // tests is set up in SetUp.
    static void SetUpTestSuite() { kit::headless::start(); }
    static void TearDownTestSuite() { kit::headless::stop(); }
    // The reset comes first and the new window is installed after it, so a test begins with its
    // own record and no marks from the test before.
    void SetUp() override
    {
        dialog_test::reset_state();
        window = std::make_unique<store::WindowObject>();
        window->record = store::new_record<store::WindowRecord>();
        // The owner name has to be there before a dialog adds a child record: the function-key
        // test expects a new binding to carry MAINWIN in its key.
        store::pad_name(window->record->key.owner, "MAINWIN");
        // These are plain pointers. The fixture keeps ownership through its unique_ptr, so the
        // window must stay alive while a dialog runs.
        store::current().window = window.get();
        store::current().window_record = window->record.get();
    }
    store::WindowRecord& w() { return *window->record; }
    // A set of bits that says which parts of the window were changed. Tests that check a later
    // step on its own put it back to 0 by hand first.
    std::uint16_t changed() const { return window->changed; }

    std::unique_ptr<store::WindowObject> window;
};

// Reads a run of consecutive fields, so that a test can compare a whole group in one expectation.
// The first argument is a position in the form, the second a count, not an end position.
std::vector<std::string> texts(RunningForm& f, int first, int count)
{
    std::vector<std::string> all;
    for (int i = first; i < first + count; ++i)
        all.push_back(f.text(i));
    return all;
}

using Texts = std::vector<std::string>;

}  // namespace

TEST_F(Dialogs, WindowColourShowsColoursBlinkAndTheShadow)
{
    struct Case {
        int window_attr, shadow_attr;
        Texts shown;
    };
    // Fields 0 to 2 are the window colour, field 3 tells whether there is a shadow, and 4 to 6 are
    // the shadow colour. 0xF4 reads as foreground 4 (RED), background 7 (_LGREY) and blink. A
    // shadow of -1 has the low byte 0xFF and so appears as WHITE, _LGREY, Y.
    const Case cases[] = {
        {0x1E, 8, {"YELLOW", "_BLUE", "N", "Y", "DGREY", "_BLACK", "N"}},
        {0x9F, 0x70, {"WHITE", "_BLUE", "Y", "Y", "BLACK", "_LGREY", "N"}},
        {0x07, 0xF4, {"LGREY", "_BLACK", "N", "Y", "RED", "_LGREY", "Y"}},
        // No shadow: the shadow fields show the colour of 0xFF.
        {0x70, -1, {"BLACK", "_LGREY", "N", "N", "WHITE", "_LGREY", "Y"}},
    };
    for (const Case& c : cases) {
        w().window_attr = static_cast<int16_t>(c.window_attr);
        w().shadow_attr = static_cast<int16_t>(c.shadow_attr);
        // A new form for each case, so no field text is left over from the one before.
        RunningForm f(shell::form_window_colour);
        f.load();
        EXPECT_EQ(texts(f, 0, 7), c.shown) << std::hex << c.window_attr;
    }
}

TEST_F(Dialogs, WindowColourStoresBackAndMarksOnlyChanges)
{
    w().window_attr = 0x1E;
    w().shadow_attr = 8;
    {
        RunningForm f(shell::form_window_colour);
        f.load();
        // The argument is the result the form ended with. -1 stands for Esc; the other results
        // used in these tests, 0, 1 and 3, accept the form.
        f.unload(3);
        EXPECT_EQ(changed(), 0) << "unchanged values mark nothing";
        f.set(0, "LCYAN");
        f.set(1, "_RED");
        f.set(2, "Y");
        f.unload(-1);
        // The unary plus hands the macro a promoted copy of the value; without it the macro would
        // bind a reference to the record's own field.
        EXPECT_EQ(+w().window_attr, 0x1E) << "Esc stores nothing";
        f.unload(3);
        // Blink 0x80, _RED as 4 in the background bits and LCYAN as 11 in the foreground bits,
        // together 0xCB.
        EXPECT_EQ(+w().window_attr, 0x80 | 0x40 | 0x0B);
        EXPECT_EQ(+w().shadow_attr, 8);
        // The shadow was stored with the value it already had, and the colour alone is enough to
        // set the window's mark.
        EXPECT_EQ(changed(), store::changed_window);
    }
    {
        // "Add Shadow: N" stores no shadow, whatever its colour fields hold.
        RunningForm f(shell::form_window_colour);
        f.load();
        // The shadow colour fields still hold DGREY and _BLACK here; the N overrides them and -1
        // is stored.
        f.set(3, "N");
        f.unload(3);
        EXPECT_EQ(+w().shadow_attr, -1);
    }
    {
        // N again on a window without a shadow changes nothing.
        window->changed = 0;
        RunningForm f(shell::form_window_colour);
        f.load();
        EXPECT_EQ(f.text(3), "N");
        // The colour fields now show what 0xFF looks like. Were they stored despite the N, the
        // shadow would become 0xFF and the window would be marked.
        f.unload(3);
        EXPECT_EQ(+w().shadow_attr, -1);
        EXPECT_EQ(changed(), 0);
    }
    {
        RunningForm f(shell::form_window_colour);
        f.load();
        f.set(3, "Y");
        f.set(4, "BLACK");
        f.set(5, "_BLACK");
        f.set(6, "N");
        f.unload(3);
        // Black on black is 0, which is still a shadow; only -1 means that there is none.
        EXPECT_EQ(+w().shadow_attr, 0x00);
    }
}

TEST_F(Dialogs, BorderTitleAndOpenFunction)
{
    // The box type holds two things in one number: the kind of line and the exploding bit. The
    // dialog shows and replaces only the kind.
    w().box_type = BOX_EXP | BOX_HVY;
    w().border_attr = 0x4F;
    {
        RunningForm f(shell::form_window_border);
        f.load();
        EXPECT_EQ(texts(f, 0, 4), (Texts{"BOX_HVY", "WHITE", "_RED", "N"}));
        f.set(0, "BOX_SNG");
        f.unload(1);
        EXPECT_EQ(+w().box_type, BOX_EXP | BOX_SNG) << "the exploding bit stays";
        EXPECT_EQ(changed(), store::changed_window);
    }
    const char* positions[] = {"TTL_LFT", "TTL_CNT", "TTL_RGT"};
    // Title positions run from 1 to 3, hence the pos - 1 when the expected word is looked up.
    for (int pos = 1; pos <= 3; ++pos) {
        std::strcpy(w().title, " Sales ");
        w().title_pos = static_cast<int16_t>(pos);
        // 0x9E is 0x1E with the blink bit. The dialog has no field for blink, so the bit is gone
        // after the unload even though the colour fields were not touched.
        w().title_attr = 0x9E;  // blink is not part of a title colour
        RunningForm f(shell::form_window_title);
        f.load();
        EXPECT_EQ(texts(f, 0, 4), (Texts{" Sales", "YELLOW", "_BLUE", positions[pos - 1]}));
        // Mirrors the position: 1 picks the word at index 2, which is stored as 3, and 3 is stored
        // as 1. Position 2 stays as it is.
        f.set(3, positions[3 - pos]);
        f.unload(1);
        EXPECT_EQ(+w().title_pos, 4 - pos);
        // The field shows the title without its last blank. Storing that text back would shorten
        // the record's title although nobody edited it.
        EXPECT_STREQ(w().title, " Sales ") << "a title that differs only in trailing blanks stays";
        EXPECT_EQ(+w().title_attr, 0x1E);
    }
    {
        RunningForm f(shell::form_window_title);
        f.load();
        f.set(0, " Stock ");
        // The leading blank is part of the title and stays; only the right end is trimmed.
        f.unload(1);
        EXPECT_STREQ(w().title, " Stock") << "a new title is stored right-trimmed";
    }
    // Cleared so that the next check sees only what the open-function dialog marks.
    window->changed = 0;
    {
        RunningForm f(shell::form_open_function);
        f.load();
        f.unload(1);
        EXPECT_EQ(changed(), 0);
        f.set(0, "draw_logo");
        f.unload(1);
        // Function names are padded with blanks to 32 characters, 9 + 23 here, whereas a title is
        // stored trimmed.
        EXPECT_EQ(std::string(w().open_fn), "draw_logo" + std::string(23, ' '));
        EXPECT_EQ(changed(), store::changed_window);
    }
}

TEST_F(Dialogs, FunctionKeysAddANewBindingOrEditTheChosenOne)
{
    // The sequence number the next binding will take; a value other than 0 shows that it is really
    // read from the window.
    w().next_key = 7;
    {
        RunningForm f(shell::form_function_keys);
        f.load();
        f.set(0, "KEY_F2");
        f.set(1, "KEY_NONE");
        f.set(2, "pick_item");
        f.unload(-1);
        // Esc must not leave an empty binding behind, so the record may be created only on an
        // accepted unload.
        EXPECT_TRUE(window->func_keys.empty());
        f.unload(1);
    }
    // Fatal, because the next line takes a reference to the first binding.
    ASSERT_EQ(window->func_keys.size(), 1u);
    // The reference is used again after the second dialog, so that part relies on the binding
    // being edited in place and not replaced by a new record.
    store::FuncKeyRecord& k = **window->func_keys.at(0);
    EXPECT_EQ(k.key.type, store::type_func_key);
    // Only the seven letters are compared, because the rest of the owner field is padding.
    EXPECT_EQ(std::string(k.key.owner, 7), "MAINWIN");
    EXPECT_EQ(+k.key.sequence, 7u);
    // The binding took number 7 and the counter moved on, so the next one gets a different key.
    EXPECT_EQ(w().next_key, 8u);
    EXPECT_EQ(+k.key_code, 0x3C00);
    EXPECT_EQ(+k.pass_key, 0);
    EXPECT_EQ(std::string(k.function).substr(0, 9), "pick_item");
    EXPECT_EQ(changed(), store::changed_func_keys);
    {
        RunningForm f(shell::form_function_keys);
        f.load();
        // Set between load and unload: with an index in place the accepted form overwrites that
        // binding instead of appending a second one.
        store::current().binding_index = 0;  // what the key field's after function finds
        f.set(0, "KEY_F2");
        f.set(1, "KEY_ENTER");
        f.set(2, "other");
        f.unload(1);
    }
    ASSERT_EQ(window->func_keys.size(), 1u);
    EXPECT_EQ(+k.pass_key, 0x1C0D);
    // Editing keeps the binding's number and uses up no new one.
    EXPECT_EQ(+k.key.sequence, 7u);
    EXPECT_EQ(w().next_key, 8u);
}

TEST_F(Dialogs, StringColourAndObjectNames)
{
    store::StringRecord s{};
    s.attr = 0x2F;
    store::current().string = &s;
    {
        RunningForm f(shell::form_string_colour);
        f.load();
        EXPECT_EQ(texts(f, 0, 3), (Texts{"WHITE", "_GREEN", "N"}));
        f.set(2, "Y");
        // A result of 0 is also an accepted form; a check for positive results only would lose
        // this edit.
        f.unload(0);
        // The blink bit 0x80 added to 0x2F.
        EXPECT_EQ(+s.attr, 0xAF);
        // Strings have a mark of their own, separate from the window's.
        EXPECT_EQ(changed(), store::changed_strings);
    }
    {
        RunningForm f(shell::form_object_name);
        f.set(0, "CUSTOMER");
        f.unload(0);
        // Object names are padded to 32 characters, 8 + 24 here.
        EXPECT_EQ(std::string(w().key.owner), "CUSTOMER" + std::string(24, ' '));
    }
    {
        RunningForm f(shell::form_new_object_name);
        f.set(0, "COPY");
        f.unload(-1);
        // The new name is not kept in a record but in store::current(), and Esc has to leave it
        // alone there as well.
        EXPECT_EQ(store::current().new_name, "");
        f.unload(0);
        EXPECT_EQ(store::current().new_name, "COPY" + std::string(28, ' '));
    }
}

TEST_F(Dialogs, OutputDialogsStartInTheProjectDirectory)
{
    store::Current& c = store::current();
    store::set_padded(c.open_project.directory, sizeof c.open_project.directory, "/home/me/proj", 60);
    // Set beforehand so that the check below can tell that load clears it.
    c.append_output = true;
    {
        RunningForm f(shell::form_source_output);
        f.load();
        EXPECT_FALSE(c.append_output);
        // The directory is stored without a final slash. The dialog adds one, so that a file name
        // can be typed straight after it.
        EXPECT_EQ(f.text(0), "/home/me/proj/");
        f.set(0, "/home/me/proj/menus.c");
        f.set(1, "main_menu");
        f.unload(1);
        EXPECT_EQ(c.output_path, "/home/me/proj/menus.c");
        EXPECT_EQ(c.function_name, "main_menu");
    }
    {
        RunningForm f(shell::form_header_file);
        f.load();
        f.set(0, "/tmp/all.h");
        f.unload(-1);
        // Both output dialogs write the same path, so after Esc the one chosen in the previous
        // dialog is still there.
        EXPECT_EQ(c.output_path, "/home/me/proj/menus.c");
        f.unload(1);
        EXPECT_EQ(c.output_path, "/tmp/all.h");
    }
}

TEST_F(Dialogs, ProjectDefinitionEditsTheWorkRecord)
{
    store::Current& c = store::current();
    // The dialog edits this working copy, which starts from the defaults.
    c.work_record = store::default_project_record();
    RunningForm f(shell::form_project_definition);
    f.load();
    // The fill character is shown as the character itself, here 0xB1. DGREY on _LGREY is the
    // attribute 0x78.
    EXPECT_EQ(texts(f, 0, 7), (Texts{"", "", "", "\xB1", "DGREY", "_LGREY", "N"}));
    f.set(0, "Payroll");
    f.set(1, "/srv/payroll");
    f.set(2, "PAY");
    f.set(3, "\xDB");
    f.set(4, "YELLOW");
    f.set(5, "_BLUE");
    f.unload(1);
    EXPECT_EQ(std::string(c.work_record.name), "Payroll" + std::string(33, ' '));
    EXPECT_EQ(store::trimmed(c.work_record.directory, 66), "/srv/payroll");
    EXPECT_EQ(store::trimmed(c.work_record.database, 9), "PAY");
    // Compared as the number 0xDB, so the field must hold it without a sign; a signed char would
    // give -37.
    EXPECT_EQ(c.work_record.desktop_fill, 0xDB);
    EXPECT_EQ(c.work_record.desktop_attr, 0x1E);
}

TEST_F(Dialogs, FormInformationModesNumbersAndOptions)
{
    store::FormRecord r{};
    store::current().form_record = &r;
    const char* modes[] = {"FLD_INI", "FLD_CHG", "FLD_CND"};
    for (int mode = 0; mode < 3; ++mode) {
        // The unload at the end of each round changes the record, so each mode starts again from
        // an empty one.
        r = store::FormRecord{};
        r.input_mode = static_cast<int16_t>(mode);
        r.input_attr = 0x70;
        r.disable_attr = 0x17;
        r.global_insert = 1;
        r.first_tag = 500;
        r.first_field = 3;
        r.help = 42;
        std::strcpy(r.load_fn, "load_it");
        RunningForm f(shell::form_form_information);
        f.load();
        // The colour for disabled fields comes before the one for input: LGREY on _BLUE is 0x17,
        // BLACK on _LGREY is 0x70. The numbers appear as plain decimal text.
        EXPECT_EQ(texts(f, 0, 12), (Texts{"load_it", "", "LGREY", "_BLUE", "BLACK", "_LGREY",
                                          modes[mode], "Y", "N", "500", "3", "42"}));
        f.set(6, modes[(mode + 1) % 3]);
        f.set(8, "Y");
        f.set(9, "32000");
        f.set(11, "9999");
        f.unload(1);
        // The mode is stored as the word's place in the choice list; the third mode wraps round to
        // 0.
        EXPECT_EQ(+r.input_mode, (mode + 1) % 3);
        EXPECT_EQ(r.global_updown, 1);
        EXPECT_EQ(+r.first_tag, 32000);
        EXPECT_EQ(+r.help, 9999);
        EXPECT_EQ(+r.input_attr, 0x70);
        EXPECT_EQ(+r.disable_attr, 0x17);
    }
}

TEST_F(Dialogs, FieldInformationProposesANameAndRebuildsTheOptionBits)
{
    auto form = std::make_unique<store::FormObject>();
    // Twelve existing fields make the dialog propose field12 for one that has no name yet. The
    // record under edit is not in the list itself.
    for (int i = 0; i < 12; ++i)
        form->fields.append(store::new_record<store::FieldRecord>());
    store::FieldRecord r{};
    store::current().form = form.get();
    store::current().field = &r;
    {
        RunningForm f(shell::form_field_information);
        f.load();
        EXPECT_EQ(f.text(0), "field12");
        // The field stays at its full width of 32 after the short name was loaded into it.
        EXPECT_EQ(f.width(0), 32u);
        EXPECT_EQ(f.text(1), "KEY_NONE");
        f.set(3, "999");
        f.unload(1);
        EXPECT_EQ(std::string(r.name), "field12" + std::string(25, ' '));
        EXPECT_STREQ(r.picture, "999");
        // Echo and autowrap are stored the other way round: their bits, FLD_PAS and FLD_NWR,
        // switch the feature off. A field with both set to Y therefore has no bits at all.
        EXPECT_EQ(+r.options, 0u) << "the defaults: echo and autowrap on";
    }
    struct Case {
        std::uint32_t options;
        Texts shown;  // case, justify, echo, decimal, currency, autowrap, trim
        Texts right;  // required, nested, start disabled
    };
    // 0x0931 is 0x0800 + 0x0100 + 0x0020 + 0x0010 + 0x0001: trim, no autowrap, currency, decimal
    // and lower case. That is why autowrap shows N while the other three show Y. A choice without
    // a bit, such as the justification here, shows NONE.
    const Case cases[] = {
        {0x2204, {"FLD_UPR", "FLD_LJS", "Y", "N", "N", "Y", "N"}, {"Y", "N", "N"}},
        {0x0008, {"NONE", "NONE", "N", "N", "N", "Y", "N"}, {"N", "N", "N"}},
        {0x0931, {"FLD_LWR", "NONE", "Y", "Y", "Y", "N", "Y"}, {"N", "N", "N"}},
        {0x5402, {"FLD_MIX", "FLD_RJS", "Y", "N", "N", "Y", "N"}, {"N", "Y", "Y"}},
    };
    for (const Case& c : cases) {
        std::strcpy(r.name, "amount");
        r.options = c.options;
        r.hot_key = 0x1E00;
        r.help = 12;
        RunningForm f(shell::form_field_information);
        f.load();
        EXPECT_EQ(f.text(0), "amount");
        EXPECT_EQ(f.text(1), "ALT_A");
        EXPECT_EQ(texts(f, 4, 7), c.shown) << std::hex << c.options;
        EXPECT_EQ(f.text(11), "12");
        EXPECT_EQ(texts(f, 12, 3), c.right) << std::hex << c.options;
        // Overwritten after the load, so the right result can only come from the fields: unload
        // must build the options anew and not merge them with what the record holds.
        r.options = 0xFFFFFFFF;
        f.unload(1);
        EXPECT_EQ(+r.options, c.options);
        EXPECT_EQ(+r.hot_key, 0x1E00);
    }
}

TEST_F(Dialogs, MenuInformationOptionsAndColours)
{
    store::MenuRecord m{};
    store::current().menu_record = &m;
    m.menu_type = 3;
    // These two bits load as N, N, Y, while Y, Y, N is stored below as 0x20 alone. So a Y does not
    // mean a set bit in each of the three fields.
    m.options = 0x10 | 0x40;
    m.text_row = 5;
    m.text_col = 12;
    m.item_attr = 0x1E;
    m.bar_attr = 0x70;
    m.select_attr = 0x1F;
    m.dim_attr = 0x17;
    m.text_attr = 0x9E;
    RunningForm f(shell::form_menu_information);
    f.load();
    EXPECT_EQ(texts(f, 0, 6), (Texts{"MNU_PUL", "N", "N", "Y", "5", "12"}));
    EXPECT_EQ(texts(f, 18, 3), (Texts{"YELLOW", "_BLUE", "Y"}));
    f.set(0, "MNU_VER");
    f.set(1, "Y");
    f.set(2, "Y");
    f.set(3, "N");
    // Bits are set behind the dialog's back to show that unload replaces the whole value.
    m.options = 0x7F;
    f.unload(1);
    EXPECT_EQ(+m.menu_type, 1);
    EXPECT_EQ(+m.options, 0x20) << "other option bits are cleared";
    // Menu colours have a blink field, so 0x9E comes back complete, unlike a title colour.
    EXPECT_EQ(+m.text_attr, 0x9E);
    EXPECT_EQ(+m.bar_attr, 0x70);
}

TEST_F(Dialogs, ItemInformationSelectableAndCloseBits)
{
    store::MenuItemRecord i{};
    store::current().item = &i;
    struct Case {
        int options;
        const char* selectable;
        const char* close;
    };
    // 0x12 is ITM_NSL + ITM_BEF and 0x0A is ITM_NSL + ITM_ALL. The first field shows the opposite
    // of its bit: ITM_NSL set gives N for selectable.
    const Case cases[] = {
        {0x0012, "N", "ITM_BEF"}, {0x0000, "Y", "NONE"}, {0x0004, "Y", "ITM_AFT"},
        {0x000A, "N", "ITM_ALL"},
    };
    for (const Case& c : cases) {
        i.options = static_cast<int16_t>(c.options);
        std::strcpy(i.string, "Save");
        i.select_char = 'S';
        i.hot_key = 0x4400;
        RunningForm f(shell::form_item_information);
        f.load();
        EXPECT_EQ(f.text(0), "Save");
        EXPECT_EQ(f.text(3), "S");
        EXPECT_EQ(f.text(4), "KEY_F10");
        EXPECT_EQ(f.text(6), c.selectable);
        EXPECT_EQ(f.text(7), c.close);
        // With every lower bit set here, the original options return only if unload derives them
        // from the two fields.
        i.options = 0x7FFF;
        f.unload(1);
        EXPECT_EQ(i.options, c.options);
        EXPECT_STREQ(i.string, "Save");
    }
}

TEST_F(Dialogs, DefaultWindowDefinitionEditsTheSelectedBlock)
{
    store::Current& c = store::current();
    c.work_record = store::default_project_record();
    c.work_record.menu_window.shadow_attr = -1;
    c.work_record.menu_window.centre = 3;
    c.work_record.menu_window.title_pos = 3;
    // The same dialog serves several blocks of defaults; this value decides which one load reads
    // and unload writes.
    c.defaults_kind = store::DefaultsKind::menu_window;
    {
        RunningForm f(shell::form_default_window);
        f.load();
        // Field 12 is the shadow switch, followed by border, centring, fill character and title
        // position. A blank fill character reads as an empty text.
        EXPECT_EQ(texts(f, 12, 5), (Texts{"N", "BOX_DBL", "CNT_CNT", "", "TTL_RGT"}));
        EXPECT_EQ(texts(f, 0, 3), (Texts{"YELLOW", "_BLUE", "N"}));
        EXPECT_EQ(texts(f, 9, 3), (Texts{"WHITE", "_LGREY", "Y"})) << "no shadow: 0xFF";
        f.set(12, "Y");
        f.set(9, "DGREY");
        f.set(10, "_BLACK");
        f.set(11, "N");
        f.set(13, "BOX_SPA");
        f.set(14, "NONE");
        f.set(15, "\xB0");
        f.set(16, "TTL_LFT");
        f.unload(1);
    }
    const store::WindowDefaults& d = c.work_record.menu_window;
    // DGREY is 8 and _BLACK adds nothing. The Y in field 12 makes the colour count, where -1 stood
    // before.
    EXPECT_EQ(d.shadow_attr, 8);
    EXPECT_EQ(d.box_type, BOX_SPA);
    // NONE is entry 0 of the centring choices, just as CNT_CNT was entry 3.
    EXPECT_EQ(d.centre, 0);
    EXPECT_EQ(d.fill_char, '\xB0');
    EXPECT_EQ(d.title_pos, 1);
    EXPECT_EQ(c.work_record.window_defaults.box_type, BOX_DBL) << "other blocks untouched";
    // Switching the kind sends the next dialog to another block; the menu window's shadow has to
    // keep the 8 stored above.
    c.defaults_kind = store::DefaultsKind::form_window;
    {
        RunningForm f(shell::form_default_window);
        f.load();
        f.set(12, "N");
        f.unload(1);
    }
    EXPECT_EQ(c.work_record.form_window.shadow_attr, -1);
    EXPECT_EQ(c.work_record.menu_window.shadow_attr, 8);
}

TEST_F(Dialogs, DefaultWindowDefinitionIsTitledByTheDefaultsItEdits)
{
    // This test runs the real form with run_form instead of loading and unloading by hand, so the
    // tables are registered first.
    shell::register_designer_tables();
    store::Current& c = store::current();
    c.work_record = store::default_project_record();
    const struct {
        store::DefaultsKind kind;
        const char* title;
    } cases[] = {
        {store::DefaultsKind::standalone, "= Default Window Definition ="},
        {store::DefaultsKind::form_window, "= Default Form-Window Definition ="},
        {store::DefaultsKind::menu_window, "= Default Menu-Window Definition ="},
    };
    for (const auto& k : cases) {
        c.defaults_kind = k.kind;
        std::string screen;
        // The form waits for a key inside run_form, so the screen has to be copied from the idle
        // callback while the form is still displayed. The callback then pushes Esc (0x011B), which
        // ends the form.
        kit::headless::on_idle([&screen] {
            screen = kit::headless::dump();
            kit::headless::push_key(0x011B);
        });
        EXPECT_EQ(runtime::run_form(shell::form_default_window), -1);
        // The callback holds a reference to screen, which goes out of scope at the end of this
        // round, so it is removed first.
        kit::headless::on_idle({});
        // The top border in code page 437: double lines around the title.
        std::string expected(k.title);
        for (char& ch : expected)
            if (ch == '=')
                ch = '\xCD';
        EXPECT_NE(screen.find(expected), std::string::npos) << k.title;
    }
}

TEST_F(Dialogs, DefaultFormDefinitionWordsAndFieldOptions)
{
    store::Current& c = store::current();
    c.work_record = store::default_project_record();
    c.work_record.form_insert = 1;
    c.work_record.field_options = 0x2204 | FLD_NWR;
    RunningForm f(shell::form_default_form);
    f.load();
    // The two switches of the form appear as TRUE and FALSE, not as the Y and N of the field
    // options.
    EXPECT_EQ(texts(f, 0, 3), (Texts{"FLD_CHG", "TRUE", "FALSE"}));
    EXPECT_EQ(texts(f, 3, 6), (Texts{"BLACK", "_LGREY", "N", "LGREY", "_BLUE", "N"}));
    EXPECT_EQ(texts(f, 11, 9), (Texts{"FLD_UPR", "N", "N", "N", "Y", "FLD_LJS", "N", "N", "N"}));
    f.set(0, "FLD_CND");
    f.set(1, "FALSE");
    f.set(2, "TRUE");
    f.set(11, "NONE");
    f.set(14, "Y");
    f.set(18, "Y");
    f.unload(1);
    EXPECT_EQ(c.work_record.form_input_mode, 2);
    EXPECT_EQ(c.work_record.form_insert, 0);
    EXPECT_EQ(c.work_record.form_updown, 1);
    // NONE removes FLD_UPR, and the two fields set to Y take out FLD_NWR and bring in FLD_DIS.
    // FLD_REQ and FLD_LJS come from fields that were not touched.
    EXPECT_EQ(c.work_record.field_options, FLD_REQ | FLD_LJS | FLD_DIS);
}

TEST_F(Dialogs, DefaultMenuDefinitionOptionsWidthAndClose)
{
    store::Current& c = store::current();
    c.work_record = store::default_project_record();
    RunningForm f(shell::form_default_menu);
    f.load();
    EXPECT_EQ(texts(f, 0, 5), (Texts{"MNU_OMN", "N", "N", "Y", "Y"}));
    // The width field takes negative numbers: -1 is the default.
    EXPECT_EQ(texts(f, 20, 3), (Texts{"-1", "0", "NONE"}));
    f.set(1, "Y");
    f.set(2, "Y");
    f.set(3, "N");
    f.set(4, "N");
    f.set(20, "20");
    f.set(22, "ITM_ALL");
    f.unload(1);
    // The four answers changed from N, N, Y, Y to Y, Y, N, N, and these two bits are what they
    // leave.
    EXPECT_EQ(c.work_record.menu_options, 0x08 | 0x10);
    EXPECT_EQ(c.work_record.menu_bar_width, 20);
    EXPECT_EQ(c.work_record.item_options, ITM_ALL);
    // The type field was not edited, so MNU_OMN returns to its number 2.
    EXPECT_EQ(c.work_record.menu_type, 2);
}

// Esc (-1) stores nothing, in every dialog: each is loaded from records
// full of values, every field is typed over, and the unload with -1 must
// leave every record and every value handed to the generators as it was,
// while the unload of an accepted form changes them.
TEST_F(Dialogs, EscStoresNothingInAnyDialog)
{
    store::Current& c = store::current();
    auto form = std::make_unique<store::FormObject>();
    store::FormRecord form_record{};
    store::FieldRecord field{};
    store::MenuRecord menu_record{};
    store::MenuItemRecord item{};
    store::StringRecord string{};
    // Fills every byte with 'A', so numbers and texts alike start non-zero and an unload that
    // clears something shows up as a difference.
    auto fill = [](auto& record) { std::memset(&record, 'A', sizeof record); };
    fill(w());
    fill(form_record);
    fill(field);
    fill(menu_record);
    fill(item);
    fill(string);
    fill(c.work_record);
    fill(c.open_project);
    // Each dialog follows its own pointer in store::current(), so they are all set before the loop
    // visits the forms.
    c.form = form.get();
    c.form_record = &form_record;
    c.field = &field;
    c.menu_record = &menu_record;
    c.item = &item;
    c.string = &string;
    c.output_path = "kept.c";
    c.function_name = "kept";
    c.new_name = "KEPT";

    // Holds the raw bytes of the records plus the values that live outside them. For the bindings
    // the count is enough, since an accepted function-key form adds one.
    struct Snapshot {
        std::vector<unsigned char> bytes;
        std::size_t keys;
        std::uint16_t changed;
        std::string path, function, new_name;
        bool operator==(const Snapshot&) const = default;
    };
    auto snapshot = [&] {
        Snapshot s;
        // Copies the record byte by byte, so a change is noticed in whichever field it falls.
        auto add = [&s](const auto& record) {
            const auto* p = reinterpret_cast<const unsigned char*>(&record);
            s.bytes.insert(s.bytes.end(), p, p + sizeof record);
        };
        add(w());
        add(form_record);
        add(field);
        add(menu_record);
        add(item);
        add(string);
        add(c.work_record);
        s.keys = window->func_keys.size();
        s.changed = window->changed;
        s.path = c.output_path;
        s.function = c.function_name;
        s.new_name = c.new_name;
        return s;
    };
    // Relies on the form numbers running from 0 to form_header_file without a gap; a dialog added
    // after that one needs a new upper bound.
    for (int index = 0; index <= shell::form_header_file; ++index) {
        RunningForm f(index);
        f.load();
        // Taken after load, so that only the effect of unload is measured.
        const Snapshot before = snapshot();
        const runtime::FORM& row = dialogs::form[index];
        // Odd fields are filled with Y and even ones with a letter that depends on the form.
        // Accepted values stay in the records for the next round, so a fixed letter could match
        // what an earlier dialog had stored and hide a write.
        for (int pos = 0; pos < row.field_count; ++pos)
            f.set(pos, std::string(f.width(pos), pos % 2 ? 'Y' : static_cast<char>('B' + index)));
        f.unload(-1);
        EXPECT_TRUE(snapshot() == before) << "form " << index;
        // The same texts accepted do store something: the check above
        // looks where the dialog writes.
        f.unload(1);
        EXPECT_FALSE(snapshot() == before) << "form " << index;
    }
}

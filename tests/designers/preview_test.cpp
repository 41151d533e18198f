// The preview (F7): a form takes typed keys into its fields in the design's
// order with its pictures, a menu tree reaches a submenu's item by quick
// keys and shows the item's function by name, a window's function key does
// too; each leaves the design and the screen as they were.  Designs that
// cannot run are refused in the message box.
#include <algorithm>
#include <functional>

#include "designers/preview.h"
#include "fixture.h"
#include "store/history.h"

namespace designers_test {
namespace {

class Preview : public Designer {
protected:
    bool seen(std::string_view text) const
    {
        return std::any_of(screens.begin(), screens.end(),
                           [&](const std::string &s) { return s.find(text) != std::string::npos; });
    }

    // Runs the preview and checks that it changed nothing at all.
    void preview_unchanged(const store::OpenDesign &d)
    {
        const store::ObjectImage before = store::image_of(d);
        const uint16_t changed = d.window->changed;
        const std::string screen = hl::dump();
        const int active = Wactive();
        designers::preview_command();
        EXPECT_EQ(store::image_differences(before, store::image_of(d)), 0);
        EXPECT_EQ(d.window->changed, changed);
        EXPECT_EQ(hl::dump(), screen);
        EXPECT_EQ(Wactive(), active);
        EXPECT_TRUE(keys.empty()) << "keys left unread";
    }
};

TEST_F(Preview, AFormTakesKeysInItsOrderWithItsPictures)
{
    store::FormObject &form = open_form(3, 5, 10, 40);
    store::FieldRecord &name = add_field(form, 0, 1, "NAME", "UUU");
    store::FieldRecord &number = add_field(form, 2, 1, "NUMBER", "'No:'999");
    // Custom order: the number first.
    form.record->flags = 1;
    name.order = 1;
    number.order = 0;
    type("12x3");  // the x is no digit
    type("abc");
    press({KEY_ESC});
    preview_unchanged(store::design_of(form));

    auto shows = [](const std::string &s, int row, int col, std::string_view text) {
        return s.compare(static_cast<std::size_t>(row * 81 + col), text.size(), text) == 0;
    };
    const bool typed = std::any_of(screens.begin(), screens.end(), [&](const std::string &s) {
        return shows(s, 4, 7, "ABC") && shows(s, 6, 7, "No:123");
    });
    EXPECT_TRUE(typed) << "the number took the digits first, then the name the letters";
    EXPECT_TRUE(seen("Testing the form: type into its fields; Esc returns to the designer."));
}

// The form's word separators reach the kit as the generated EntSep call
// hands them over, typed with or without the quotes of a C string: Ctrl-Left
// stops after the comma.
TEST_F(Preview, AFormsWordSeparatorsAreTheGeneratedOnes)
{
    for (const char *typed : {",", "\",\""}) {
        SCOPED_TRACE(typed);
        store::current() = store::Current{};
        screens.clear();
        store::FormObject &form = open_form(3, 5, 10, 40);
        add_field(form, 0, 1, "WORDS", "XXXXXXXXXX");
        std::strcpy(form.record->separators, typed);
        type("ab,cd");
        press({CTRL_LARROW});
        type("X");
        press({KEY_ESC});
        preview_unchanged(store::design_of(form));
        EXPECT_TRUE(seen("ab,Xd")) << "the word after the comma";
    }
}

TEST_F(Preview, AMenuTreeReachesASubmenuItemByItsQuickKey)
{
    store::MenuObject &sub = open_menu(1, 4, 20, 7, 35);
    std::memcpy(sub.window->record->key.owner, "SUB ", 4);
    std::memcpy(sub.record->key.owner, "SUB ", 4);
    store::MenuItemRecord &open_item = add_item(sub, 0, 1, "Open");
    open_item.select_char = 'O';
    std::strcpy(open_item.select_fn, "DoOpen");

    store::MenuObject &bar = open_menu(0, 1, 2, 3, 40);
    store::MenuItemRecord &file = add_item(bar, 0, 1, "File");
    file.select_char = 'F';
    std::strcpy(file.submenu, "SUB");
    add_item(bar, 0, 10, "Quit").select_char = 'Q';
    designers::draw_items(bar);

    type("fo");
    press({KEY_ESC, KEY_ESC});
    preview_unchanged(store::design_of(bar));
    EXPECT_TRUE(seen("Function DoOpen called")) << "the item's function, shown by name";
    EXPECT_TRUE(seen("Testing the menu"));
}

// A menu whose descriptions go to the last row (as new menus' do) shows
// them there as its program will, with the way out on a row of its own
// instead of under them.
TEST_F(Preview, TheWayOutStaysClearOfTheMenusDescriptions)
{
    store::MenuObject &bar = open_menu(0, 1, 2, 3, 40);
    bar.record->text_row = 24;
    bar.record->text_attr = 0x1E;
    std::strcpy(add_item(bar, 0, 1, "File").text_line, "File commands");
    designers::draw_items(bar);
    press({KEY_ESC});
    preview_unchanged(store::design_of(bar));

    const std::string hint = "Testing the menu: choose as in the program; Esc returns to the designer.";
    auto row = [](const std::string &s, int r) { return s.substr(static_cast<std::size_t>(r * 81), 80); };
    const bool clear = std::any_of(screens.begin(), screens.end(), [&](const std::string &s) {
        return row(s, 24).starts_with("File commands") &&
               row(s, 24).find("Esc") == std::string::npos && s.find(hint) != std::string::npos;
    });
    EXPECT_TRUE(clear) << "the description alone on the last row, the way out on another";
}

// The designer shows the selected item's description where the program
// will; the preview shows the running menu's alone there, and the
// designer's is back after it.
TEST_F(Preview, OnlyTheRunningMenusDescriptionShows)
{
    store::MenuObject &bar = open_menu(0, 1, 2, 3, 40);
    bar.record->text_row = 24;
    bar.record->text_attr = 0x1E;
    std::strcpy(add_item(bar, 0, 1, "File").text_line, "File and program commands");
    std::strcpy(add_item(bar, 0, 10, "Edit").text_line, "Edit the text");
    designers::draw_items(bar);
    select_item(0);
    designers::show_item_description();
    ASSERT_EQ(hl::row_text(24).substr(0, 25), "File and program commands");

    press({KEY_RARROW, KEY_ESC});
    preview_unchanged(store::design_of(bar));
    const bool alone = std::any_of(screens.begin(), screens.end(), [](const std::string &s) {
        return s.compare(24 * 81, 26, "Edit the text             ") == 0;
    });
    EXPECT_TRUE(alone) << "nothing of the designer's description under the program's";
}

// Esc is the way back whatever the design binds to it: a field's or an
// item's hot key that is Esc (pressed at the key capture, say) neither
// moves to the field nor chooses the item here.
TEST_F(Preview, EscLeavesEvenWhenAHotKeyIsEsc)
{
    store::MenuObject &bar = open_menu(0, 1, 2, 3, 40);
    store::MenuItemRecord &item = add_item(bar, 0, 1, "File");
    item.hot_key = KEY_ESC;
    std::strcpy(item.select_fn, "DoFile");
    designers::draw_items(bar);
    press({KEY_ESC});
    preview_unchanged(store::design_of(bar));
    EXPECT_FALSE(seen("Function DoFile called")) << "Esc chose the item";

    store::current() = store::Current{};
    screens.clear();
    store::FormObject &form = open_form(3, 5, 10, 40);
    add_field(form, 0, 1, "FIRST", "999");
    add_field(form, 2, 1, "SECOND", "999").hot_key = KEY_ESC;
    press({KEY_ESC, int{'7'}});
    designers::preview_command();
    EXPECT_EQ(keys, (std::deque<int>{'7'})) << "Esc left the form, the 7 stays unread";
    keys.clear();
}

TEST_F(Preview, AWindowsFunctionKeyShowsItsFunction)
{
    store::WindowObject &w = open(2, 3, 8, 30);
    auto key = store::new_record<store::FuncKeyRecord>();
    key->key_code = KEY_F3;
    std::strcpy(key->function, "DoThree");
    w.func_keys.append(std::move(key));
    std::strcpy(w.record->open_fn, "Opened");
    press({KEY_F3, KEY_ESC});
    preview_unchanged(store::design_of(w));
    EXPECT_TRUE(seen("Function Opened called"));
    EXPECT_TRUE(seen("Function DoThree called"));
}

TEST_F(Preview, ADesignThatCannotRunIsRefusedInTheMessageBox)
{
    struct Case {
        const char *what;
        std::function<store::OpenDesign()> make;
        const char *told;
    };
    const Case cases[] = {
        {"nothing selected", [] { store::current().current_kind = -1; return store::OpenDesign{}; },
         "No object is selected.  You"},
        {"a form without fields", [this] { return store::design_of(open_form(3, 5, 10, 40)); },
         "This form has no fields: there"},
        {"a menu without items", [this] { return store::design_of(open_menu(1, 3, 5, 10, 40)); },
         "This menu has no items: there"},
        {"a field outside its window",
         [this] {
             store::FormObject &form = open_form(3, 5, 10, 40);
             add_field(form, 12, 1, "FAR");
             return store::design_of(form);
         },
         "a part lies outside the screen or its window."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        store::current() = store::Current{};
        const store::OpenDesign d = c.make();
        screens.clear();
        const std::string screen = hl::dump();
        press({KEY_ENTER});  // dismisses the message box
        designers::preview_command();
        EXPECT_TRUE(seen(c.told));
        EXPECT_EQ(hl::dump(), screen);
        EXPECT_TRUE(keys.empty());
        if (d) {
            EXPECT_EQ(d.window->changed, 0);
        }
    }
}

}  // namespace
}  // namespace designers_test

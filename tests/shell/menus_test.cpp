// Tests of the command menu tables: their shape, the items their open
// functions grey, the tag table, and the dialog window rows.
#include <cstdlib>
#include <set>
#include <string>

#include "runtime/menu_runner.h"
#include "runtime/window_opener.h"
#include "shell/menu_tables.h"
#include "shell_fixture.h"
#include "store/current.h"

namespace shell_test {
namespace {

using Menus = Shell;
using shell::menu;
using shell::menu_item;

TEST(MenuTables, EveryMenuNamesItsOwnItemRowsAndNothingElse)
{
    std::set<int> in_a_menu;
    for (int m = 0; m < shell::menu_rows; ++m) {
        for (int i = menu[m].first_item; i < menu[m].first_item + menu[m].item_count; ++i) {
            ASSERT_LT(i, shell::menu_item_rows) << "menu " << m;
            EXPECT_TRUE(in_a_menu.insert(i).second) << "item " << i << " in two menus";
            EXPECT_NE(menu_item[i].text, nullptr) << "item " << i;
            EXPECT_LT(menu_item[i].submenu, shell::menu_rows);
            EXPECT_LT(menu_item[i].row, menu[m].bottom - menu[m].top + (m == 0 ? 1 : -1));
        }
    }
    const std::set<int> empty = {8, 9, 23, 24, 51, 58, 59, 66, 74, 78, 79, 88, 89, 93, 94, 98};
    for (int i : empty)
        EXPECT_EQ(menu_item[i].text, nullptr) << "item " << i;
    // Outside every menu but in the table: Data base, Block objects, Item order.
    for (int i : {57, 69, 92}) {
        EXPECT_EQ(in_a_menu.count(i), 0u);
        EXPECT_NE(menu_item[i].text, nullptr);
    }
    EXPECT_EQ(in_a_menu.size() + empty.size() + 3, static_cast<std::size_t>(shell::menu_item_rows));
}

// What every menu of the tree shares, and the quick letter of every item:
// the capital in its text (the first character where it has none, as in
// "25 lines").
TEST(MenuTables, MenusShareTheirLookAndQuickLettersAreTheCapitals)
{
    for (int m = 0; m < shell::menu_rows; ++m) {
        const runtime::MENU &row = menu[m];
        if (row.item_count == 0)
            continue;
        const bool bar = m == 0;
        EXPECT_EQ(row.border_type, bar ? BOX_SPA : BOX_SNG) << "menu " << m;
        EXPECT_EQ(row.border_attr, 0x30) << "menu " << m;
        EXPECT_EQ(row.text_attr, 0x30) << "menu " << m;
        EXPECT_EQ(row.menu_type, bar ? 0x0001 : m <= 7 ? 0x002A : 0x0022) << "menu " << m;
        EXPECT_EQ(row.item_gap, bar ? 0 : 1) << "menu " << m;
        EXPECT_EQ(row.normal_attr, 0x30) << "menu " << m;
        EXPECT_EQ(row.quick_attr, 0x34) << "menu " << m;
        EXPECT_EQ(row.dim_attr, 0x38) << "menu " << m;
        EXPECT_EQ(row.bar_attr, 0x4F) << "menu " << m;
        EXPECT_NE(row.open_fn, nullptr) << "menu " << m << " has no shadow";
    }
    for (int i = 0; i < shell::menu_item_rows; ++i) {
        const runtime::MENU_ITEM &item = menu_item[i];
        if (!item.text)
            continue;
        const std::string text = item.text;
        char capital = text[0];
        for (char c : text)
            if (c >= 'A' && c <= 'Z') {
                capital = c;
                break;
            }
        EXPECT_EQ(item.quick_char, capital) << "item " << i << " " << text;
        EXPECT_EQ(item.hot_key, 0) << "item " << i;
        EXPECT_EQ(item.description, nullptr) << "item " << i;
        // An item that pulls a submenu down has no command of its own.
        if (item.submenu != 0) {
            EXPECT_EQ(item.select_fn, nullptr) << "item " << i;
        }
    }
}

TEST(MenuTables, TagTableGivesThePendingCommands)
{
    const std::pair<int, int> pairs[] = {{35, 1}, {40, 6}, {45, 8}, {50, 8}, {52, 23},
                                         {54, 25}, {55, 15}, {56, 16}, {57, 17}, {60, 14},
                                         {62, 10}, {64, 13}, {65, 9}, {67, 26}, {68, 27},
                                         {73, 29}, {61, 0},  {29, 0},  {0, 0}};
    for (auto [tag, command] : pairs)
        EXPECT_EQ(shell::command_of_tag(tag), command) << "tag " << tag;
}

// Attribute of the first character of an item's text on the screen.
int attr_of(const std::string &text)
{
    for (int row = 1; row < VidRows(); ++row) {
        const int col = find_in_row(row, text);
        if (col != -1)
            return hl::cell(row, col).attr;
    }
    return -1;
}

// Runs the bar with keys typed ahead and looks at the screen once the kit
// waits; then leaves the tree with Esc.
template <class Look>
void run_bar(std::initializer_list<int> keys, Look look)
{
    for (int key : keys)
        hl::push_key(key);
    hl::on_idle([&look] {
        look();
        hl::on_idle([] { hl::push_key(key_esc); });
        hl::push_key(key_esc);
    });
    runtime::run_menu(shell::menu_bar);
}

constexpr int dim = 0x38;

TEST_F(Menus, WithoutAProjectCreateIsAllGreyAndProjectOffersOpen)
{
    run_bar({'c'}, [] {
        for (const char *text : {"Window", "Form", "Menu", "String", "fiEld", "menu Item"})
            EXPECT_EQ(attr_of(text), dim) << text;
    });
    run_bar({'p'}, [] {
        EXPECT_EQ(attr_of("Close"), dim);
        EXPECT_EQ(attr_of("dEstroy"), dim);
        EXPECT_NE(attr_of("Open"), dim);
        EXPECT_NE(attr_of("cReate"), dim);
    });
    run_bar({'i'}, [] {
        EXPECT_EQ(attr_of("Video mode"), dim);
        EXPECT_EQ(attr_of("Screen lines"), dim);
        EXPECT_NE(attr_of("Dos shell"), dim);
        EXPECT_EQ(attr_of("Test"), dim) << "nothing to try out";
    });
}

TEST_F(Menus, WithAFormUnderTheCursorCreateAndModifyFollowTheSelection)
{
    store::current().current_project = 0;
    store::current().selection_kind = 2;
    run_bar({'c'}, [] {
        for (const char *text : {"Window", "Form", "Menu", "String", "fiEld"})
            EXPECT_NE(attr_of(text), dim) << text;
        EXPECT_EQ(attr_of("menu Item"), dim);
    });
    run_bar({'m'}, [] {
        EXPECT_NE(attr_of("Form"), dim);
        for (const char *text : {"Window", "Menu", "String", "fiEld", "menu Item"})
            EXPECT_EQ(attr_of(text), dim) << text;
    });
    run_bar({'p'}, [] {
        EXPECT_NE(attr_of("Close"), dim);
        EXPECT_NE(attr_of("dEstroy"), dim);
        EXPECT_EQ(attr_of("Open"), dim);
    });
}

TEST_F(Menus, ChoosingACommandItemLeavesItsPendingCommand)
{
    store::current().current_project = 0;
    struct Case {
        std::initializer_list<int> keys;
        int command;
    };
    const Case cases[] = {
        {{'c', 'w'}, 1}, {{'c', 'm'}, 3}, {{'o', 's'}, 15}, {{'b', 's'}, 14},
        {{'b', 'f'}, 9}, {{'i', 'v', 'm'}, 26}, {{'i', 't'}, 29},
    };
    // "Test" tries out the object under the cursor.
    store::current().current_kind = 0;
    for (const Case &c : cases) {
        store::current().pending_command = 0;
        for (int key : c.keys)
            hl::push_key(key);
        runtime::run_menu(shell::menu_bar);
        EXPECT_EQ(store::current().pending_command, c.command);
    }
    // A greyed item cannot be chosen: String needs a window under the cursor.
    store::current().pending_command = 0;
    hl::push_keys({'c', 's', key_esc, key_esc});
    runtime::run_menu(shell::menu_bar);
    EXPECT_EQ(store::current().pending_command, 0);
}

TEST_F(Menus, ObjectMenuItemsSetTheObjectAction)
{
    store::current().current_project = 0;
    struct Case {
        int quick;
        int action;
    };
    for (const Case &c : {Case{'d', 1}, Case{'o', 0}, Case{'p', 2}}) {
        store::current().object_action = -1;
        hl::push_keys({'b', c.quick, key_esc, key_esc, key_esc});
        runtime::run_menu(shell::menu_bar);
        EXPECT_EQ(store::current().object_action, c.action);
    }
}

TEST_F(Menus, HelpShowsNothingConnected)
{
    bool shown = false;
    hl::push_key('h');
    hl::on_idle([&shown] {
        shown = find_row("Nothing is connected") != -1 && find_row("yet.  Maybe later.") != -1;
        hl::push_key(key_enter);
        hl::on_idle({});
    });
    runtime::run_menu(shell::menu_bar);
    EXPECT_TRUE(shown);
}

TEST_F(Menus, DialogWindowRowsOpenWithTitleAndShadow)
{
    const int handle = runtime::open_window(6);  // " Object Name ", centred
    ASSERT_GT(handle, 0);
    int top = 0, left = 0, bottom = 0, right = 0;
    Wcorners(handle, &top, &left, &bottom, &right);
    EXPECT_EQ(right - left, 54);
    EXPECT_EQ(bottom - top, 4);
    EXPECT_EQ(left, 40 - 27 - 1);
    const int title_col = left + 55 / 2 - 13 / 2;
    EXPECT_EQ(hl::row_text(top).substr(static_cast<std::size_t>(title_col), 13), " Object Name ");
    EXPECT_EQ(hl::cell(top, title_col).attr, 0x1F);
    EXPECT_EQ(hl::cell(top + 1, left + 1).attr, 0x1E);
    EXPECT_EQ(hl::cell(top + 1, right + 1).attr, 0x08);
    Wclose();
}

// Every dialog window row opens as the user sees it: at its corners or
// centred on the screen, a double frame in yellow on blue, its title
// centred on the top border in white on blue, the standard shadow.
TEST_F(Menus, EveryDialogWindowOpensFramedTitledAndShadowed)
{
    for (int i = 0; i < shell::window_rows; ++i) {
        const runtime::WINDOW &row = shell::window[i];
        if (row.right == 0)
            continue;  // the empty row
        SCOPED_TRACE("window " + std::to_string(i));
        const int handle = runtime::open_window(i);
        ASSERT_GT(handle, 0);
        int top = 0, left = 0, bottom = 0, right = 0;
        Wcorners(handle, &top, &left, &bottom, &right);
        EXPECT_EQ(bottom - top, row.bottom - row.top);
        EXPECT_EQ(right - left, row.right - row.left);
        if (row.centre & CNT_HOR)
            EXPECT_LE(std::abs(left - (79 - right)), 1);
        else
            EXPECT_EQ(left, row.left);
        if (row.centre & CNT_VER)
            EXPECT_LE(std::abs(top - (24 - bottom)), 1);
        else
            EXPECT_EQ(top, row.top);
        EXPECT_EQ(row.border_type, BOX_DBL);
        const bool list = i == 17;  // the field order list is black on cyan
        EXPECT_EQ(hl::cell(top + 1, left).attr, list ? 0x30 : 0x1E);
        EXPECT_EQ(hl::cell(bottom - 1, right - 1).attr, list ? 0x30 : 0x1E);
        EXPECT_EQ(hl::cell(bottom + 1, left + 2).attr, 0x08);  // the shadow's row
        // Window 13's open function writes the title of the defaults it edits.
        const std::string title = row.title ? row.title : " Default Window Definition ";
        const int length = static_cast<int>(title.size());
        const int title_col = left + (right - left + 1) / 2 - length / 2;
        EXPECT_EQ(hl::row_text(top).substr(static_cast<std::size_t>(title_col), title.size()),
                  title);
        EXPECT_EQ(hl::cell(top, title_col).attr, list ? 0x30 : 0x1F);
        Wclose();
    }
}

}  // namespace
}  // namespace shell_test

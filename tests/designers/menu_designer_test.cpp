// The menu designer driven by keys: making a menu from the project's
// defaults, where a new item may go on horizontal and vertical menus, the
// item dialog's Escape, how items are drawn (and in which colour after the
// window's colour changed), moving, editing and deleting items, the menu
// dialog, and closing a menu.
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "designers/menu_designer.h"
#include "fixture.h"
#include "store/db/db.h"
#include "store/object_store.h"
#include "store/project_list.h"
#include "store/project_model.h"

namespace designers_test {
namespace {

constexpr int menu_hor = 0, menu_ver = 1;  // menu record's type indexes

// The tests queue their input first with type and press, then run a designer command that reads
// the queue. The fixture's `screens` holds what was on screen when keys were read, so an empty
// `screens` serves below as proof that a command asked for nothing.
class MenuDesigner : public Designer {
protected:
    void SetUp() override
    {
        Designer::SetUp();
        // Assigned after the base set-up, so nothing done there can replace it. The hook is how
        // code that redraws a window can reach the drawing of a menu's items.
        designers::designer_hooks().draw_items = designers::draw_items;
    }

    // Screen text at (row, col), `length` cells.
    static std::string text_at(int row, int col, int length)
    {
        // substr clips at the end of the row, so a range that runs over the edge gives a shorter
        // string and fails a comparison. A column beyond the row's length throws std::out_of_range
        // instead.
        return hl::row_text(row).substr(static_cast<std::size_t>(col),
                                        static_cast<std::size_t>(length));
    }

    // Searches the screens gathered so far, not just the latest one. Text from an earlier step
    // still counts until `screens` is cleared, and with no screens gathered the result is false.
    bool seen(std::string_view text) const
    {
        return std::any_of(screens.begin(), screens.end(), [text](const std::string &s) {
            return s.find(text) != std::string::npos;
        });
    }
};

TEST_F(MenuDesigner, NewMenuTakesTheMenuDefaultsAndBecomesCurrent)
{
    store::Current &state = store::current();
    store::ProjectRecord &p = state.open_project;
    p.menu_window = {.centre = 0, .box_type = BOX_DBL, .border_attr = 0x1E, .window_attr = 0x1F,
                     .shadow_attr = 8, .unused_10 = 0, .title_pos = 2, .title_attr = 0x4F,
                     .fill_char = '.', .unused_17 = {}};
    // The five menu attributes differ from one another, so a default copied into the wrong one of
    // these fields shows up as a failed comparison below.
    p.menu_bar_attr = 0x70;
    p.menu_select_attr = 0x1F;
    p.menu_dim_attr = 0x17;
    p.menu_item_attr = 0x1E;
    p.menu_text_attr = 0x1B;
    p.menu_type = 2;
    p.menu_options = 0x60;
    type("M1");
    press({KEY_ENTER, KEY_HOME});
    press(KEY_DNARROW, 3);
    press(KEY_RARROW, 4);
    press({KEY_ENTER});            // corner at (3, 4)
    // The end corner does not start on the first one. From (3, 4), two rows and ten columns would
    // give (5, 14), but (7, 16) is expected, so the marking starts at (5, 6), two cells further
    // each way.
    press(KEY_DNARROW, 2);
    press(KEY_RARROW, 10);
    press({KEY_ENTER});            // end corner at (7, 16)
    // Runs after the keys are queued, because the command takes the name, the first corner and the
    // end corner from the queue in that order before it returns.
    designers::new_menu_command();

    ASSERT_EQ(state.open_menus.size(), 1u);
    store::MenuObject *menu = state.open_menus.first()->get();
    // The current-object pointers are plain pointers into the menu that open_menus owns. They must
    // name that same object and its own records, not copies, or later edits would go astray.
    EXPECT_EQ(state.menu, menu);
    EXPECT_EQ(state.menu_record, menu->record.get());
    EXPECT_EQ(state.window, menu->window.get());
    EXPECT_EQ(state.window_record, menu->window->record.get());
    EXPECT_TRUE(state.open_windows.empty()) << "a menu's window is not a stand-alone window";
    EXPECT_EQ(menu->window->changed,
              store::changed_never_stored | store::changed_menu | store::changed_window);
    const store::WindowRecord &r = *menu->window->record;
    const store::MenuRecord &m = *menu->record;
    // Two letters and 30 blanks make the 32 characters of the owner. The comparison takes an
    // explicit length, so the blank padding is checked along with the name.
    const std::string name = "M1" + std::string(30, ' ');
    EXPECT_EQ(std::string(r.key.owner, 32), name);
    EXPECT_EQ(std::string(m.key.owner, 32), name);
    EXPECT_EQ(stored(r), (Frame{3, 4, 7, 16}));
    EXPECT_EQ(shown(r), (Frame{3, 4, 7, 16}));
    // The unary plus passes a promoted temporary instead of a reference to the record's field, and
    // makes a failure print a byte-sized value as a number instead of a character.
    EXPECT_EQ(+r.box_type, BOX_DBL);
    EXPECT_EQ(+r.border_attr, 0x1E);
    EXPECT_EQ(+r.window_attr, 0x1F);
    EXPECT_EQ(+r.shadow_attr, 8);
    EXPECT_EQ(+r.title_pos, 2);
    EXPECT_EQ(+r.title_attr, 0x4F);
    EXPECT_EQ(+m.bar_attr, 0x70);
    EXPECT_EQ(+m.select_attr, 0x1F);
    EXPECT_EQ(+m.dim_attr, 0x17);
    EXPECT_EQ(+m.item_attr, 0x1E);
    EXPECT_EQ(+m.text_attr, 0x1B);
    EXPECT_EQ(+m.menu_type, 2);
    EXPECT_EQ(+m.options, 0x60);
    EXPECT_EQ(+m.next_item, 0u);
    EXPECT_EQ(+m.text_row, 24) << "item descriptions on the last screen row";
    EXPECT_EQ(+m.text_col, 0);
    EXPECT_TRUE(menu->items.empty());
    EXPECT_TRUE(menu->window->strings.empty());
    EXPECT_TRUE(menu->window->func_keys.empty());
    // Kind 1 with index -1 means that the menu itself is selected and none of its items. A
    // selected item has selection kind 5 and its index in the list, as the Escape test for the
    // item dialog shows.
    EXPECT_EQ(state.current_kind, 1);
    EXPECT_EQ(state.selection_kind, 1);
    EXPECT_EQ(state.selection_index, -1);
}

TEST_F(MenuDesigner, EscapeInTheNameDialogOrTheCornerAbandonsTheMenu)
{
    store::Current &state = store::current();
    store::MenuObject &before = open_menu(menu_hor, 2, 2, 6, 20);
    const int before_handle = before.window->record->handle;
    // The first command gets a single Escape, for the name dialog. The second gets a name and
    // Enter, so its Escape arrives while the corner is being chosen, when there is more to undo.
    press({KEY_ESC});
    designers::new_menu_command();
    type("M2");
    press({KEY_ENTER, KEY_ESC});
    designers::new_menu_command();
    EXPECT_EQ(state.open_menus.size(), 1u);
    EXPECT_EQ(state.menu, &before) << "the previous current menu is current again";
    EXPECT_EQ(state.menu_record, before.record.get());
    EXPECT_EQ(state.window, before.window.get());
    EXPECT_EQ(state.window_record, before.window->record.get());
    EXPECT_EQ(Wactive(), before_handle) << "no window, prompt line or dialog left open";
}

// The two outcomes read different keys, so `refused` decides what is queued before the command as
// well as what is checked after it.
struct PlaceCase {
    const char *what;
    int type;
    int row, col;  // interior position of the new item
    bool refused;
};

TEST_F(MenuDesigner, NewItemPositionsOnHorizontalAndVerticalMenus)
{
    // "File" at interior (0, 2) covers columns 2 to 5; 6 is the column just
    // after it.  The window's interior starts at screen (3, 3).
    const PlaceCase cases[] = {
        {"horizontal, on the first letter", menu_hor, 0, 2, true},
        {"horizontal, inside the text", menu_hor, 0, 4, true},
        {"horizontal, just after the text", menu_hor, 0, 6, true},
        {"horizontal, one column further", menu_hor, 0, 7, false},
        {"horizontal, just before the text", menu_hor, 0, 1, false},
        {"horizontal, another row", menu_hor, 1, 3, false},
        {"vertical, same row far away", menu_ver, 0, 20, true},
        {"vertical, same row before", menu_ver, 0, 0, true},
        {"vertical, another row", menu_ver, 1, 2, false},
    };
    for (const PlaceCase &c : cases) {
        SCOPED_TRACE(c.what);
        store::Current &state = store::current();
        store::MenuObject &menu = open_menu(c.type, 2, 2, 8, 40);
        add_item(menu, 0, 2, "File");
        designers::draw_items(menu);
        // Without this, seen() could find the refusal message left by an earlier case and report
        // it for a place that was accepted.
        screens.clear();
        if (c.refused) {
            press({KEY_ENTER});  // dismisses the message box
        } else {
            type("Edit");
            press({CTRL_ENTER});
        }
        // The menu's corner is (2, 2) and its border takes one cell, so interior (0, 7) becomes
        // screen (3, 10). The place is judged from this cursor position before the dialog opens,
        // when the new item's text is not yet known.
        CurSet(3 + c.row, 3 + c.col);
        designers::new_menu_item_command();
        EXPECT_EQ(seen("You can not overlap menu items,"), c.refused);
        if (c.refused) {
            EXPECT_TRUE(seen("nor have two on the same row on"));
            EXPECT_TRUE(seen("a vertical menu."));
            EXPECT_FALSE(seen("Menu Item Information")) << "no dialog for a refused place";
            EXPECT_EQ(menu.items.size(), 1u);
            EXPECT_EQ(menu.window->changed, 0);
            EXPECT_EQ(+menu.record->next_item, 4u);
        } else {
            ASSERT_EQ(menu.items.size(), 2u);
            // The new item is appended after "File", hence index 1. The first star reaches the
            // list's owning pointer and the second the record it owns.
            const store::MenuItemRecord &item = **menu.items.at(1);
            EXPECT_EQ(+item.row, c.row);
            EXPECT_EQ(+item.col, c.col);
            EXPECT_EQ(std::string(item.string), "Edit");
            EXPECT_EQ(text_at(3 + c.row, 3 + c.col, 4), "Edit");
        }
        // Closing takes the menu out of open_menus, so `menu` and its items must not be used after
        // this call. The next case opens its own menu at the same place.
        designers::close_menu();
        keys.clear();  // a close question is not part of this case
        EXPECT_TRUE(state.open_menus.empty());
    }
}

TEST_F(MenuDesigner, NewItemIsNumberedOwnedFlaggedAndDrawnInTheItemAttribute)
{
    store::Current &state = store::current();
    state.open_project.item_options = ITM_BEF;
    store::MenuObject &menu = open_menu(menu_ver, 2, 2, 8, 30);
    menu.record->item_attr = 0x1E;
    // Makes a window other than the menu's active, so the command has to find the menu's window by
    // itself and give the active state back afterwards.
    const int other = Wopen(15, 50, 18, 70, BOX_SNG, 0x30, 0x30);
    type("Open\"");
    press({CTRL_ENTER});
    CurSet(5, 7);  // interior (2, 4)
    designers::new_menu_item_command();

    ASSERT_EQ(menu.items.size(), 1u);
    const store::MenuItemRecord &item = **menu.items.first();
    EXPECT_EQ(state.item, &item);
    EXPECT_EQ(+item.key.type, store::type_menu_item);
    EXPECT_EQ(std::string(item.key.owner), std::string(menu.window->record->key.owner));
    // The fixture's menu starts with next_item at 4. The new item takes that number and the
    // counter moves to 5, so the next item gets a number of its own.
    EXPECT_EQ(+item.key.sequence, 4u);
    EXPECT_EQ(+menu.record->next_item, 5u);
    EXPECT_EQ(+item.row, 2);
    EXPECT_EQ(+item.col, 4);
    EXPECT_EQ(+item.options, ITM_BEF) << "the dialog kept the project's close choice";
    EXPECT_EQ(menu.window->changed, store::changed_items);
    // Six cells are compared, though "Open" has four letters: the fifth is where the typed quote
    // would have been drawn.
    EXPECT_EQ(text_at(5, 7, 6), "Open  ") << "drawn without its final quote";
    EXPECT_EQ(+hl::cell(5, 7).attr, 0x1E);
    EXPECT_EQ(Wactive(), other) << "the active window is active again";
}

TEST_F(MenuDesigner, NewItemOnTheBorderOrWithoutACurrentMenuDoesNothing)
{
    store::Current &state = store::current();
    store::MenuObject &menu = open_menu(menu_hor, 2, 2, 8, 30);
    // The window spans (2, 2) to (8, 30). The first four places lie on its top, bottom, left and
    // right border, and the last is outside it altogether.
    for (const auto &[row, col] : {std::pair{2, 5}, {8, 5}, {4, 2}, {4, 30}, {0, 0}}) {
        CurSet(row, col);
        designers::new_menu_item_command();
    }
    // The next cursor position, (4, 5), is inside the window and free, so the kind of the current
    // object is what stops the command here.
    state.current_kind = 0;
    CurSet(4, 5);
    designers::new_menu_item_command();
    EXPECT_TRUE(screens.empty()) << "no key was read";
    EXPECT_TRUE(menu.items.empty());
}

TEST_F(MenuDesigner, EscapeInTheItemDialogCreatesNothingAndKeepsTheSelection)
{
    store::Current &state = store::current();
    store::MenuObject &menu = open_menu(menu_hor, 2, 2, 8, 30);
    store::MenuItemRecord &first = add_item(menu, 0, 0, "One");
    state.item = &first;
    select_item(0);
    type("Two");
    press({KEY_ESC});
    // Screen (5, 10) is interior (2, 7), a free row on a horizontal menu. The place is accepted
    // and the dialog does open, so the Escape is read there and not by a message box.
    CurSet(5, 10);
    designers::new_menu_item_command();
    EXPECT_TRUE(seen("Menu Item Information"));
    EXPECT_EQ(menu.items.size(), 1u);
    EXPECT_EQ(state.item, &first);
    EXPECT_EQ(state.selection_kind, 5);
    EXPECT_EQ(state.selection_index, 0);
    // An abandoned dialog uses up no sequence number. add_item leaves the counter alone too, so it
    // still has its starting value of 4.
    EXPECT_EQ(+menu.record->next_item, 4u);
    EXPECT_EQ(menu.window->changed, 0);
    EXPECT_EQ(text_at(5, 10, 3), "   ");
}

// Blanks go first, then a single quote. 'Say "hi""' followed by two blanks loses the blanks and
// then the last quote, which leaves 'Say "hi"' with its inner pair whole. A lone quote becomes
// empty text.
TEST_F(MenuDesigner, DrawnTextLosesTrailingBlanksAndOneFinalQuote)
{
    const std::pair<const char *, const char *> cases[] = {
        {"Open", "Open"},
        {"Quit\"", "Quit"},
        {"Save   ", "Save"},
        {"Say \"hi\"\"  ", "Say \"hi\""},
        {"\"", ""},
    };
    store::MenuObject &menu = open_menu(menu_ver, 2, 2, 10, 40);
    // Puts the texts on interior rows 0 to 4 at column 1, so the second is at screen (4, 4) and
    // the fourth at (6, 4).
    int row = 0;
    for (const auto &[stored_text, shown_text] : cases) {
        store::MenuItemRecord &item = add_item(menu, row++, 1, stored_text);
        EXPECT_EQ(designers::displayed_text(item), shown_text) << stored_text;
    }
    menu.record->item_attr = 0x1E;
    designers::draw_items(menu);
    EXPECT_EQ(text_at(4, 4, 6), "Quit  ");
    EXPECT_EQ(text_at(6, 4, 12), "Say \"hi\"    ");
    EXPECT_EQ(+hl::cell(3, 4).attr, 0x1E);
}

TEST_F(MenuDesigner, RedisplayDrawsItemsInTheNewWindowColour)
{
    store::MenuObject &menu = open_menu(menu_hor, 2, 2, 8, 30);
    add_item(menu, 1, 3, "Edit");
    menu.record->item_attr = 0x1E;
    store::WindowRecord &r = *menu.window->record;
    r.window_attr = 0x4E;
    // Wclose acts on the active window, so the menu's window is activated first. With it gone from
    // the screen, whatever is checked afterwards was drawn by the redisplay.
    Wactivate(r.handle);
    Wclose();
    designers::window_redisplay(*menu.window);
    EXPECT_EQ(+menu.record->item_attr, 0x4E);
    EXPECT_EQ(text_at(4, 6, 4), "Edit");
    EXPECT_EQ(+hl::cell(4, 6).attr, 0x4E);

    // The window of another object being current draws no items into it.
    store::current().current_kind = 0;
    r.window_attr = 0x2F;
    // The handle is read from the record again, since the redisplay has opened the window anew in
    // the meantime.
    Wactivate(r.handle);
    Wclose();
    designers::window_redisplay(*menu.window);
    // Staying at 0x4E while the window is now 0x2F shows that the item colour follows the window's
    // only when the menu is the current object.
    EXPECT_EQ(+menu.record->item_attr, 0x4E);
    EXPECT_EQ(text_at(4, 6, 4), "    ");
}

TEST_F(MenuDesigner, DeletingTheOnlyItemLeavesAnEmptyList)
{
    store::Current &state = store::current();
    store::MenuObject &menu = open_menu(menu_hor, 2, 2, 8, 30);
    add_item(menu, 1, 3, "Edit");
    designers::draw_items(menu);
    select_item(0);
    designers::delete_item_command();
    EXPECT_TRUE(menu.items.empty());
    EXPECT_EQ(menu.window->changed, store::changed_items);
    // The selection falls back from the item to the menu. The current item pointer must be cleared
    // as well, because the record it named has left the list.
    EXPECT_EQ(state.item, nullptr);
    EXPECT_EQ(state.selection_kind, 1);
    EXPECT_EQ(state.selection_index, -1);
    EXPECT_EQ(text_at(4, 6, 4), "    ");
    EXPECT_TRUE(screens.empty()) << "no question is asked";

    designers::delete_item_command();  // nothing selected any more
    EXPECT_TRUE(menu.items.empty());
}

TEST_F(MenuDesigner, MovingAnItem)
{
    store::MenuObject &menu = open_menu(menu_hor, 2, 2, 8, 30);
    store::MenuItemRecord &item = add_item(menu, 1, 3, "Edit\"");
    designers::draw_items(menu);
    select_item(0);
    press({KEY_ESC});
    designers::move_item_command();
    EXPECT_EQ(+item.row, 1);
    EXPECT_EQ(+item.col, 3);
    EXPECT_EQ(menu.window->changed, 0);
    EXPECT_EQ(text_at(4, 6, 4), "Edit");

    // One row down and two columns right of interior (1, 3) is (2, 5), at screen (5, 8). The sum
    // starts from the old place because the Escape before it moved nothing.
    press({KEY_DNARROW, KEY_RARROW, KEY_RARROW, KEY_ENTER});
    designers::move_item_command();
    EXPECT_EQ(+item.row, 2);
    EXPECT_EQ(+item.col, 5);
    EXPECT_EQ(menu.window->changed, store::changed_items);
    EXPECT_EQ(text_at(4, 6, 5), "     ") << "the old place is blank";
    EXPECT_EQ(text_at(5, 8, 5), "Edit ");
    EXPECT_EQ(+hl::cell(5, 8).attr, 0x17) << "in the window attribute";
}

TEST_F(MenuDesigner, ItemAndMenuDialogsMarkOnlyWhatWasAccepted)
{
    store::Current &state = store::current();
    store::MenuObject &menu = open_menu(menu_hor, 2, 2, 8, 30);
    add_item(menu, 1, 3, "Edit");
    designers::draw_items(menu);
    select_item(0);
    // A place outside the menu's window, which neither the item nor the dialog would leave the
    // cursor on by chance.
    CurSet(10, 50);
    press({KEY_ESC});
    designers::item_properties_command();
    EXPECT_EQ(menu.window->changed, 0);
    int row = 0, col = 0;
    CurGet(&row, &col);
    EXPECT_EQ(row, 10);
    EXPECT_EQ(col, 50);

    type("Exit");
    press({CTRL_ENTER});
    designers::item_properties_command();
    EXPECT_EQ(menu.window->changed, store::changed_items);
    EXPECT_EQ(std::string((*menu.items.first())->string), "Exit");
    EXPECT_EQ(text_at(4, 6, 4), "Exit");
    CurGet(&row, &col);
    EXPECT_EQ(row, 10) << "the cursor is put back";
    EXPECT_EQ(col, 50);

    // Clears the flag set by the accepted item dialog, so the checks below see what the menu
    // dialog alone adds.
    menu.window->changed = 0;
    press({KEY_ESC});
    designers::menu_properties_command();
    EXPECT_EQ(menu.window->changed, 0);
    // Nothing is edited before the dialog is accepted, yet the menu counts as changed: acceptance
    // sets the flag, not a difference in the values.
    press({CTRL_ENTER});
    designers::menu_properties_command();
    EXPECT_TRUE(seen("Menu Information"));
    EXPECT_EQ(menu.window->changed, store::changed_menu);
    EXPECT_EQ(state.menu_record, menu.record.get());
}

TEST_F(MenuDesigner, ClosingAMenu)
{
    store::Current &state = store::current();
    store::MenuObject &unchanged = open_menu(menu_hor, 2, 2, 8, 30);
    add_item(unchanged, 1, 3, "Edit");
    designers::close_menu();
    EXPECT_TRUE(screens.empty()) << "an unchanged menu asks nothing";
    EXPECT_TRUE(state.open_menus.empty());
    EXPECT_EQ(state.menu, nullptr);
    EXPECT_EQ(state.menu_record, nullptr);
    EXPECT_EQ(state.window, nullptr);
    EXPECT_EQ(state.window_record, nullptr);
    EXPECT_EQ(state.current_kind, -1);
    EXPECT_EQ(state.selection_kind, -1);
    // Wactive gives -1 when no window is open, so this also shows that no dialog or message box
    // was left behind.
    EXPECT_EQ(Wactive(), -1) << "its window is closed";

    store::MenuObject &changed = open_menu(menu_hor, 2, 2, 8, 30);
    // Setting the flag by hand is enough to bring up the question, as close_menu goes by the flags
    // and does not compare the records.
    changed.window->changed = store::changed_items;
    press({'N'});
    designers::close_menu();
    EXPECT_TRUE(seen("This menu has been changed, would you like to save the changes?"));
    EXPECT_TRUE(state.open_menus.empty());
    EXPECT_EQ(state.current_kind, -1);
    EXPECT_EQ(Wactive(), -1);
}

TEST_F(MenuDesigner, AnsweringYesSavesTheMenuWithItsItems)
{
    namespace fs = std::filesystem;
    db::db_init();
    // The process id keeps test programs running at the same time in separate directories. A
    // failed ASSERT returns before the clean-up at the end, so a directory left under a reused id
    // is removed first.
    const fs::path dir = fs::temp_directory_path() / ("kvmenu_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    store::ProjectRecord project = store::default_project_record();
    store::set_padded(project.directory, sizeof project.directory, dir.string(), 60);
    store::set_padded(project.database, sizeof project.database, "MENUS", 8);
    ASSERT_GE(store::open_object_database(project), 0);

    store::Current &state = store::current();
    store::MenuObject &menu = open_menu(menu_ver, 2, 2, 8, 30);
    store::MenuItemRecord &item = add_item(menu, 1, 3, "Edit");
    // Gives the item its menu's owner, as new_menu_item_command does for a new item. The copy
    // takes its length from the item's field, so the menu's field must be at least as long.
    std::memcpy(item.key.owner, menu.record->key.owner, sizeof item.key.owner);
    menu.window->changed = store::changed_never_stored | store::changed_menu |
                           store::changed_window | store::changed_items;
    select_item(0);  // closed with an item selected
    press({KEY_ENTER});  // Y is the answer on Enter
    designers::close_menu();
    EXPECT_TRUE(state.open_menus.empty());
    ASSERT_EQ(state.stored_menus.size(), 1u);

    // Loading into a fresh object makes the comparisons below depend on what the database
    // returned. The menu that was edited is closed by now, and `menu` and `item` must not be used.
    store::MenuObject loaded;
    const store::RecordKey &key = **state.stored_menus.first();
    EXPECT_EQ(+key.type, store::type_menu);
    ASSERT_EQ(store::load_menu(key, loaded), 1);
    ASSERT_EQ(loaded.items.size(), 1u);
    EXPECT_EQ(std::string((*loaded.items.first())->string), "Edit");
    // Vertical is 1, so a record that was left zeroed instead of loaded would fail here.
    EXPECT_EQ(+loaded.record->menu_type, menu_ver);
    EXPECT_EQ(+loaded.record->item_count, 1);

    // The project is released before its directory goes, so the database files are not deleted
    // while the project is still open.
    store::release_open_project();
    fs::remove_all(dir);
}

}  // namespace
}  // namespace designers_test

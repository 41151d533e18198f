// Tests of the main loop: the project gate, cursor keys, F5, pending
// commands and the hit test over open objects.
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "shell/main_loop.h"
#include "shell/screen.h"
#include "shell_fixture.h"
#include "store/current.h"

namespace shell_test {
namespace {

using MainLoop = Shell;

TEST_F(MainLoop, StartsWithTheProjectMenuPulledDown)
{
    // enter_main_loop() sets the position: row 12, column 40 is the middle of a screen of 25 rows
    // and 80 columns.
    shell::LoopCursor cursor;
    shell::enter_main_loop(cursor);
    EXPECT_EQ(cursor.row, 12);
    EXPECT_EQ(cursor.col, 40);
    bool bar = false, open = false;
    hl::on_idle([&] {
        // The handler runs while the menu waits for a key, the one moment when the bar and the
        // pulled-down menu can be read from the screen.
        bar = find_in_row(0, "Project") == 1 && find_in_row(0, "Quit") == 75;
        open = find_row("Open") > 0;
        // One Esc is for the pulled-down menu and one for the bar.
        hl::push_keys({key_esc, key_esc});
        // Takes the handler out so that later waits type nothing. It stays the last statement,
        // because replacing the handler may destroy the closure that is running.
        hl::on_idle({});
    });
    shell::main_loop_turn(cursor);
    EXPECT_TRUE(bar);
    EXPECT_TRUE(open);
}

TEST_F(MainLoop, WithoutAProjectOnlySlashAndAltPPass)
{
    shell::LoopCursor cursor{.row = 12, .col = 40};
    // The elements of a braced list in a range for must all have one type, so the character is
    // written as an int.
    for (int key : {key_down, key_enter, key_f5, int{'x'}, key_alt_c}) {
        bool told = false;
        hl::push_key(key);
        hl::on_idle([&told] {
            told = find_row("You MUST open a project before any") != -1;
            hl::push_key(key_esc);
            hl::on_idle({});
        });
        shell::main_loop_turn(cursor);
        EXPECT_TRUE(told) << std::hex << key;
        // Down is among the refused keys, so an unchanged row shows that the key was dropped and
        // not carried out after the message.
        EXPECT_EQ(cursor.row, 12);
        // No window is active once the turn is over: the message box has been closed again.
        EXPECT_EQ(Wactive(), -1);
    }
    // Alt-P types the bar and the Project menu ahead instead.
    hl::push_key(key_alt_p);
    shell::main_loop_turn(cursor);
    EXPECT_EQ(KeyGet(), key_slash);
    // Only the low byte, the character, is compared; the high byte may carry a scan code.
    EXPECT_EQ(KeyGet() & 0xFF, 'p');
}

TEST_F(MainLoop, CursorKeysStayOnTheScreen)
{
    // With a project number set the gate lets keys through; at its closed state each key below
    // would bring up the message box instead.
    store::current().current_project = 0;
    shell::LoopCursor cursor{.row = 12, .col = 40};
    struct Step {
        int key;
        int row, col;
    };
    // The steps build on each other, each starting where the one before ended: End goes from 0,0
    // to 0,79, PgDn to 24,79, Down stays there and Up goes to 23,79. Changing one step shifts the
    // expected positions after it.
    const Step steps[] = {
        {key_home, 0, 0}, {key_up, 0, 0},     {key_left, 0, 0},  {key_end, 0, 79},
        {key_right, 0, 79}, {key_pgdn, 24, 79}, {key_down, 24, 79}, {key_up, 23, 79},
        // Enter and Esc from the keyboard do nothing: only the mouse's
        // buttons stand for F5 and the menu bar.
        {key_enter, 23, 79}, {key_esc, 23, 79},
    };
    // Nothing may wait for a key: no menu, no box.
    bool waited = false;
    // The flag is not reset between steps, so the first failure reported names the key that caused
    // the wait.
    hl::on_idle([&waited] { waited = true; });
    for (const Step &s : steps) {
        hl::push_key(s.key);
        shell::main_loop_turn(cursor);
        EXPECT_EQ(cursor.row, s.row) << std::hex << s.key;
        EXPECT_EQ(cursor.col, s.col) << std::hex << s.key;
        EXPECT_FALSE(waited) << std::hex << s.key;
    }
    EXPECT_EQ(Wactive(), -1);
}

TEST_F(MainLoop, F5WithNothingSelectedSaysSo)
{
    store::current().current_project = 0;
    shell::LoopCursor cursor{.row = 12, .col = 40};
    bool told = false;
    hl::push_key(key_f5);
    hl::on_idle([&told] {
        // The box waits for a key inside the turn, so its text is read here; the Enter that
        // follows closes it and lets the turn return.
        told = find_row("No object is selected.  You") != -1;
        hl::push_key(key_enter);
        hl::on_idle({});
    });
    shell::main_loop_turn(cursor);
    EXPECT_TRUE(told);
}

TEST_F(MainLoop, PendingCommandRunsOnceAndIsCleared)
{
    store::current().current_project = 0;
    store::current().open_project.desktop_fill = '#';
    store::current().open_project.desktop_attr = 0x1F;
    // Command 28 paints the desktop with the open project's fill and attribute, so both are set
    // first; # in 0x1F at 3,3 then shows that it ran.
    store::current().pending_command = 28;
    shell::LoopCursor cursor{.row = 12, .col = 40};
    // The turn also takes a key; one queued ahead keeps it from waiting, and Up only moves the
    // cursor.
    hl::push_key(key_up);
    shell::main_loop_turn(cursor);
    EXPECT_EQ(store::current().pending_command, 0);
    EXPECT_EQ(hl::cell(3, 3).ch, '#');
    EXPECT_EQ(hl::cell(3, 3).attr, 0x1F);
    // A code without a command is cleared all the same.
    store::current().pending_command = 13;
    shell::run_pending_command();
    EXPECT_EQ(store::current().pending_command, 0);
}

TEST_F(MainLoop, PendingCommandsSwitchTheScreenAndBringTheWindowForward)
{
    store::Current &state = store::current();
    state.current_project = 0;
    struct Case {
        int command;
        int rows;
        bool mono;
    };
    // The order matters, because each case has to change what the one before left: 23 goes back to
    // 25 rows from 50, and 27 leaves the mono mode that 26 set. The last case ends in 25 rows and
    // colour.
    const Case cases[] = {{24, 43, false}, {25, 50, false}, {23, 25, false},
                          {26, 25, true},  {27, 25, false}};
    for (const Case &c : cases) {
        state.pending_command = c.command;
        shell::run_pending_command();
        EXPECT_EQ(state.pending_command, 0);
        EXPECT_EQ(VidRows(), c.rows) << "command " << c.command;
        // The flags are compared with the complete mask, which stays right if VID_MONO covers more
        // than one bit.
        EXPECT_EQ((VidFlags() & VID_MONO) == VID_MONO, c.mono) << "command " << c.command;
    }
    // 9: F4 is typed ahead, for the next turn of the loop.
    state.pending_command = 9;
    shell::run_pending_command();
    EXPECT_EQ(KeyGet(), key_f4);
    // 8: the property menu of the selection, here the "nothing selected" box.
    bool told = false;
    // Installed before the command runs, because the box opens and waits inside
    // run_pending_command().
    hl::on_idle([&told] {
        told = find_row("No object is selected.  You") != -1;
        hl::push_key(key_enter);
        hl::on_idle({});
    });
    state.pending_command = 8;
    shell::run_pending_command();
    EXPECT_TRUE(told);
}

// An open stand-alone window object shown in a kit window.
std::unique_ptr<store::WindowObject> shown_window(int top, int left, int bottom, int right,
                                                  int box)
{
    // The record repeats the place and border given to Wopen, because the hit test works out text
    // positions from the object while the kit draws the window.
    auto object = std::make_unique<store::WindowObject>();
    object->record = store::new_record<store::WindowRecord>();
    store::WindowRecord &r = *object->record;
    r.top = static_cast<int16_t>(top);
    r.left = static_cast<int16_t>(left);
    r.bottom = static_cast<int16_t>(bottom);
    r.right = static_cast<int16_t>(right);
    r.box_type = static_cast<int16_t>(box);
    // The handle ties the kit's window to its object, so a window found under the cursor can be
    // traced to its owner. The new window is also the active one, which later WprtCen and Wclose
    // calls act on.
    r.handle = static_cast<int16_t>(Wopen(top, left, bottom, right, box, 0x1E, 0x1E));
    return object;
}

// Row and column count from the window's interior, and a centred text passes 0 as its column.
// Texts are numbered in the order they are added, which is the selection_index the tests expect.
void add_text(store::WindowObject &w, int row, int col, bool centred, const char *text)
{
    auto s = store::new_record<store::StringRecord>();
    s->row = static_cast<int16_t>(row);
    s->col = static_cast<int16_t>(col);
    s->centred = centred;
    // There is no length check, so the text with its null has to fit the record's array.
    std::strcpy(s->text, text);
    w.strings.append(std::move(s));
}

int hit_at(int row, int col)
{
    // hit_test() has no parameters and takes the position from the kit's cursor, so the cursor is
    // placed first.
    CurSet(row, col);
    return shell::hit_test();
}

TEST_F(MainLoop, HitTestFindsWindowsAndTheirTexts)
{
    store::Current &state = store::current();
    auto object = shown_window(5, 10, 12, 40, BOX_SNG);  // interior from (6, 11)
    // From the interior's corner 6,11 this text stands on row 7, columns 14 to 16.
    add_text(*object, 1, 3, false, "abc");
    // The interior is 29 columns wide, and (29 - 3) / 2 = 13 puts this text on row 9, columns 24
    // to 26.
    add_text(*object, 3, 0, true, "mid");                // 30 - 15 - 1 - 1 = 13
    // Ownership moves to the list below; the plain pointer stays good for comparing, since the
    // object itself does not move.
    store::WindowObject *raw = object.get();
    state.open_windows.append(std::move(object));

    struct Case {
        int row, col;
        int kind, index;
    };
    // Each text is tried at its first and last column and one past the end, the first one also one
    // column before. The corner 5,10 is on the frame, which counts as the window itself: kind 0
    // and no index.
    const Case cases[] = {
        {7, 14, 3, 0}, {7, 16, 3, 0}, {7, 17, 0, -1}, {7, 13, 0, -1},
        {9, 24, 3, 1}, {9, 26, 3, 1}, {9, 27, 0, -1}, {5, 10, 0, -1},
    };
    for (const Case &c : cases) {
        hit_at(c.row, c.col);
        EXPECT_EQ(state.selection_kind, c.kind) << c.row << "," << c.col;
        EXPECT_EQ(state.selection_index, c.index) << c.row << "," << c.col;
        EXPECT_EQ(state.current_kind, 0);
        EXPECT_EQ(state.window, raw);
    }
    // A miss has to clear the whole selection, including the window remembered for F4, or later
    // keys would act on an object that is no longer under the cursor.
    EXPECT_EQ(hit_at(20, 70), -1);
    EXPECT_EQ(state.selection_kind, -1);
    EXPECT_EQ(state.current_kind, -1);
    EXPECT_EQ(state.last_hit_window, -1);
}

// A centred text is found exactly where WprtCen shows it, with or without
// a border and whatever the parity of the window's width.
TEST_F(MainLoop, HitTestFindsCentredTextsWhereTheyAreShown)
{
    store::Current &state = store::current();
    struct Case {
        int right, box;
    };
    // The interiors are 29 and 30 columns wide with a border, 31 and 32 without. A text of 3
    // columns centres evenly in the odd widths and needs rounding in the even ones.
    for (const Case c : {Case{40, BOX_SNG}, {41, BOX_SNG}, {40, BOX_SPA}, {41, BOX_SPA}}) {
        SCOPED_TRACE(std::to_string(c.right) + (c.box == BOX_SPA ? " borderless" : " bordered"));
        state.open_windows.clear();
        // Forgets the window of the case before, which is closed by now and whose handle must not
        // count as a hit.
        state.last_hit_window = -1;
        auto object = shown_window(5, 10, 12, c.right, c.box);
        add_text(*object, 2, 0, true, "mid");
        // Prints into the window just opened, so the column to expect comes from the kit and is
        // not worked out a second time here.
        WprtCen(2, 0x1E, "mid");
        // The border takes one row: the text is on screen row 8 with it and on row 7 without.
        const int row = 5 + (c.box == BOX_SPA ? 0 : 1) + 2;
        const int first = static_cast<int>(hl::row_text(row).find("mid"));
        // If the text is not found, npos becomes -1 in the cast, so this check catches a missing
        // text as well as one outside the window.
        ASSERT_GT(first, 10);
        state.open_windows.append(std::move(object));
        // The text is three columns wide: first + 2 is its last column, first + 3 the one behind
        // it.
        for (const auto &[col, kind] : {std::pair{first - 1, 0}, {first, 3}, {first + 2, 3},
                                        {first + 3, 0}}) {
            hit_at(row, col);
            EXPECT_EQ(state.selection_kind, kind) << "column " << col;
        }
        // Closes the kit's window by hand, so the next case does not open its own on top of it.
        Wclose();
    }
}

TEST_F(MainLoop, HitTestFindsFormFieldsAndMenuItems)
{
    store::Current &state = store::current();
    auto form = std::make_unique<store::FormObject>();
    // The window belongs to the form and is not added to open_windows, so the hit test has to
    // reach it through the form.
    form->window = shown_window(2, 2, 8, 30, BOX_SPA);  // no frame: interior from (2, 2)
    form->record = store::new_record<store::FormRecord>();
    auto field = store::new_record<store::FieldRecord>();
    field->row = 1;
    field->col = 4;
    // The field's width comes from its picture, here 3 columns starting at screen position 3,6.
    std::strcpy(field->picture, "XXX");
    form->fields.append(std::move(field));
    state.open_forms.append(std::move(form));

    auto menu = std::make_unique<store::MenuObject>();
    menu->window = shown_window(10, 40, 15, 60, BOX_DBL);  // interior from (11, 41)
    menu->record = store::new_record<store::MenuRecord>();
    auto item = store::new_record<store::MenuItemRecord>();
    // Counted from the interior, this puts the item on screen row 13, columns 42 to 45.
    item->row = 2;
    item->col = 1;
    std::strcpy(item->string, "Open");
    menu->items.append(std::move(item));
    state.open_menus.append(std::move(menu));

    struct Case {
        int row, col;
        int current, kind, index;
    };
    // Unlike a text, a field or an item also counts one column past its end: the field covers 6 to
    // 8 and is still hit at 9, the item covers 42 to 45 and is still hit at 46. One column further
    // the hit is the form (kind 2) or the menu (kind 1) itself.
    const Case cases[] = {
        {3, 6, 2, 4, 0}, {3, 9, 2, 4, 0}, {3, 10, 2, 2, -1}, {4, 6, 2, 2, -1},
        {13, 42, 1, 5, 0}, {13, 46, 1, 5, 0}, {13, 47, 1, 1, -1},
    };
    for (const Case &c : cases) {
        hit_at(c.row, c.col);
        EXPECT_EQ(state.current_kind, c.current) << c.row << "," << c.col;
        EXPECT_EQ(state.selection_kind, c.kind) << c.row << "," << c.col;
        EXPECT_EQ(state.selection_index, c.index) << c.row << "," << c.col;
    }
}

// The cursor on a menu item shows the item's description where the user's
// program will: at the menu's item-text place on the screen.  It goes when
// the cursor leaves the item, and the hit test looks through it.
TEST_F(MainLoop, TheSelectedItemsDescriptionShowsAtTheItemTextPlace)
{
    store::Current &state = store::current();
    state.current_project = 0;
    // A patterned desktop in its own attribute makes it visible where the description ends and
    // whether the desktop comes back behind it.
    VidFill(0xB1, 0x78);
    auto menu = std::make_unique<store::MenuObject>();
    menu->window = shown_window(10, 40, 15, 60, BOX_DBL);  // interior from (11, 41)
    menu->record = store::new_record<store::MenuRecord>();
    menu->record->text_row = 24;
    menu->record->text_col = 0;
    menu->record->text_attr = 0x1B;
    auto item = store::new_record<store::MenuItemRecord>();
    item->row = 0;
    item->col = 1;
    std::strcpy(item->string, "Open");
    // The quote ends the description: neither it nor the blanks after it may be shown, which
    // leaves 12 columns.
    std::strcpy(item->text_line, "Opens a file\"   ");
    menu->items.append(std::move(item));
    state.open_menus.append(std::move(menu));
    // Taken before the description appears, to compare with the row after it has gone.
    const std::string bottom = hl::row_text(24);

    // One column left of the item, which starts at 42, so that the Right key moves onto it.
    shell::LoopCursor cursor{.row = 11, .col = 41};
    hl::push_key(key_right);  // onto "Open"
    shell::main_loop_turn(cursor);
    ASSERT_EQ(state.selection_kind, 5);
    EXPECT_EQ(hl::row_text(24), "Opens a file" + bottom.substr(12));
    EXPECT_EQ(hl::cell(24, 0).attr, 0x1B);
    // Column 12 is the first one behind the text and must still show the desktop's attribute.
    EXPECT_EQ(hl::cell(24, 12).attr, 0x78);
    const int handle = state.window->record->handle;  // a packed field: compared as a copy
    EXPECT_EQ(Wactive(), handle) << "the menu's window stays active";

    // The turn moves this to column 2, which is still inside the 12 columns of the description.
    cursor = {.row = 24, .col = 3};
    hl::push_key(key_left);  // onto the description: the desktop is there
    shell::main_loop_turn(cursor);
    EXPECT_EQ(state.selection_kind, -1);
    EXPECT_EQ(hl::row_text(24), bottom);
    // The value -1 stands for no description window, so the handle is forgotten together with the
    // window.
    EXPECT_EQ(state.description_window, -1);
}

TEST_F(MainLoop, WindowOfNoObjectLeavesTheSelection)
{
    store::Current &state = store::current();
    state.open_windows.append(shown_window(5, 10, 12, 40, BOX_SNG));
    // Selects the object first, so there is a selection that the foreign window could wrongly
    // clear.
    hit_at(6, 12);
    ASSERT_EQ(state.selection_kind, 0);
    Wopen(15, 10, 20, 40, BOX_SNG, 0x07, 0x07);  // a window no object owns
    // The hit reports a window, 0 and not -1, although no object owns it, and the selection stays
    // on the earlier object.
    EXPECT_EQ(hit_at(16, 12), 0);
    EXPECT_EQ(state.selection_kind, 0);
    // A second hit in the same foreign window has to give the same answer as the first.
    EXPECT_EQ(hit_at(17, 12), 0);
}

TEST_F(MainLoop, ScreenLinesCheckRefusesWindowsThatWouldNotFit)
{
    store::Current &state = store::current();
    struct Case {
        int top, bottom, centre;
        bool fits25, fits43;
    };
    // A centred window is judged by its height alone, bottom - top + 1: 0 to 25 makes 26 rows and
    // fails for 25 lines. Any other window must also end on the screen, so bottom 30 is too low
    // for 25 lines, whose last row is 24.
    const Case cases[] = {
        {20, 30, 0, false, true},   // ends on row 30
        {0, 25, 3, false, true},    // centred, 26 rows
        {0, 24, 3, true, true},     // centred, 25 rows
        {0, 24, 0, true, true},
        {10, 49, 0, false, false},  // 40 rows fit 43, but not below row 42
    };
    for (const Case &c : cases) {
        state.open_windows.clear();
        auto object = std::make_unique<store::WindowObject>();
        // No kit window is opened, as the check needs only the numbers in the record; bottom 49
        // could not be shown on 25 lines anyway.
        object->record = store::new_record<store::WindowRecord>();
        object->record->top = static_cast<int16_t>(c.top);
        object->record->bottom = static_cast<int16_t>(c.bottom);
        object->record->centre = static_cast<int16_t>(c.centre);
        state.open_windows.append(std::move(object));
        EXPECT_EQ(shell::open_windows_fit(25), c.fits25) << c.top << "-" << c.bottom;
        EXPECT_EQ(shell::open_windows_fit(43), c.fits43) << c.top << "-" << c.bottom;
    }
}

TEST_F(MainLoop, AltLettersTypeTheBarAndTheirMenuAhead)
{
    store::current().current_project = 0;
    shell::LoopCursor cursor{.row = 12, .col = 40};
    // The Alt codes have a low byte of 0, so the letter cannot be read from the key itself and
    // each code needs its menu's letter beside it.
    const std::pair<int, int> keys[] = {{0x1900, 'p'}, {0x2E00, 'c'}, {0x3200, 'm'},
                                        {0x1800, 'o'}, {0x3000, 'b'}, {0x1700, 'i'}};
    for (auto [alt, letter] : keys) {
        hl::push_key(alt);
        shell::main_loop_turn(cursor);
        // The turn only queues the two keys and opens no menu. Reading both also empties the queue
        // for the next pair.
        EXPECT_EQ(KeyGet(), key_slash) << std::hex << alt;
        EXPECT_EQ(KeyGet() & 0xFF, letter) << std::hex << alt;
    }
}

// F5 pulls down the property menu of what is under the cursor; its items
// whose commands are not there yet end the menu and leave nothing behind.
TEST_F(MainLoop, F5OpensThePropertyMenuOfTheSelection)
{
    store::current().current_project = 0;
    // Each text is looked for under its own selection kind, so a menu opened for the wrong kind is
    // noticed.
    const std::pair<int, const char *> menus[] = {
        {0, "Function keys"}, {1, "Window"}, {2, "field Order"},
        {3, "Un/center"},     {4, "Field"},  {5, "menu Item"},
    };
    for (auto [kind, text] : menus) {
        // The kind is set by hand with no object open, which is enough for F5 to choose the menu.
        store::current().selection_kind = kind;
        bool shown = false;
        hl::push_key(key_f5);
        hl::on_idle([&shown, text = std::string(text)] {
            shown = find_row(text) != -1;
            // Enter takes the item the bar starts on, so the checks below cover a chosen command
            // and not just a cancelled menu.
            hl::push_key(key_enter);
            hl::on_idle({});
        });
        shell::LoopCursor cursor{.row = 20, .col = 70};
        shell::main_loop_turn(cursor);
        EXPECT_TRUE(shown) << "kind " << kind;
        EXPECT_EQ(store::current().pending_command, 0) << "kind " << kind;
        EXPECT_EQ(Wactive(), -1) << "kind " << kind;
    }
}

// The object kind menu of Shift-F10 (open) and Ctrl-F9 (delete).
TEST_F(MainLoop, ShiftF10AndCtrlF9ChooseTheObjectAction)
{
    store::current().current_project = 0;
    for (auto [key, action] : {std::pair{0x5D00, 0}, std::pair{0x6600, 1}}) {
        // Reset for each key, so that the value checked below was set by this one.
        store::current().object_action = -1;
        bool shown = false;
        hl::push_key(key);
        hl::on_idle([&shown] {
            shown = find_row("Window") != -1 && find_row("Form") != -1;
            // Leaves the menu without choosing a kind; the action must be set all the same, as the
            // key alone decides it.
            hl::push_key(key_esc);
            hl::on_idle({});
        });
        shell::LoopCursor cursor{.row = 20, .col = 70};
        shell::main_loop_turn(cursor);
        EXPECT_TRUE(shown) << std::hex << key;
        EXPECT_EQ(store::current().object_action, action) << std::hex << key;
    }
}

// Keys without a row in the key table leave the screen and the state as
// they were, with or without an object under the cursor.
TEST_F(MainLoop, KeysWithoutARowDoNothing)
{
    store::Current &state = store::current();
    state.current_project = 0;
    state.open_windows.append(shown_window(5, 10, 12, 40, BOX_SNG));
    const int keys[] = {0x4100, 0x1E01, 0x2200, 0x5E00};  // F7, Ctrl-A, Alt-G, Ctrl-F1
    for (const bool selected : {false, true}) {
        shell::LoopCursor cursor{.row = selected ? 6 : 20, .col = selected ? 12 : 70};
        // The hit test runs before the snapshot, so the selection already matches the cursor and a
        // turn has no reason to change it.
        hit_at(cursor.row, cursor.col);
        const int kind = state.selection_kind;
        ASSERT_EQ(kind, selected ? 0 : -1);
        const std::string before = screen();
        for (int key : keys) {
            hl::push_key(key);
            shell::main_loop_turn(cursor);
            EXPECT_EQ(screen(), before) << std::hex << key;
            EXPECT_EQ(state.pending_command, 0) << std::hex << key;
            EXPECT_EQ(state.selection_kind, kind) << std::hex << key;
            // Nothing may be typed ahead either, or the key would take effect one turn later.
            EXPECT_EQ(hl::keys_queued(), 0) << std::hex << key;
        }
    }
}

TEST_F(MainLoop, F4BringsTheLastHitWindowToTheFront)
{
    store::Current &state = store::current();
    state.current_project = 0;
    state.open_windows.append(shown_window(5, 10, 12, 40, BOX_SNG));
    const int under = (*state.open_windows.at(0))->record->handle;
    // The new window becomes the active one and shares rows 8 to 12, columns 20 to 40 with the
    // first.
    Wopen(8, 20, 15, 50, BOX_SNG, 0x07, 0x07);  // covers part of it
    // This point is in the first window but outside the second, so the hit finds the covered one.
    shell::LoopCursor cursor{.row = 6, .col = 12};
    hit_at(cursor.row, cursor.col);
    ASSERT_EQ(state.last_hit_window, under);
    hl::push_key(key_f4);
    shell::main_loop_turn(cursor);
    EXPECT_EQ(Wactive(), under);
    // Cell 9,25 lies in both windows, so finding the first one there shows that it was raised and
    // not merely made active.
    EXPECT_EQ(Wfind(9, 25), under);
}

// "25 lines" with a window that would not fit: the message, and no switch.
TEST_F(MainLoop, RefusedScreenLinesSwitchSaysWhyAndSwitchesNothing)
{
    store::Current &state = store::current();
    state.current_project = 0;
    auto object = std::make_unique<store::WindowObject>();
    object->record = store::new_record<store::WindowRecord>();
    // Rows 20 to 30 run past row 24, the last of a 25-line screen.
    object->record->top = 20;
    object->record->bottom = 30;
    state.open_windows.append(std::move(object));
    bool told = false;
    // The keys go to the bar, then through the menus by letter down to the 25 lines item.
    hl::push_keys({key_slash, 'i', 's', '2'});
    hl::on_idle([&told] {
        // The handler may be called at waits before the message is up; it types nothing until the
        // first line of the message is on the screen.
        if (find_row("At least one window is larger than 25 lines,") == -1)
            return;
        told = find_row("switching to 25 screen lines.") != -1;
        hl::push_key(key_enter);
        // From here on each wait gets three Escs, enough to back out of the menus that are still
        // open behind the message.
        hl::on_idle([] { hl::push_keys({key_esc, key_esc, key_esc}); });
    });
    shell::LoopCursor cursor{.row = 20, .col = 70};
    shell::main_loop_turn(cursor);
    EXPECT_TRUE(told);
    // The refused command must not stay pending, or the next turn would try the switch again.
    EXPECT_EQ(state.pending_command, 0);
}

}  // namespace
}  // namespace shell_test

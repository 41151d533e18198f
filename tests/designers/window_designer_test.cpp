// The window designer driven by keys: creating a window, the corner
// placement, size setting and move modes with their limits and their
// exact restoring on Escape, the centring pick list, the redisplay and
// closing a window.
#include "fixture.h"

namespace designers_test {
namespace {

using WindowDesigner = Designer;

// Leaves the centre member as it was. A test that calls this can look for these values in the
// record of a window made afterwards.
void set_defaults(store::WindowDefaults &d)
{
    d.box_type = BOX_DBL;
    d.border_attr = 0x1E;
    d.window_attr = 0x1F;
    d.shadow_attr = 8;
    d.title_pos = 2;
    d.title_attr = 0x4F;
    d.fill_char = '.';
}

// All the keys are queued before the command starts, because one call reads them in order through
// three stages: the name dialog, the corner placement and the size setting.
TEST_F(WindowDesigner, CreateNamesPlacesAndSizesANewWindow)
{
    store::Current &state = store::current();
    set_defaults(state.open_project.window_defaults);
    type("W1");
    // Enter accepts the name. Home then takes the corner to (0, 0), so the arrow counts that
    // follow are also its screen position, wherever the cursor stood before.
    press({KEY_ENTER, KEY_HOME});
    press(KEY_DNARROW, 3);
    press(KEY_RARROW, 4);
    press({KEY_ENTER});            // corner at (3, 4)
    // Sizing starts from the smallest bordered window, 3 by 3, so the end corner begins two cells
    // beyond (3, 4) each way. Two rows down give 5 + 2 = 7 and five columns right give 6 + 5 = 11.
    press(KEY_DNARROW, 2);
    press(KEY_RARROW, 5);
    press({KEY_ENTER});            // end corner from (5, 6) to (7, 11)
    designers::create_window_command();

    // An ASSERT, since the next line dereferences the first entry of the list.
    ASSERT_EQ(state.open_windows.size(), 1u);
    store::WindowObject *w = state.open_windows.first()->get();
    EXPECT_EQ(state.window, w);
    EXPECT_EQ(state.window_record, w->record.get());
    // A new window counts as changed before any edit is made to it.
    EXPECT_EQ(w->changed, store::changed_never_stored | store::changed_window);
    const store::WindowRecord &r = *w->record;
    // The owner key is padded with blanks to 32 characters, so it is read by length and not up to
    // a terminator: 2 letters and 30 blanks.
    EXPECT_EQ(std::string(r.key.owner, 32), "W1" + std::string(30, ' '));
    EXPECT_EQ(stored(r), (Frame{3, 4, 7, 11}));
    EXPECT_EQ(shown(r), (Frame{3, 4, 7, 11}));
    // The unary plus passes a promoted copy, so the macro binds no reference to the record's
    // member and a character-sized value is printed as a number.
    EXPECT_EQ(+r.box_type, BOX_DBL);
    EXPECT_EQ(+r.window_attr, 0x1F);
    EXPECT_EQ(+r.shadow_attr, 8);
    EXPECT_EQ(+r.title_pos, 2);
    EXPECT_EQ(+r.fill_char, '.');
    // Kind 0 is a stand-alone window; the redisplay test below uses 1 for a menu and 2 for a form.
    EXPECT_EQ(state.current_kind, 0);
    EXPECT_EQ(state.selection_kind, 0);
    EXPECT_EQ(state.selection_index, -1);
    EXPECT_TRUE(w->strings.empty());
    EXPECT_TRUE(w->func_keys.empty());
    EXPECT_EQ(hl::row_text(24).find("Move cursor"), std::string::npos) << "prompt line closed";
}

// No 3 by 3 frame fits at (24, 79), so the first placement has to drop the border. Escape in
// sizing leads back to placing the corner, and the second window must get BOX_DBL from the
// defaults again, not the borderless type of the first try.
TEST_F(WindowDesigner, EscapeInSizingReturnsToCornerPlacementWithTheDefaultBorder)
{
    store::Current &state = store::current();
    set_defaults(state.open_project.window_defaults);
    type("W2");
    press({KEY_ENTER, KEY_END, KEY_ENTER});  // one-cell window at (24, 79)
    press({KEY_ESC});                        // sizing cancelled: it is closed
    press({KEY_HOME});
    press(KEY_DNARROW, 10);
    // The first Enter fixes the corner at (10, 0), the second accepts the smallest size as it
    // stands, which ends at (12, 2).
    press({KEY_ENTER, KEY_ENTER});
    designers::create_window_command();

    ASSERT_EQ(state.open_windows.size(), 1u);
    const store::WindowRecord &r = *state.window->record;
    EXPECT_EQ(stored(r), (Frame{10, 0, 12, 2}));
    EXPECT_EQ(+r.box_type, BOX_DBL);
    EXPECT_EQ(Wfind(24, 79), -1) << "the half-made window was closed";
}

// Two runs, one left at each stage. The checks come after both, so whatever either run left behind
// would show.
TEST_F(WindowDesigner, EscapeInTheNameDialogOrTheCornerAbandonsTheWindow)
{
    store::Current &state = store::current();
    press({KEY_ESC});
    designers::create_window_command();
    type("W3");
    press({KEY_ENTER, KEY_ESC});
    designers::create_window_command();
    EXPECT_TRUE(state.open_windows.empty());
    EXPECT_EQ(state.window, nullptr);
    EXPECT_EQ(state.window_record, nullptr);
    EXPECT_EQ(Wactive(), -1) << "no window, prompt line or dialog left open";
}

// The cursor starts at row and col; frame and box are what the record must hold once the keys are
// read.
struct CornerCase {
    const char *what;
    int row, col;
    std::vector<int> keys;
    Frame frame;
    int box;
};

// A border needs three rows and three columns from the corner on. At row 22 the window takes rows
// 22 to 24 and keeps its border; at row 23 only two rows are left, so it becomes a single cell
// with BOX_SPA. Column 78 fails in the same way, as the window would end at column 80.
TEST_F(WindowDesigner, CornerPlacementClampsAndFitsTheBorder)
{
    const CornerCase cases[] = {
        {"plain", 5, 5, {KEY_ENTER}, {5, 5, 7, 7}, BOX_SNG},
        {"third row from the bottom", 22, 10, {KEY_ENTER}, {22, 10, 24, 12}, BOX_SNG},
        {"second row from the bottom", 23, 10, {KEY_ENTER}, {23, 10, 23, 10}, BOX_SPA},
        {"End", 0, 0, {KEY_END, KEY_ENTER}, {24, 79, 24, 79}, BOX_SPA},
        {"PgDn", 3, 3, {KEY_PGDN, KEY_PGUP, KEY_ENTER}, {0, 3, 2, 5}, BOX_SNG},
        {"off the top left", 0, 0, {KEY_UPARROW, KEY_LARROW, KEY_ENTER}, {0, 0, 2, 2}, BOX_SNG},
        {"off the bottom right", 24, 79, {KEY_DNARROW, KEY_RARROW, KEY_ENTER},
         {24, 79, 24, 79}, BOX_SPA},
        {"right edge", 4, 78, {KEY_ENTER}, {4, 78, 4, 78}, BOX_SPA},
    };
    for (const CornerCase &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh record for each case, because the placement writes the frame, the handle and
        // sometimes the box type into it.
        store::WindowRecord r{};
        r.box_type = BOX_SNG;
        r.shadow_attr = -1;
        r.border_attr = r.window_attr = 0x07;
        keys.assign(c.keys.begin(), c.keys.end());
        CurSet(c.row, c.col);
        ASSERT_EQ(designers::corner_placement(r), 1);
        EXPECT_EQ(stored(r), c.frame);
        EXPECT_EQ(shown(r), c.frame);
        EXPECT_EQ(+r.box_type, c.box);
        // The cursor must be left on the window's bottom right cell.
        int row = 0, col = 0;
        CurGet(&row, &col);
        EXPECT_EQ(row, c.frame.bottom);
        EXPECT_EQ(col, c.frame.right);
        // Wclose takes no handle and closes the active window, so this one is made active first.
        Wactivate(r.handle);
        Wclose();
    }
}

TEST_F(WindowDesigner, CornerPlacementEscapeOpensNothing)
{
    store::WindowRecord r{};
    press({KEY_DNARROW, KEY_ESC});
    CurSet(5, 5);
    EXPECT_EQ(designers::corner_placement(r), 0);
    EXPECT_EQ(Wactive(), -1);
}

// The two results differ for a centred window: the record keeps its own corner, while the screen
// shows the window at the centred place.
struct SizeCase {
    const char *what;
    Frame frame;
    int box, centre;
    std::vector<int> keys;
    Frame stored_after;
    Frame shown_after;
};

// A centred window is shown at half the free space, rounded up. With 2 rows of 25, 23 are free and
// the top is row 12; with 11 columns of 80, 69 are free and the left is column 35. The stored
// corner stays put, and only the stored end follows the keys.
TEST_F(WindowDesigner, SizeSettingStaysBetweenTheSmallestCornerAndTheScreen)
{
    // More presses than any case needs, so the result shows where the limit stops them and not how
    // many there were.
    const std::vector<int> shrink(40, KEY_UPARROW);
    std::vector<int> to_top_left = shrink;
    to_top_left.insert(to_top_left.end(), 40, KEY_LARROW);
    to_top_left.push_back(KEY_ENTER);
    std::vector<int> to_bottom_right(30, KEY_DNARROW);
    to_bottom_right.insert(to_bottom_right.end(), 90, KEY_RARROW);
    to_bottom_right.push_back(KEY_ENTER);
    const SizeCase cases[] = {
        {"bordered: 3 by 3 at least", {5, 5, 9, 20}, BOX_SNG, 0, to_top_left, {5, 5, 7, 7},
         {5, 5, 7, 7}},
        {"borderless: one cell", {5, 5, 9, 20}, BOX_SPA, 0, to_top_left, {5, 5, 5, 5},
         {5, 5, 5, 5}},
        {"bordered and centred: 2 by 2", {0, 0, 4, 9}, BOX_SNG, CNT_CNT, to_top_left,
         {0, 0, 1, 1}, {12, 39, 13, 40}},
        {"the screen's corner", {5, 5, 9, 20}, BOX_SNG, 0, to_bottom_right, {5, 5, 24, 79},
         {5, 5, 24, 79}},
        // Grown by one each way while shown: the stored end grows by one.
        {"borderless and centred", {0, 0, 4, 9}, BOX_SPA, CNT_CNT,
         {KEY_DNARROW, KEY_RARROW, KEY_ENTER}, {0, 0, 5, 10}, {10, 35, 15, 45}},
        {"centred horizontally", {2, 0, 4, 9}, BOX_SNG, CNT_HOR,
         {KEY_DNARROW, KEY_RARROW, KEY_RARROW, KEY_ENTER}, {2, 0, 5, 11}, {2, 34, 5, 45}},
    };
    for (const SizeCase &c : cases) {
        SCOPED_TRACE(c.what);
        store::WindowObject &w =
            open(c.frame.top, c.frame.left, c.frame.bottom, c.frame.right, c.box, c.centre);
        keys.assign(c.keys.begin(), c.keys.end());
        ASSERT_EQ(designers::size_setting(*w.record), 1);
        EXPECT_EQ(stored(*w.record), c.stored_after);
        EXPECT_EQ(shown(*w.record), c.shown_after);
        EXPECT_EQ(w.changed, store::changed_window);
        designers::close_window();
    }
}

// The same window goes through a cancelled sizing and then a cancelled move, so anything the first
// left wrong would also upset the second.
TEST_F(WindowDesigner, EscapeInSizeOrMoveRestoresExactly)
{
    for (const int centre : {0, CNT_HOR, CNT_VER, CNT_CNT}) {
        SCOPED_TRACE(centre);
        store::WindowObject &w = open(2, 3, 6, 12, BOX_DBL, centre);
        w.record->shadow_attr = 8;
        const Frame before = shown(*w.record);
        // The net change is two rows down and one column right, so Escape has something to
        // restore.
        press({KEY_DNARROW, KEY_DNARROW, KEY_RARROW, KEY_UPARROW, KEY_DNARROW, KEY_ESC});
        EXPECT_EQ(designers::size_setting(*w.record), 0);
        EXPECT_EQ(shown(*w.record), before);
        press({KEY_END, KEY_LARROW, KEY_ESC});
        EXPECT_EQ(designers::window_move(*w.record), 0);
        EXPECT_EQ(shown(*w.record), before);
        EXPECT_EQ(stored(*w.record), (Frame{2, 3, 6, 12}));
        // A move can end the centring, as the next test shows, so Escape has to bring back this
        // value as well as the frame.
        EXPECT_EQ(+w.record->centre, centre);
        EXPECT_EQ(w.changed, 0);
        designers::close_window();
    }
}

TEST_F(WindowDesigner, MovingAWindow)
{
    // Centred both ways: shown at (10, 35); one row up ends the centring.
    store::WindowObject &both = open(0, 0, 4, 9, BOX_SNG, CNT_CNT);
    press({KEY_UPARROW, KEY_ENTER});
    EXPECT_EQ(designers::window_move(*both.record), 1);
    EXPECT_EQ(+both.record->centre, 0);
    // The stored frame is taken from where the window was shown, (10, 35), less one row. Moving
    // the old stored corner (0, 0) instead would make the window jump.
    EXPECT_EQ(stored(*both.record), (Frame{9, 35, 13, 44}));
    EXPECT_EQ(shown(*both.record), (Frame{9, 35, 13, 44}));
    EXPECT_EQ(both.changed, store::changed_window);
    designers::close_window();

    // Centred horizontally: only the row moves.
    store::WindowObject &hor = open(2, 0, 4, 9, BOX_SNG, CNT_HOR);
    // The two presses to the right have no effect, as the centring fixes the column at 35; the row
    // goes from 2 to 4.
    press({KEY_DNARROW, KEY_DNARROW, KEY_RARROW, KEY_RARROW, KEY_ENTER});
    EXPECT_EQ(designers::window_move(*hor.record), 1);
    EXPECT_EQ(+hor.record->centre, CNT_HOR);
    EXPECT_EQ(shown(*hor.record), (Frame{4, 35, 6, 44}));
    designers::close_window();

    // End and PgDn park the whole frame at the screen's edges.
    store::WindowObject &plain = open(2, 3, 6, 12);
    // The window has 5 rows and 10 columns, so its last possible corner is (24 - 4, 79 - 9) = (20,
    // 70).
    press({KEY_END, KEY_ENTER});
    EXPECT_EQ(designers::window_move(*plain.record), 1);
    EXPECT_EQ(stored(*plain.record), (Frame{20, 70, 24, 79}));
    // PgDn changes only the row, so the column stays at 0, where Home put it.
    press({KEY_HOME, KEY_PGDN, KEY_ENTER});
    EXPECT_EQ(designers::window_move(*plain.record), 1);
    EXPECT_EQ(shown(*plain.record), (Frame{20, 0, 24, 9}));
}

TEST_F(WindowDesigner, CentringPickList)
{
    store::WindowObject &w = open(2, 3, 6, 12, BOX_SNG, CNT_CNT);
    press({KEY_ESC});
    designers::window_centre_command();
    EXPECT_EQ(+w.record->centre, CNT_CNT);
    EXPECT_EQ(w.changed, 0);

    // Centring never overwrote the stored corner, so it is still there to go back to.
    press({KEY_HOME, KEY_ENTER});  // NONE: back to the stored corner
    designers::window_centre_command();
    EXPECT_EQ(+w.record->centre, 0);
    EXPECT_EQ(shown(*w.record), (Frame{2, 3, 6, 12}));
    EXPECT_EQ(w.changed, store::changed_window);

    press({KEY_DNARROW, KEY_ENTER});  // CNT_HOR
    designers::window_centre_command();
    // The list opens on the present setting. Had it opened at the top, one step down would have
    // chosen CNT_HOR again.
    press({KEY_DNARROW, KEY_ENTER});  // CNT_HOR to CNT_VER: the column is the stored one
    designers::window_centre_command();
    EXPECT_EQ(+w.record->centre, CNT_VER);
    EXPECT_EQ(shown(*w.record), (Frame{10, 3, 14, 12}));
    EXPECT_EQ(Wactive(), +w.record->handle);
}

// Sizing closes the window and opens it again, so a handle kept from before the command is no
// longer valid. The window that was active before it must be active afterwards.
TEST_F(WindowDesigner, SizeCommandReopensTheWindowAndShowsTheMenuWindowAgain)
{
    store::WindowObject &w = open(2, 3, 6, 12);
    const int menu = Wopen(0, 60, 5, 75, BOX_SNG, 0x30, 0x30);
    const int old = w.record->handle;
    press({KEY_DNARROW, KEY_ENTER});
    designers::window_size_command();
    EXPECT_NE(+w.record->handle, old);
    EXPECT_EQ(shown(*w.record), (Frame{2, 3, 7, 12}));
    EXPECT_EQ(Wactive(), menu);
}

// The quote and the blanks after it are not shown: the border line goes on right after "Main".
// Text positions count from inside the border, so row 1, column 2 in a window at (2, 3) is screen
// row 4, column 6.
TEST_F(WindowDesigner, RedisplayShowsTitleAndStrings)
{
    store::WindowObject &w = open(2, 3, 6, 30);
    std::strcpy(w.record->title, "Main\"   ");
    auto s = store::new_record<store::StringRecord>();
    s->row = 1;
    s->col = 2;
    s->attr = 0x1E;
    std::strcpy(s->text, "hello");
    w.strings.append(std::move(s));
    // Closed by hand, so the redisplay has to open the window again and draw everything itself.
    Wactivate(w.record->handle);
    Wclose();
    designers::window_redisplay(w);
    EXPECT_EQ(hl::row_text(2).substr(4, 5), "Main\xC4");
    EXPECT_EQ(hl::row_text(4).substr(6, 5), "hello");
    EXPECT_EQ(hl::cell(4, 6).attr, 0x1E);
}

TEST_F(WindowDesigner, RedisplayDrawsFieldsOrItemsOnlyForTheCurrentFormOrMenu)
{
    // Static, so that the lambdas can count without capturing anything; they are set to zero
    // because static values outlive one run of the test.
    static int fields, items;
    fields = items = 0;
    designers::designer_hooks().draw_fields = [](store::FormObject &) { ++fields; };
    designers::designer_hooks().draw_items = [](store::MenuObject &) { ++items; };
    store::Current &state = store::current();

    store::FormObject form;
    form.window = std::make_unique<store::WindowObject>();
    form.window->record = store::new_record<store::WindowRecord>();
    *form.window->record = *open(2, 3, 6, 12).record;
    state.form = &form;
    state.current_kind = 2;
    designers::window_redisplay(*form.window);
    // The current kind is still a form, but this is not the form's own window, so the count must
    // stay at 1.
    designers::window_redisplay(*state.open_windows.first()->get());
    EXPECT_EQ(fields, 1) << "a stand-alone window gets no fields";

    store::MenuObject menu;
    // The window changes owner and leaves form.window null, so state.form is cleared before the
    // next redisplay.
    menu.window = std::move(form.window);
    menu.window->record->window_attr = 0x2E;
    menu.record = store::new_record<store::MenuRecord>();
    state.form = nullptr;
    state.menu = &menu;
    state.current_kind = 1;
    designers::window_redisplay(*menu.window);
    EXPECT_EQ(items, 1);
    // Redisplaying a menu also copies the window's attribute into the menu record, which did not
    // hold it before.
    EXPECT_EQ(+menu.record->item_attr, 0x2E);
}

// The command has to return before any dialog, as no keys are queued to answer one.
TEST_F(WindowDesigner, TitleCommandIgnoresABorderlessWindow)
{
    open(2, 3, 6, 12, BOX_SPA);
    designers::window_title_command();
    EXPECT_TRUE(screens.empty()) << "no dialog was shown";
}

TEST_F(WindowDesigner, ColourDialogReopensOnlyWhenAccepted)
{
    store::WindowObject &w = open(2, 3, 6, 12);
    const int old = w.record->handle;
    press({KEY_ESC});
    designers::window_colour_command();
    EXPECT_EQ(+w.record->handle, old);
    // Nothing is typed, so it is the accepting itself, not a different colour, that reopens the
    // window.
    press(KEY_ENTER, 7);
    designers::window_colour_command();
    EXPECT_NE(+w.record->handle, old);
    EXPECT_EQ(shown(*w.record), (Frame{2, 3, 6, 12}));
}

TEST_F(WindowDesigner, ClosingAsksOnlyForAChangedWindowAndSavesOnlyOnYes)
{
    static int saves;
    saves = 0;
    // A save that the database takes clears the changed flags.
    designers::designer_hooks().save_window = [](store::WindowObject &w) {
        ++saves;
        w.changed = 0;
    };
    store::Current &state = store::current();

    store::WindowObject &plain = open(2, 3, 6, 12);
    // Copied now, because closing destroys the record; the old handle must then be unknown to
    // Wactivate.
    const int handle = plain.record->handle;
    designers::close_window();
    EXPECT_TRUE(screens.empty()) << "nothing was asked";
    EXPECT_TRUE(state.open_windows.empty());
    EXPECT_EQ(state.window, nullptr);
    EXPECT_EQ(state.current_kind, -1);
    EXPECT_EQ(state.selection_kind, -1);
    EXPECT_EQ(Wactivate(handle), -1);

    // Each answer closes the window, Escape too, but only Enter, which takes the offered Yes,
    // saves it. The braces turn 'n' into an int, so that the list has a single element type.
    for (const int answer : {int{'n'}, KEY_ESC, KEY_ENTER}) {
        open(2, 3, 6, 12).changed = store::changed_strings;
        press({answer});
        designers::close_window();
        EXPECT_TRUE(state.open_windows.empty());
    }
    EXPECT_EQ(saves, 1);
    EXPECT_NE(screens.back().find("This window has been changed, would you like to save the "
                                  "changes?"),
              std::string::npos);
}

TEST_F(WindowDesigner, ClosingRemovesTheCurrentWindowOnly)
{
    store::Current &state = store::current();
    store::WindowObject &first = open(2, 3, 6, 12);
    open(10, 3, 14, 12);
    // Opening the second window made it the current one. Pointing back at the first shows that
    // closing goes by state.window and not by the last one opened; the reference is dead after the
    // close.
    state.window = &first;
    designers::close_window();
    ASSERT_EQ(state.open_windows.size(), 1u);
    EXPECT_EQ(stored(*state.open_windows.first()->get()->record), (Frame{10, 3, 14, 12}));
}

}  // namespace
}  // namespace designers_test

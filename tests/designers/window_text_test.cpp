// The window strings driven by keys: where F6 types, how long a string may
// be, retyping, un/centring, moving and deleting, and the limits of the
// piece move.
#include "fixture.h"

namespace designers_test {
namespace {

using WindowText = Designer;

// Appends straight to the window's list, so neither w.changed nor next_string moves, and a test
// that later finds w.changed set knows the command under test did it. The row and col count from
// the interior: in a bordered window at (5, 5), row 1, col 2 shows at screen row 7, col 8. The
// text is copied unchecked, so it must fit the record's buffer.
store::StringRecord &add_string(store::WindowObject &w, int row, int col, const char *text,
                                int centred = 0)
{
    auto s = store::new_record<store::StringRecord>();
    s->key.type = store::type_string;
    s->row = static_cast<int16_t>(row);
    s->col = static_cast<int16_t>(col);
    s->centred = static_cast<int16_t>(centred);
    s->attr = 0x1E;
    std::strcpy(s->text, text);
    // Taken before the move empties s; the list then owns the record, so the returned reference
    // lasts only as long as the string stays in it.
    store::StringRecord *raw = s.get();
    w.strings.append(std::move(s));
    designers::redraw_strings(w.strings);
    return *raw;
}

// Kind 3 marks a string as selected, and index is its position in the window's list. The commands
// act on this selection, so tests set it before calling one.
void select(int index)
{
    store::current().selection_kind = 3;
    store::current().selection_index = index;
}

TEST_F(WindowText, StringCommandDoesNothingOnTheBorderOrOutside)
{
    store::WindowObject &w = open(5, 5, 10, 20);
    // Top border, bottom border, left border, right border, and a point outside the frame.
    for (const auto &[row, col] : {std::pair{5, 8}, {10, 8}, {7, 5}, {7, 20}, {0, 0}}) {
        CurSet(row, col);
        designers::string_command();
    }
    EXPECT_TRUE(screens.empty()) << "no key was read";
    EXPECT_TRUE(w.strings.empty());
    EXPECT_EQ(w.changed, 0);
}

TEST_F(WindowText, EnterAtOnceMakesAnEmptyStringThatIsStoredAndCounted)
{
    store::WindowObject &w = open(5, 5, 10, 20);
    // A start other than 0 shows that the new string takes the old value, 7, and that the counter
    // then moves on to 8.
    w.record->next_string = 7;
    // A second window on top lets the test see that the command makes the previously active window
    // active again.
    const int menu = Wopen(0, 60, 3, 75, BOX_SNG, 0x30, 0x30);
    press({KEY_ENTER});
    // The bordered interior starts at (6, 6), so the cursor at (7, 9) must be stored as row 1, col
    // 3.
    CurSet(7, 9);
    designers::string_command();
    ASSERT_EQ(w.strings.size(), 1u);
    const store::StringRecord &s = **w.strings.first();
    EXPECT_EQ(+s.key.type, store::type_string);
    EXPECT_EQ(std::string(s.key.owner), std::string(w.record->key.owner));
    EXPECT_EQ(+s.key.sequence, 7u);
    EXPECT_EQ(+w.record->next_string, 8u);
    EXPECT_EQ(+s.row, 1);
    EXPECT_EQ(+s.col, 3);
    EXPECT_EQ(+s.attr, +w.record->window_attr);
    EXPECT_STREQ(s.text, "");
    EXPECT_EQ(w.changed, store::changed_strings);
    EXPECT_EQ(store::current().selection_kind, 3);
    EXPECT_EQ(Wactive(), menu);

    press({KEY_ESC});
    CurSet(8, 9);
    // The first call left the new string selected, and a selected string would be retyped.
    // Clearing the kind makes this call begin another string, whose number must not be used up
    // when Escape drops it.
    store::current().selection_kind = 0;
    designers::string_command();
    EXPECT_EQ(w.strings.size(), 1u) << "Escape makes nothing";
    EXPECT_EQ(+w.record->next_string, 8u);
}

TEST_F(WindowText, AStringHoldsTheRoomToTheInteriorsRightEdge)
{
    struct Case {
        int box, right, col;  // interior 10 wide either way
        std::size_t room;
    };
    // Bordered, columns 6 to 15 are usable; borderless, 5 to 14. The room is 10 less the starting
    // column, so a string at column 9 has space for one character.
    for (const Case c : {Case{BOX_SNG, 16, 0, 10}, {BOX_SNG, 16, 9, 1}, {BOX_SPA, 14, 0, 10},
                         {BOX_SPA, 14, 9, 1}}) {
        SCOPED_TRACE(c.box * 100 + c.col);
        store::WindowObject &w = open(5, 5, 10, c.right, c.box);
        EXPECT_EQ(designers::string_room(*w.record, c.col), static_cast<int>(c.room));
        // Longer than the room in each case, so the surplus must be dropped.
        type(std::string(15, 'x'));
        press({KEY_ENTER});
        const int frame = c.box == BOX_SPA ? 0 : 1;
        CurSet(5 + frame + 2, 5 + frame + c.col);
        designers::string_command();
        ASSERT_EQ(w.strings.size(), 1u);
        EXPECT_EQ(std::string((*w.strings.first())->text), std::string(c.room, 'x'));
        designers::close_window();
        // Keys a case did not consume would otherwise be read by the next one.
        keys.clear();
    }
}

TEST_F(WindowText, RetypingOffersTheOldTextAsTypedInput)
{
    store::WindowObject &w = open(5, 5, 10, 30);
    store::StringRecord &s = add_string(w, 1, 2, "HELLO");
    select(0);
    // Two Backspaces take the old text back from its end.
    press({KEY_BACKSP, KEY_BACKSP});
    type("P");
    press({KEY_ENTER});
    CurSet(7, 8);
    designers::string_command();
    EXPECT_STREQ(s.text, "HELP");
    EXPECT_EQ(w.changed, store::changed_strings);
    ASSERT_FALSE(screens.empty());
    // A screen dump has 81 characters per row, 80 columns and a line end, so row 7, col 8 lies at
    // 7 * 81 + 8. The front entry is the screen at the first key read, before either Backspace
    // acts.
    EXPECT_EQ(screens.front().substr(7 * 81 + 8, 5), "HELLO") << "shown as typed";
    // The blank after HELP shows that the O of the longer old text was wiped.
    EXPECT_EQ(hl::row_text(7).substr(8, 5), "HELP ");

    // Cleared so that the 0 below proves the abandoned edit did not mark the strings as changed.
    w.changed = 0;
    press({KEY_BACKSP, KEY_ESC});
    designers::string_command();
    EXPECT_STREQ(s.text, "HELP");
    EXPECT_EQ(w.changed, 0);
    EXPECT_EQ(w.strings.size(), 1u);
}

// Retyping and moving a centred string start where it is shown, with or
// without a border and whatever the parity of the window's width.
TEST_F(WindowText, RetypingAndMovingACentredStringStartWhereItIsShown)
{
    struct Case {
        int right, box;
    };
    // The interiors are 24, 25, 26 and 27 columns wide. HELLO leaves an odd remainder in the even
    // ones, where a differing rounding between drawing and editing would shift the text by a
    // column.
    for (const Case c : {Case{30, BOX_SNG}, {31, BOX_SNG}, {30, BOX_SPA}, {31, BOX_SPA}}) {
        SCOPED_TRACE(std::to_string(c.right) + (c.box == BOX_SPA ? " borderless" : " bordered"));
        store::WindowObject &w = open(5, 5, 10, c.right, c.box);
        // The stored column is 0, so a command that started there instead of at the centred place
        // would show the text at the left edge.
        store::StringRecord &s = add_string(w, 1, 0, "HELLO", 1);
        const int row = 5 + (c.box == BOX_SPA ? 0 : 1) + 1;
        const std::string shown = hl::row_text(row);
        ASSERT_NE(shown.find("HELLO"), std::string::npos);
        select(0);

        // Empties the list so that front() is this command's first screen and not an earlier one.
        screens.clear();
        press({KEY_ENTER});
        CurSet(row, 8);
        designers::string_command();
        ASSERT_FALSE(screens.empty());
        EXPECT_EQ(screens.front().substr(static_cast<std::size_t>(row) * 81, 80), shown)
            << "the old text comes back where it stands";
        EXPECT_STREQ(s.text, "HELLO");
        EXPECT_EQ(hl::row_text(row), shown);

        screens.clear();
        press({KEY_ENTER});
        designers::move_string_command();
        ASSERT_FALSE(screens.empty());
        EXPECT_EQ(screens.front().substr(static_cast<std::size_t>(row) * 81, 80), shown)
            << "the piece starts where the string stands";
        EXPECT_EQ(hl::row_text(row), shown);
        designers::close_window();
        keys.clear();
    }
}

TEST_F(WindowText, UncenterTwiceGivesTheStringBack)
{
    store::WindowObject &w = open(5, 5, 10, 30);
    store::StringRecord &s = add_string(w, 1, 2, "ABC");
    const std::string before = hl::dump();
    select(0);
    designers::uncenter_string_command();
    EXPECT_EQ(+s.centred, 1);
    EXPECT_NE(hl::dump(), before);
    designers::uncenter_string_command();
    EXPECT_EQ(+s.centred, 0);
    // Centring must leave the stored column alone, since that is what the second call returns to.
    EXPECT_EQ(+s.col, 2);
    EXPECT_EQ(hl::dump(), before);
    EXPECT_EQ(w.changed, store::changed_strings);
}

TEST_F(WindowText, MovingACentredStringChangesOnlyItsRow)
{
    store::WindowObject &w = open(5, 5, 10, 30);
    store::StringRecord &s = add_string(w, 1, 0, "ABC", 1);
    // Looked up on the screen, so the test does not depend on how centring rounds.
    const std::size_t col = hl::row_text(7).find("ABC");
    ASSERT_NE(col, std::string::npos);
    select(0);
    // Only the Down arrow may count: the two Right arrows must not shift the string or end its
    // centring.
    press({KEY_DNARROW, KEY_RARROW, KEY_RARROW, KEY_ENTER});
    designers::move_string_command();
    EXPECT_EQ(+s.row, 2);
    EXPECT_EQ(+s.centred, 1);
    EXPECT_EQ(hl::row_text(8).find("ABC"), col);
    EXPECT_EQ(hl::row_text(7).find("ABC"), std::string::npos);
    EXPECT_EQ(w.changed, store::changed_strings);
}

TEST_F(WindowText, MovingAStringAndEscape)
{
    store::WindowObject &w = open(5, 5, 10, 30);
    store::StringRecord &s = add_string(w, 1, 2, "ABC");
    select(0);
    press({KEY_DNARROW, KEY_RARROW, KEY_ENTER});
    designers::move_string_command();
    EXPECT_EQ(+s.row, 2);
    EXPECT_EQ(+s.col, 3);
    EXPECT_EQ(hl::row_text(8).substr(9, 3), "ABC");
    w.changed = 0;
    // Home takes the piece to the interior's corner first, so Escape has a real move to undo.
    press({KEY_HOME, KEY_ESC});
    designers::move_string_command();
    EXPECT_EQ(+s.row, 2);
    EXPECT_EQ(+s.col, 3);
    EXPECT_EQ(w.changed, 0);
    EXPECT_EQ(hl::row_text(8).substr(9, 3), "ABC");
}

TEST_F(WindowText, EscapeInTheColourDialogChangesAndRedrawsNothing)
{
    store::WindowObject &w = open(5, 5, 10, 30);
    store::StringRecord &s = add_string(w, 1, 2, "ABC");
    select(0);
    const int menu = Wopen(0, 60, 3, 75, BOX_SNG, 0x30, 0x30);
    press({KEY_ESC});
    designers::string_colour_command();
    EXPECT_EQ(+s.attr, 0x1E);
    EXPECT_EQ(w.changed, 0);
    // The pointer to the edited string must not outlive the dialog.
    EXPECT_EQ(store::current().string, nullptr);
    EXPECT_EQ(Wactive(), menu);
    EXPECT_FALSE(screens.empty()) << "the dialog was shown";
}

TEST_F(WindowText, DeleteRemovesTheSelectedString)
{
    store::WindowObject &w = open(5, 5, 10, 30);
    add_string(w, 1, 2, "ONE");
    add_string(w, 2, 2, "TWO");
    select(0);
    designers::delete_string_command();
    ASSERT_EQ(w.strings.size(), 1u);
    EXPECT_STREQ((*w.strings.first())->text, "TWO");
    EXPECT_EQ(hl::row_text(7).find("ONE"), std::string::npos);
    EXPECT_EQ(hl::row_text(8).substr(8, 3), "TWO");
    // Index 0 would now mean TWO, which moved up in the list, so the selection has to be dropped.
    EXPECT_EQ(store::current().selection_index, -1);
    EXPECT_EQ(w.changed, store::changed_strings);
}

TEST_F(WindowText, PieceMoveKeepsThePieceInsideTheInterior)
{
    struct Case {
        int box;
        int key;
        int row, col;
    };
    // Frame (5, 5)-(10, 20); a bordered interior is (6, 6)-(9, 19).
    for (const Case c : {Case{BOX_SNG, KEY_HOME, 6, 6}, {BOX_SNG, KEY_END, 9, 17},
                         {BOX_SPA, KEY_HOME, 5, 5}, {BOX_SPA, KEY_END, 10, 18}}) {
        SCOPED_TRACE(c.box * 1000 + c.key);
        const int frame = c.box == BOX_SPA ? 0 : 1;
        // Both are passed in as the start and overwritten with the result, so each case sets them
        // afresh.
        int row = 7, col = 8;
        press({c.key, KEY_ENTER});
        // The limits are the frame's bottom and right but the interior's top and left; the box
        // type tells whether a border has to be taken off the former. With End, the three letters
        // finish on the last usable column: 19 - 2 = 17 with a border, 20 - 2 = 18 without.
        EXPECT_EQ(designers::piece_move(row, col, "ABC", 10, 20, 5 + frame, 5 + frame, c.box), 1);
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(col, c.col);
    }
    int row = 7, col = 8;
    press({KEY_HOME, KEY_ESC});
    EXPECT_EQ(designers::piece_move(row, col, "ABC", 10, 20, 6, 6, BOX_SNG), 0);
    EXPECT_EQ(row, 7);
    EXPECT_EQ(col, 8);
    // The test opens no window itself, so one still active would come from piece_move.
    EXPECT_EQ(Wactive(), -1) << "piece and prompt line closed";
}

}  // namespace
}  // namespace designers_test

// designers/window_text.cpp - the string commands and the piece move.  A
// string's row and column are relative to its window's interior; the kit
// places centred strings itself (WprtCen), and centred_column() says where
// that is, for retyping, moving and the hit test.
#include "designers/window_text.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "designers/placing.h"
#include "designers/window_designer.h"
#include "kvkit.h"
#include "runtime/form_runner.h"
#include "shell/ui/table_rows.h"
#include "store/current.h"

namespace designers {

namespace {

// The view points into the record itself and stops at the field's size, so text that fills the
// field with no null stays in bounds. Since a null after it is not certain, callers copy it to a
// std::string before handing it to the kit, and must not use it once the record is freed.
std::string_view text_of(const store::StringRecord &s)
{
    return {s.text, ::strnlen(s.text, sizeof s.text)};
}

// Draws into whichever window is active, so callers activate the string's window first. For a
// centred string the stored column plays no part.
void print_string(const store::StringRecord &s, int attr, const char *text)
{
    if (s.centred)
        WprtCen(s.row, attr, text);
    else
        Wprts(s.row, s.col, attr, text);
}

// Spaces over the string's place, in the window attribute.
void blank_string(const store::WindowRecord &r, const store::StringRecord &s)
{
    // The same number of blanks covers a centred string too, because they are centred just as the
    // text was. Callers must blank before they change the row, column, text or centred flag, or
    // the wrong cells are cleared.
    const std::string blanks(text_of(s).size(), ' ');
    print_string(s, r.window_attr, blanks.c_str());
}

// The current window and its selected string, or nullptrs.
struct Selection {
    // The pointers and index are set together or not at all, so callers test only the string. Both
    // pointers are borrowed, and the string's dies when it is removed from the window's list.
    store::WindowObject *window = nullptr;
    store::StringRecord *string = nullptr;
    std::size_t index = 0;
};

Selection selected_string()
{
    store::Current &state = store::current();
    Selection s;
    // Kind 3 marks a string selection, and a negative index means that nothing is selected.
    if (!state.window || !state.window->record || state.selection_kind != 3 ||
        state.selection_index < 0)
        return s;
    const auto index = static_cast<std::size_t>(state.selection_index);
    auto *element = state.window->strings.at(index);
    if (!element || !*element)
        return s;
    s.window = state.window;
    s.string = element->get();
    s.index = index;
    return s;
}

int interior_width(const store::WindowRecord &r)
{
    // A border takes one column on each side: corners 10 and 20 leave 9 columns with a border and
    // 11 without.
    return has_border(r) ? r.right - r.left - 1 : r.right - r.left + 1;
}

// Types a new string at interior position (row, col) of the active window.
void new_string(store::WindowObject &w, int row, int col)
{
    auto s = store::new_record<store::StringRecord>();
    if (!s)
        return;
    // Limited both by the columns left in the window and by the field, less one byte for the
    // closing null.
    const int room = std::min(string_room(*w.record, col), static_cast<int>(sizeof s->text) - 1);
    if (room <= 0 || LinRead(s->text, room) == -1)
        return;
    store::WindowRecord &r = *w.record;
    s->key.type = store::type_string;
    std::memcpy(s->key.owner, r.key.owner, sizeof s->key.owner);
    // The number is used up only after the append succeeds, so a cancelled or failed string leaves
    // the counter as it was.
    s->key.sequence = r.next_string;
    s->row = static_cast<int16_t>(row);
    s->col = static_cast<int16_t>(col);
    s->attr = r.window_attr;
    if (!w.strings.append(std::move(s)))
        return;
    ++r.next_string;
    w.changed |= store::changed_strings;
    store::Current &state = store::current();
    state.selection_kind = 3;
    state.selection_index = static_cast<int>(w.strings.size()) - 1;
}

// Offers the string's text again as typed input; Enter keeps what the user
// made of it.  A string with no room left at its column (the window was
// made smaller) is left alone: it can still be moved or deleted.
void retype_string(store::WindowObject &w, store::StringRecord &s)
{
    const store::WindowRecord &r = *w.record;
    const std::string_view old = text_of(s);
    const int col = s.centred ? centred_column(r, static_cast<int>(old.size())) : s.col;
    const int room = std::min(string_room(r, col), static_cast<int>(sizeof s.text) - 1);
    if (room <= 0)
        return;
    // The old text can be longer than the room when the window has shrunk: 12 characters with room
    // for 8 need 13 bytes, where the room alone would give 9 and the copy would overrun.
    std::vector<char> buffer(std::max<std::size_t>(old.size(), static_cast<std::size_t>(room)) + 1,
                             '\0');
    std::copy(old.begin(), old.end(), buffer.begin());
    Wgoto(s.row, col);
    KeyPutStr(std::string(old).c_str());
    if (LinRead(buffer.data(), room) == -1)
        return;
    // Clearing the whole field first leaves no tail of a longer old text, and copying at most size
    // minus one bytes keeps the last byte null.
    std::memset(s.text, 0, sizeof s.text);
    std::memcpy(s.text, buffer.data(), ::strnlen(buffer.data(), sizeof s.text - 1));
    w.changed |= store::changed_strings;
}

}  // namespace

int string_room(const store::WindowRecord &r, int col) { return interior_width(r) - col; }

int centred_column(const store::WindowRecord &r, int length)
{
    // With 9 columns and a text of 4 this gives 4 - 2 = 2; a text wider than the window starts at
    // column 0.
    return std::max(0, interior_width(r) / 2 - length / 2);
}

void print_strings(const store::RecordList<store::StringRecord> &strings)
{
    for (const auto &s : strings)
        print_string(*s, s->attr, std::string(text_of(*s)).c_str());
}

void redraw_strings(const store::RecordList<store::StringRecord> &strings)
{
    // Clears the active window's whole interior, including a form's fields or a menu's items, so
    // callers follow this with draw_owner_parts.
    Wclear();
    print_strings(strings);
}

void string_command()
{
    store::Current &state = store::current();
    store::WindowObject *w = state.window;
    if (!w || !w->record)
        return;
    const int remembered = Wactive();
    store::WindowRecord &r = *w->record;
    Corners c;
    int row = 0, col = 0;
    CurGet(&row, &col);
    const int frame = has_border(r) ? 1 : 0;
    if (Wactivate(r.handle) != 0 || !displayed_corners(r, c) || row < c.top + frame ||
        row > c.bottom - frame || col < c.left + frame || col > c.right - frame) {
        if (remembered != -1)
            Wactivate(remembered);
        return;
    }
    // Screen position to interior position: with a bordered window at corner (5, 10), a cursor at
    // (7, 15) becomes (1, 4).
    const int in_row = row - c.top - frame, in_col = col - c.left - frame;
    CurPush();
    CurShow();
    CurShape(CUR_LINE);
    Wgoto(in_row, in_col);
    // A selected string is retyped at its own place; the cursor's position matters only for a new
    // one.
    if (const Selection s = selected_string(); s.string && s.window == w)
        retype_string(*w, *s.string);
    else
        new_string(*w, in_row, in_col);
    CurPop();
    // Done after a cancelled entry too, so the window again shows what the records hold.
    redraw_strings(w->strings);
    draw_owner_parts(*w);
    if (remembered != -1)
        Wactivate(remembered);
}

void string_colour_command()
{
    const Selection s = selected_string();
    if (!s.string)
        return;
    store::Current &state = store::current();
    // The colour form reaches the string through this pointer, which is cleared again whichever
    // way the form ends.
    state.string = s.string;
    state.window_record = s.window->record.get();
    const int result = runtime::run_form(shell::form_string_colour);
    state.string = nullptr;
    if (result == -1)
        return;
    const int remembered = Wactive();
    if (Wactivate(s.window->record->handle) == 0)
        print_string(*s.string, s.string->attr, std::string(text_of(*s.string)).c_str());
    if (remembered != -1)
        Wactivate(remembered);
}

void move_string_command()
{
    const Selection sel = selected_string();
    if (!sel.string)
        return;
    store::WindowRecord &r = *sel.window->record;
    store::StringRecord &s = *sel.string;
    const int remembered = Wactive();
    Corners c;
    if (Wactivate(r.handle) != 0 || !displayed_corners(r, c))
        return;
    blank_string(r, s);
    const int frame = has_border(r) ? 1 : 0;
    const int origin_row = c.top + frame, origin_col = c.left + frame;
    const int length = static_cast<int>(text_of(s).size());
    const int start_col = s.centred ? centred_column(r, length) : s.col;
    int row = origin_row + s.row, col = origin_col + start_col;
    // piece_move works in screen coordinates, hence the origin added before and subtracted after.
    // When cancelled it leaves row and col alone, and the string is printed again where it was.
    if (piece_move(row, col, text_of(s), c.bottom, c.right, origin_row, origin_col, r.box_type)) {
        sel.window->changed |= store::changed_strings;
        s.row = static_cast<int16_t>(row - origin_row);
        s.col = static_cast<int16_t>(col - origin_col);
    }
    // The piece was shown in a window of its own, so the designed window must be made active again
    // before printing.
    Wactivate(r.handle);
    print_string(s, s.attr, std::string(text_of(s)).c_str());
    if (remembered != -1)
        Wactivate(remembered);
}

void uncenter_string_command()
{
    const Selection sel = selected_string();
    if (!sel.string)
        return;
    store::WindowRecord &r = *sel.window->record;
    store::StringRecord &s = *sel.string;
    const int remembered = Wactive();
    if (Wactivate(r.handle) != 0)
        return;
    blank_string(r, s);
    sel.window->changed |= store::changed_strings;
    // The stored column is left untouched, so switching centring off puts the string back at that
    // column.
    s.centred = s.centred ? 0 : 1;
    print_string(s, s.attr, std::string(text_of(s)).c_str());
    if (remembered != -1)
        Wactivate(remembered);
}

void delete_string_command()
{
    const Selection sel = selected_string();
    if (!sel.string)
        return;
    store::Current &state = store::current();
    store::WindowObject &w = *sel.window;
    const int remembered = Wactive();
    if (Wactivate(w.record->handle) != 0)
        return;
    blank_string(*w.record, *sel.string);
    w.changed |= store::changed_strings;
    w.strings.remove(sel.index);
    // The selection pointed at the string just freed.
    state.selection_kind = state.current_kind;
    state.selection_index = -1;
    // Blanking may have cut into strings or fields that overlapped the deleted one; the full
    // redraw restores them.
    redraw_strings(w.strings);
    draw_owner_parts(w);
    if (remembered != -1)
        Wactivate(remembered);
}

// Here top and left are the first interior cell, while bottom and right are the window's outer
// corners, so the frame is taken off only those two. Returns 1 with the new position in row and
// col, or 0 with both unchanged.
int piece_move(int &row, int &col, std::string_view piece, int bottom, int right, int top, int left,
               int box)
{
    // The high bit of the box type is ignored when testing for a border.
    const int frame = (box & 0x7F) == box_none ? 0 : 1;
    const int last_row = bottom - frame, last_col = right - frame;
    // An empty piece still shows as one cell, so the user sees what moves.
    const int width = std::max(1, static_cast<int>(piece.size()));
    int r = row, c = col;
    int result = 0;
    {
        PromptLine prompt("Move piece to desired position.", 1);
        // If this window can't be opened the move still works, only without the piece being shown.
        const int handle = Wopen(r, c, r, c + width - 1, box_none, 0x70, 0x70);
        if (handle != -1)
            Wprts(0, 0, 0x70, std::string(piece).c_str());
        while ((result = cursor_step(r, c)) == 0) {
            // The inner max keeps the upper bound from falling below top, which std::clamp
            // requires. Columns are limited by the piece's right end: last column 30 and width 5
            // allow a start no further than 26.
            r = std::clamp(r, top, std::max(top, last_row));
            // A piece wider than the interior keeps its first column in it.
            c = std::max(std::min(c, last_col - width + 1), left);
            if (handle != -1 && Wactivate(handle) == 0)
                Wmove(r, c);
        }
        if (handle != -1 && Wactivate(handle) == 0)
            Wclose();
    }
    if (result < 0)
        return 0;
    row = r;
    col = c;
    return 1;
}

}  // namespace designers

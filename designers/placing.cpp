// designers/placing.cpp - the cursor step routine, the prompt line and the
// three placing modes (corner placement, size setting, window move).  Each
// mode owns the keyboard until Enter or Escape and leaves the record and
// the window on the screen in agreement: Escape always puts the window back
// where its record says it is.
#include "designers/placing.h"

#include <algorithm>
#include <string>

#include "krvnkeys.def"
#include "kvkit.h"
#include "store/current.h"

namespace designers {

namespace {

void mark_window_changed(const store::WindowRecord &r)
{
    store::WindowObject *object = store::current().window;
    if (object && object->record.get() == &r)
        object->changed |= store::changed_window;
}

// The displayed top-left corner of a stored window: where the kit puts it
// for its centring.
void centred_corner(const store::WindowRecord &r, int &top, int &left)
{
    const int h = r.bottom - r.top, w = r.right - r.left;
    top = r.top;
    left = r.left;
    if (r.centre & CNT_VER)
        top = VidRows() / 2 - h / 2;
    if (r.centre & CNT_HOR)
        left = VidCols() / 2 - w / 2 - (has_border(r) ? 1 : 0);
}

// Puts the active window back at its stored corner and centring.
void restore_position(const store::WindowRecord &r)
{
    Wmove(r.top, r.left);
    if (r.centre != 0)
        Wcenter(r.centre);
}

// A mouse event read by the step routine.  The left button carries the
// pair: pressed or dragged the pair follows it, let go it is accepted (an
// Enter typed ahead); the right button cancels.  During a main-loop drag the pair keeps the offset
// it had from the press when the mode began, so the corner or piece moves
// with the point the user took hold of.
int follow_mouse(int &row, int &col)
{
    MSEVENT ev;
    if (MsLast(&ev) != 0)
        return 0;
    if (ev.button == MS_RIGHT)
        return ev.action == MS_PRESS ? -1 : 0;
    if (ev.button != MS_LEFT)
        return 0;
    store::Current::Drag &drag = store::current().drag;
    if (drag.active && !drag.anchored) {
        drag.row_offset = drag.press_row - row;
        drag.col_offset = drag.press_col - col;
        drag.anchored = true;
    }
    row = ev.row - (drag.active ? drag.row_offset : 0);
    col = ev.col - (drag.active ? drag.col_offset : 0);
    // Let go: the caller clamps and shows the last place first, as after
    // any step, then reads the Enter that accepts it.
    if (ev.action == MS_RELEASE)
        KeyPut(KEY_ENTER);
    return 0;
}

}  // namespace

int cursor_step(int &row, int &col)
{
    CurSet(row, col);
    const int events = MsEvents(1);
    const int key = KeyGet();
    MsEvents(events);
    switch (key) {
    case KEY_UPARROW: --row; break;
    case KEY_DNARROW: ++row; break;
    case KEY_LARROW: --col; break;
    case KEY_RARROW: ++col; break;
    case KEY_HOME: row = 0; col = 0; break;
    case KEY_END: row = VidRows() - 1; col = VidCols() - 1; break;
    case KEY_PGUP: row = 0; break;
    case KEY_PGDN: row = VidRows() - 1; break;
    case KEY_ENTER: return 1;
    case KEY_ESC: return -1;
    case MS_EVENT: return follow_mouse(row, col);
    default: break;
    }
    return 0;
}

PromptLine::PromptLine(const char *text, int col, int row)
{
    const int line = row < 0 ? VidRows() - 1 : row;
    handle_ = Wopen(line, 0, line, VidCols() - 1, box_none, 0x5F, 0x5F);
    if (handle_ != -1)
        Wprts(0, col, 0x5F, text);
}

PromptLine::~PromptLine()
{
    if (handle_ != -1 && Wactivate(handle_) == 0)
        Wclose();
}

void note_on_bottom_line(std::string_view text)
{
    // About two seconds: long enough to read a few words.
    constexpr int note_ticks = 36;
    const int last = VidRows() - 1;
    const int remembered = Wactive();
    const int handle = Wopen(last, 0, last, VidCols() - 1, box_none, 0x5F, 0x5F);
    if (handle == -1)
        return;
    Wprts(0, 1, 0x5F, std::string(text).c_str());
    CurPush();
    CurHide();
    KeyWait(note_ticks);
    CurPop();
    if (Wactivate(handle) == 0)
        Wclose();
    if (remembered != -1)
        Wactivate(remembered);
}

bool displayed_corners(const store::WindowRecord &r, Corners &c)
{
    return Wcorners(r.handle, &c.top, &c.left, &c.bottom, &c.right) == 0;
}

int corner_placement(store::WindowRecord &r)
{
    const int rows = VidRows(), cols = VidCols();
    int row = 0, col = 0;
    CurGet(&row, &col);
    int result = 0;
    {
        PromptLine prompt("Move cursor to desired top left window corner.");
        while ((result = cursor_step(row, col)) == 0) {
            row = std::clamp(row, 0, rows - 1);
            col = std::clamp(col, 0, cols - 1);
        }
    }
    if (result < 0)
        return 0;

    // A bordered window needs three rows and three columns; a corner too
    // near the bottom or right edge gets a one-cell window without border.
    if (has_border(r) && (row >= rows - 2 || col >= cols - 2))
        r.box_type = box_none;
    const int extent = has_border(r) ? 2 : 0;
    r.top = static_cast<int16_t>(row);
    r.left = static_cast<int16_t>(col);
    r.bottom = static_cast<int16_t>(row + extent);
    r.right = static_cast<int16_t>(col + extent);
    r.handle = static_cast<int16_t>(
        Wopen(r.top, r.left, r.bottom, r.right, r.box_type, r.border_attr, r.window_attr));
    if (r.handle != -1 && r.shadow_attr != -1)
        Wshadow(r.shadow_attr);
    CurSet(r.bottom, r.right);
    return 1;
}

int size_setting(store::WindowRecord &r)
{
    const int rows = VidRows(), cols = VidCols();
    int result = 0;
    Corners shown;
    {
        PromptLine prompt("Move cursor to set desired window size.");
        if (Wactivate(r.handle) != 0)
            return 0;
        if (r.shadow_attr != -1)
            Wunshadow();
        if (!displayed_corners(r, shown))
            return 0;
        const int extent = !has_border(r) ? 0 : r.centre != 0 ? 1 : 2;
        const int min_row = shown.top + extent, min_col = shown.left + extent;
        int row = shown.bottom, col = shown.right;
        while ((result = cursor_step(row, col)) == 0) {
            row = std::max(std::clamp(row, 0, rows - 1), min_row);
            col = std::max(std::clamp(col, 0, cols - 1), min_col);
            Wresize(row, col);
        }
        Whide();
    }
    Wunhide(r.handle);
    if (r.shadow_attr != -1)
        Wshadow(r.shadow_attr);

    Corners now;
    displayed_corners(r, now);
    if (result < 0) {
        // Back to the stored size first, at the displayed corner where it
        // fitted before, then to the stored place.
        Wresize(shown.top + (r.bottom - r.top), shown.left + (r.right - r.left));
        restore_position(r);
        return 0;
    }
    mark_window_changed(r);
    // The stored start keeps its meaning; the end moves by as much as the
    // displayed corner did.  For a window not centred both are the same.
    r.bottom = static_cast<int16_t>(r.top + (now.bottom - now.top));
    r.right = static_cast<int16_t>(r.left + (now.right - now.left));
    if (r.centre != 0)
        Wcenter(r.centre);
    return 1;
}

int window_move(store::WindowRecord &r)
{
    const int rows = VidRows(), cols = VidCols();
    const int h = r.bottom - r.top, w = r.right - r.left;
    int row = 0, col = 0;
    centred_corner(r, row, col);
    int result = 0;
    {
        PromptLine prompt("Move cursor to set desired window position.");
        if (Wactivate(r.handle) != 0)
            return 0;
        if (r.shadow_attr != -1)
            Wunshadow();
        while ((result = cursor_step(row, col)) == 0) {
            row = std::clamp(row, 0, std::max(0, rows - 1 - h));
            col = std::clamp(col, 0, std::max(0, cols - 1 - w));
            Wmove(row, col);
        }
    }
    Wactivate(r.handle);
    if (r.shadow_attr != -1)
        Wshadow(r.shadow_attr);
    if (result < 0) {
        restore_position(r);
        return 0;
    }
    mark_window_changed(r);
    r.top = static_cast<int16_t>(row);
    r.left = static_cast<int16_t>(col);
    r.bottom = static_cast<int16_t>(row + h);
    r.right = static_cast<int16_t>(col + w);
    if (r.centre == CNT_CNT)
        r.centre = 0;
    if (r.centre != 0)
        Wcenter(r.centre);
    return 1;
}

}  // namespace designers

// designers/dragging.cpp - what a drag on the design screen takes hold of,
// and the keyboard command that then follows the mouse.
#include "designers/dragging.h"

#include "designers/form_designer.h"
#include "designers/menu_designer.h"
#include "designers/placing.h"
#include "designers/window_designer.h"
#include "designers/window_text.h"
#include "kvkit.h"
#include "store/current.h"

namespace designers {

namespace {

// The selection kinds of the hit test that are pieces of a window.
constexpr int selected_text = 3, selected_field = 4, selected_item = 5;

// The command for a cell of the window's frame: its bottom-right corner
// sizes it; its title row (the top row, bordered or not) and its other
// border cells move it; the interior holds nothing to drag.
void (*frame_command(const store::WindowRecord &r, int row, int col))()
{
    Corners c;
    if (!displayed_corners(r, c))
        return nullptr;
    if (row == c.bottom && col == c.right)
        return window_size_command;
    if (row == c.top || (has_border(r) && (row == c.bottom || col == c.left || col == c.right)))
        return window_move_command;
    return nullptr;
}

}  // namespace

bool drag_from(int row, int col)
{
    store::Current &state = store::current();
    store::WindowObject *w = state.window;
    if (state.current_kind == -1 || !w || !w->record || Wfind(row, col) != w->record->handle)
        return false;
    void (*command)() = nullptr;
    switch (state.selection_kind) {
    case selected_text: command = move_string_command; break;
    case selected_field: command = move_field_command; break;
    case selected_item: command = move_item_command; break;
    default: command = frame_command(*w->record, row, col); break;
    }
    if (!command)
        return false;
    // Taken hold of, the window comes to the front, where under the
    // keyboard only its menu's window would be above it.
    Wactivate(w->record->handle);
    state.drag = {.active = true, .press_row = row, .press_col = col};
    command();
    state.drag = {};
    return true;
}

}  // namespace designers

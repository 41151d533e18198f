// designers/dragging.h - dragging with the mouse on the design screen: a
// window by its title row or border moves it, by its bottom-right corner
// sizes it, and a text, field or item moves within its window.
//
// A drag runs the keyboard's command for it (the window menu's Move and
// Size, the string, field and item menus' Move) with the mouse standing in
// for the cursor keys: the placing mode's cursor follows the mouse, keeping
// the offset from where the user took hold, and letting go is Enter.  So
// the rules, the clamping at the screen's edges and the prompt lines are
// the keyboard's, and each drag is one step for undo.
#pragma once

namespace designers {

// After the main loop's hit test at the pressed cell (row, col) and the
// first move with the button held: runs the drag of what lies there and
// answers true, or answers false when nothing there can be dragged.
bool drag_from(int row, int col);

}  // namespace designers

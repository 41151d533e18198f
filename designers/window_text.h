// designers/window_text.h - the fixed texts ("strings") of a window: typing
// a new one at the cursor, retyping, colour, move, un/center and delete of
// the selected one, the redrawing of a window's strings, and the piece
// move that carries a one-line piece of text around inside a window (also
// used for fields and menu items).
#pragma once

#include <string_view>

#include "store/records.h"

namespace designers {

// F6: a new string at the cursor, or the selected string retyped.
void string_command();
// The string menu's items; each works on the selected string of the
// current window and does nothing without one.
void string_colour_command();
void move_string_command();
void uncenter_string_command();
void delete_string_command();

// Prints every string of a window's list into the active window.
void print_strings(const store::RecordList<store::StringRecord> &strings);
// Clears the active window's interior and prints the strings again.
void redraw_strings(const store::RecordList<store::StringRecord> &strings);

// Room for a string at interior column col of the window: W - col, with W
// the interior width by the stored corners.
int string_room(const store::WindowRecord &r, int col);

// The interior column of a centred string of `length` characters: where
// WprtCen prints it, so where the hit test finds it and where retyping and
// moving it start.
int centred_column(const store::WindowRecord &r, int length);

// Carries `piece` (one line of text) from screen position (row, col) inside
// the window whose frame ends at (bottom, right) and whose interior starts
// at (top, left); box is the frame's box type.  1 accepted with (row, col)
// the new position, 0 cancelled with them unchanged.
int piece_move(int &row, int &col, std::string_view piece, int bottom, int right, int top, int left,
               int box);

}  // namespace designers

// designers/placing.h - the placing modes every designer shares: the cursor
// step routine, the prompt line on the bottom screen row, and the corner
// placement, size setting and move of a window record's window.  They work
// in screen coordinates of the outer frame; the window menu commands and
// the form and menu designers call them.
#pragma once

#include <string_view>

#include "store/records.h"

namespace designers {

inline constexpr int box_none = 5;  // BOX_SPA: a window without border

// Puts the hardware cursor at (row, col), reads one key and steps the pair;
// the caller clamps it.  0 moved (or any other key), 1 Enter, -1 Escape.
// The mouse steps it too: the left button, pressed or dragged, puts the
// pair where it is (less the grab offset of a main-loop drag, see
// Current::drag) and its release accepts; the right button cancels.
int cursor_step(int &row, int &col);

// A borderless one-row window across the bottom screen row (or the row
// given), white on magenta, showing a placing mode's instruction; closed
// when it goes.
class PromptLine {
public:
    explicit PromptLine(const char *text, int col = 0, int row = -1);
    ~PromptLine();
    PromptLine(const PromptLine &) = delete;
    PromptLine &operator=(const PromptLine &) = delete;

private:
    int handle_ = -1;
};

// Shows a line of text on the bottom screen row for a moment: until a key
// is waiting, or about two seconds.  The key stays to be read.
void note_on_bottom_line(std::string_view text);

// From the hardware cursor, lets the user point at the top-left corner and
// opens the window there (3 by 3, or one cell without border); the handle
// goes into the record.  1 placed, 0 cancelled (nothing opened).
int corner_placement(store::WindowRecord &r);

// Lets the user drag the bottom-right corner of the open window.  Enter
// stores the new end corner and marks the current window object changed
// when the record is its own;
// Escape puts the window back exactly as stored.  1 sized, 0 cancelled.
int size_setting(store::WindowRecord &r);

// Lets the user carry the open window to a new top-left corner.  Enter
// stores it (a window centred both ways is centred no more); Escape puts it
// back.  Enter marks the current window object as size setting does.
// 1 moved, 0 cancelled.
int window_move(store::WindowRecord &r);

// The displayed corners of the record's window; false when it is not open.
struct Corners {
    int top = 0, left = 0, bottom = 0, right = 0;
};
bool displayed_corners(const store::WindowRecord &r, Corners &c);

// True when the record's window has a border.
inline bool has_border(const store::WindowRecord &r) { return (r.box_type & 0x7F) != box_none; }

}  // namespace designers

// dialogs/dialog_texts.h - which win_string[] rows each dialog window draws:
// the label texts of the dialogs belong with their FORM and FIELD rows here
// in dialogs/, while the WINDOW rows that name them are the shell's
// (shell/window_table.cpp reads this table for first_string/string_count).
// Indexed by WINDOW row; a count of 0 draws nothing.
#pragma once

namespace dialogs {

struct TextRange {
    int first;  // first WIN_STRING row
    int count;  // consecutive rows; 0 = none
};

inline constexpr int dialog_window_rows = 20;

inline constexpr TextRange dialog_texts[dialog_window_rows] = {};

}  // namespace dialogs

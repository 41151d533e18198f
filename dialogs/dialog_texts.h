// dialogs/dialog_texts.h - which win_string[] rows each dialog window draws:
// the label texts of the dialogs belong with their FORM and FIELD rows here
// in dialogs/, while the WINDOW rows that name them are the shell's
// (shell/window_table.cpp reads this table for first_string/string_count).
// Indexed by WINDOW row; a count of 0 draws nothing.
//
// Each window's labels are one block of win_string[], in window order, and
// every block is followed by one row without text, so the blocks can be
// checked at compile time (dialogs/dialog_tables.cpp).
#pragma once

#include <array>

namespace dialogs {

struct TextRange {
    int first;  // first WIN_STRING row
    int count;  // consecutive rows; 0 = none
};

inline constexpr int dialog_window_rows = 20;

// Labels per WINDOW row: the dialogs' windows 0-16 and 18; the field order
// list (17) and row 19 have none.
inline constexpr int dialog_text_counts[dialog_window_rows] = {
    7, 4, 1, 5, 3, 3, 1, 2, 7, 15, 18, 14, 11, 12, 19, 16, 1, 0, 1, 0};

constexpr std::array<TextRange, dialog_window_rows> make_dialog_texts()
{
    std::array<TextRange, dialog_window_rows> ranges{};
    int first = 0;
    for (int w = 0; w < dialog_window_rows; ++w) {
        ranges[static_cast<std::size_t>(w)] = {first, dialog_text_counts[w]};
        first += dialog_text_counts[w] + 1;  // the block and its gap row
    }
    return ranges;
}

inline constexpr std::array<TextRange, dialog_window_rows> dialog_texts = make_dialog_texts();

// Rows of win_string[]: every block with its gap row.
inline constexpr int win_string_rows =
    dialog_texts[dialog_window_rows - 1].first + dialog_text_counts[dialog_window_rows - 1] + 1;

}  // namespace dialogs

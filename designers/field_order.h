// designers/field_order.h - the order in which a form's fields are visited:
// the natural order (by row, then column), the custom order editor that
// lets the user lift field names out of a list and drop them elsewhere,
// and the scroll list it is built on: a WINDOW row of the designer's table
// showing a column of texts with a highlighted bar.
//
// The custom order lives in the field records' order numbers and in bit 0
// of the form record's flags; the form save stores both.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "store/records.h"

namespace designers {

// A column of texts in a window with a bar on one of them.  The entry on
// interior line i is entries[current - bar_row + i].
struct ScrollList {
    int bar_row = 0;             // line of the bar, 0 = first interior line
    int visible = 0;             // interior lines: bottom - top - 1 of the row
    int top = 0, left = 0;       // the WINDOW row's corners
    int bottom = 0, right = 0;
    int normal_attr = 0;         // the WINDOW row's text_attr
    int bar_attr = 0;            // given by the creator
    int32_t count = 0;           // entries
    int handle = -1;             // kit handle of the list's window
    int32_t current = 0;         // entry under the bar
    std::vector<const char *> entries;  // the creator's texts (not owned)
};

// The text that fills the last line when an entry is taken out.
inline constexpr const char *scroll_filler = "                                ";

// Opens WINDOW row `window_row` and shows the null-terminated `texts` in
// it; the list's window is left active, on top.  nullptr when memory is
// short or the window does not open.  The other operations that draw
// activate the list's window and give the activity back afterwards.
std::unique_ptr<ScrollList> scroll_create(int window_row, int bar_attr, const char *const *texts);
void scroll_line_down(ScrollList &list);
void scroll_line_up(ScrollList &list);
void scroll_page_down(ScrollList &list);
void scroll_page_up(ScrollList &list);
void scroll_top_of_page(ScrollList &list);
void scroll_bottom_of_page(ScrollList &list);
void scroll_first(ScrollList &list);
void scroll_last(ScrollList &list);
// Takes the entry under the bar out (the later ones close up, the filler
// takes the last place) and answers it.
const char *scroll_take_out(ScrollList &list);
// Puts `entry` in at the bar; the entries from there down move one place
// on and the last one drops off.
void scroll_put_in(ScrollList &list, const char *entry);
void scroll_redraw(ScrollList &list);
// Closes the list's window and frees the list.
void scroll_destroy(std::unique_ptr<ScrollList> list);

// Sorts a form's fields by the order in force: by order number when bit 0
// of the form flags is set, else by row and column.
void sort_fields(store::FormObject &form);

// Form menu "field Order": "Natural" and "Custom", on the current form.
void natural_order_command();
void custom_order_command();

}  // namespace designers

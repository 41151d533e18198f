// shell/window_table.cpp - the WINDOW rows of the designer's dialogs and of
// the field order list.  Every dialog window has a double frame in yellow
// on blue, a title centred on its top border in white on blue and the
// standard shadow; the texts each dialog window draws are the dialogs' own
// (dialogs/dialog_texts.h).
#include "dialogs/dialog_texts.h"
#include "dialogs/property_dialogs.h"
#include "shell/menu_tables.h"

namespace shell {

using runtime::WINDOW;

namespace {

struct Rect {
    int top, left, bottom, right;
};

constexpr WINDOW dialog_window(int row, int centre, Rect r, const char *title,
                               KVFN open_fn = nullptr)
{
    const dialogs::TextRange texts = dialogs::dialog_texts[row];
    return {.handle = 0, .centre = centre, .top = r.top, .left = r.left,
            .bottom = r.bottom, .right = r.right, .border_type = BOX_DBL,
            .border_attr = 0x1E, .text_attr = 0x1E, .first_key = 0, .key_count = 0,
            .saved_keys = nullptr, .first_string = texts.first,
            .string_count = texts.count, .title_border = 0, .title_offset = -1,
            .title_attr = 0x1F, .title = title, .shadow_attr = 8, .open_fn = open_fn};
}

}  // namespace

static_assert(dialogs::dialog_window_rows == window_rows);

WINDOW window[window_rows] = {
    dialog_window(0, runtime::CNT_NONE, {7, 27, 15, 61}, " Window Color "),
    dialog_window(1, runtime::CNT_NONE, {8, 28, 18, 55}, " Window Border "),
    dialog_window(2, runtime::CNT_NONE, {9, 30, 13, 75}, " Window Open Function "),
    dialog_window(3, runtime::CNT_NONE, {9, 9, 16, 72}, " Window Title "),
    dialog_window(4, runtime::CNT_NONE, {11, 25, 17, 70}, " Function Keys "),
    dialog_window(5, runtime::CNT_NONE, {7, 25, 11, 66}, " Window String Color "),
    dialog_window(6, CNT_CNT, {1, 1, 5, 55}, " Object Name "),
    dialog_window(7, CNT_CNT, {1, 0, 7, 79}, " Source Code Output "),
    dialog_window(8, CNT_CNT, {2, 0, 12, 76}, " Project Definition "),
    dialog_window(9, runtime::CNT_NONE, {5, 15, 21, 69}, " Form Information "),
    dialog_window(10, runtime::CNT_NONE, {5, 0, 21, 79}, " Field Information "),
    dialog_window(11, runtime::CNT_NONE, {3, 7, 17, 74}, " Menu Information "),
    dialog_window(12, runtime::CNT_NONE, {4, 5, 20, 72}, " Menu Item Information "),
    // The default window definition: its title depends on which defaults
    // it edits and is built by its open function.
    dialog_window(13, CNT_CNT, {5, 17, 18, 62}, nullptr, dialogs::default_window_title),
    dialog_window(14, CNT_CNT, {4, 0, 19, 69}, " Default Form Definition "),
    dialog_window(15, CNT_CNT, {3, 0, 18, 63}, " Default Menu Definition "),
    dialog_window(16, CNT_CNT, {1, 1, 5, 59}, " New Object Name "),
    // The field order list; its editor sets `bottom` before each use.
    {.handle = 0, .centre = CNT_VER, .top = 0, .left = 10, .bottom = 10, .right = 40,
     .border_type = BOX_DBL, .border_attr = 0x30, .text_attr = 0x30, .first_key = 0,
     .key_count = 0, .saved_keys = nullptr, .first_string = 0, .string_count = 0,
     .title_border = 0, .title_offset = -1, .title_attr = 0x30, .title = " Set Field Order ",
     .shadow_attr = 8, .open_fn = nullptr},
    dialog_window(18, CNT_CNT, {12, 0, 16, 73}, " Header File "),
    /* 19 */ {},
};

}  // namespace shell

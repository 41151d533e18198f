// runtime/window_opener.cpp - the window opener.  The order of the steps is
// fixed: texts before the shadow, the shadow before the keys, and the open
// function last, when the window is complete.
#include "runtime/window_opener.h"

#include <cstring>

namespace runtime {

// Turns one WINDOW row into a window on screen and keeps the run-time results, handle and
// saved_keys, in the row itself. The title, text and shadow calls take no handle: they act on the
// active window, which WpopUp has just made this one. Rows come from tables(), so register_tables
// must run first.
int open_window(int index)
{
    WINDOW &w = tables().window[index];
    w.handle = WpopUp(w.centre, w.top, w.left, w.bottom, w.right, w.border_type,
                      w.border_attr, w.text_attr);
    // Leaving here keeps the later calls from drawing into whichever window was active before.
    if (w.handle == -1)
        return -1;
    if (w.title) {
        const int length = static_cast<int>(std::strlen(w.title));
        // With left 10, right 49 and a 10-character title, this gives 40 / 2 - 10 / 2 = 15.
        const int offset = w.title_offset != -1
                               ? w.title_offset
                               : (w.right - w.left + 1) / 2 - length / 2;
        Wlabel(w.title_border == 0 ? BRD_TOP : BRD_BOT, offset, w.title_attr, w.title);
    }
    if (w.string_count != 0)
        draw_window_texts(w);
    if (w.shadow_attr != -1)
        Wshadow(w.shadow_attr);
    // A row without keys leaves the current bindings in force and saved_keys untouched.
    if (w.key_count != 0)
        w.saved_keys = bind_window_keys(w.first_key, w.key_count);
    if (w.open_fn)
        w.open_fn();
    return w.handle;
}

void draw_window_texts(const WINDOW &row)
{
    for (int i = row.first_string; i < row.first_string + row.string_count; ++i) {
        const WIN_STRING &s = tables().win_string[i];
        if (!s.text)
            continue;
        if (s.centred)
            WprtCen(s.row, s.attr, s.text);
        else
            Wprts(s.row, s.col, s.attr, s.text);
    }
}

KBND *bind_window_keys(int first, int count)
{
    // The exchange comes first so that KbndSet adds to the new list and leaves the previous one
    // intact for the caller.
    KBND *previous = KbndExchange(nullptr);
    for (int i = first; i < first + count; ++i) {
        const FUNC_KEY &k = tables().func_key[i];
        KbndSet(k.key, k.fn, k.pass_key);
    }
    return previous;
}

void standard_shadow() { Wshadow(8); }

}  // namespace runtime

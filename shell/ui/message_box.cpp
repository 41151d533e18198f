// shell/ui/message_box.cpp - the message box.
#include "shell/ui/message_box.h"

#include <algorithm>
#include <cstring>

#include "kvkit.h"
#include "runtime/window_opener.h"

namespace shell {

void message_box(const char *const *lines)
{
    int count = 0;
    int longest = 0;
    for (; lines[count]; ++count)
        longest = std::max(longest, static_cast<int>(std::strlen(lines[count])));
    const int width = std::max(longest + 3, 17);

    if (WpopUp(CNT_CNT, 0, 0, count + 1, width, BOX_DBL, 0x4E, 0x4E) == -1)
        return;
    runtime::standard_shadow();
    Wlabel(BRD_BOT, width / 2 - 7, 0x4F, " Press any key ");
    for (int i = 0; i < count; ++i)
        Wprts(i, 1, 0x4E, lines[i]);
    // A key typed before the box was shown must not close it unread.
    KeyFlush();
    KeyGet();
    Wclose();
}

}  // namespace shell

// shell/ui/yes_no_box.cpp - the yes/no box.
#include "shell/ui/yes_no_box.h"

#include <cctype>
#include <cstring>

#include "kvkit.h"
#include "krvnkeys.def"

namespace shell {

// Draws the question with its default answer, loops on keys until one settles the result, then
// undoes its cursor and Esc settings before closing the box.
int ask(int row, int col, int border_type, int attr, int shadow_attr, int no_escape,
        const char *answers, int default_answer, const char *question)
{
    // "Exit now?" fills columns 1 to 9, so its answer goes to column 11, after one blank.
    const int length = static_cast<int>(std::strlen(question));
    const int answer_col = length + 2;
    if (Wopen(row, col, row + 4, col + length + 5, border_type, attr, attr) == -1)
        return -1;
    if (shadow_attr != -1)
        Wshadow(shadow_attr);
    Wprts(1, 1, attr, question);
    Wprtc(1, answer_col, attr, default_answer);

    KeyFlush();
    if (no_escape)
        KeyEsc(0);
    CurPush();
    CurShape(CUR_LINE);
    Wgoto(1, answer_col);

    int answer = 0;
    for (;;) {
        const int key = KeyGet();
        const int ch = std::toupper(key & 0xFF);
        // strchr also finds the terminating NUL, so a key whose low byte is 0 must be kept out;
        // letters in `answers` must be upper case, since 'y' is looked up as 'Y'.
        if (ch > ' ' && std::strchr(answers, ch)) {
            answer = ch;
            break;
        }
        if (key == KEY_ENTER) {
            answer = std::toupper(default_answer);
            break;
        }
        if (key == KEY_ESC && !no_escape)
            break;
    }
    if (answer)
        Wprtc(1, answer_col, attr, answer);

    CurPop();
    if (no_escape)
        KeyEsc(1);
    Wclose();
    return answer ? answer : -1;
}

}  // namespace shell

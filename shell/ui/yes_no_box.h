// shell/ui/yes_no_box.h - the box that asks the user a question with a
// one-character answer ("Exit now?", "Delete or Append the current file?").
#pragma once

namespace shell {

// A box at (row, col) asking `question`; answers the accepted character in
// upper case (Enter gives default_answer), or -1 for Esc.  shadow_attr -1:
// no shadow; no_escape nonzero: Esc is ignored while the box waits.
int ask(int row, int col, int border_type, int attr, int shadow_attr, int no_escape,
        const char *answers, int default_answer, const char *question);

}  // namespace shell

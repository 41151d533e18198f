// shell/ui/message_box.h - the one way the designer tells the user something
// that needs no answer: a red box in the middle of the screen with a few
// lines and " Press any key " on its bottom border.
#pragma once

namespace shell {

// lines: NULL-terminated array of texts.  Returns once the user pressed a
// key (typed after the box appeared) and the box is closed; the key is not
// passed on.
void message_box(const char *const *lines);

}  // namespace shell

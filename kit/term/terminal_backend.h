// terminal_backend.h - the ncursesw backend, for KitInit and the benchmark.
//
// open_terminal() takes the streams and the terminal type explicitly:
// KitInit passes the program's own, a benchmark or a test a file whose
// bytes it counts.
//
// How the terminal behaves:
//  - Opening fails (KitInit then prints why and exits 1) when TERM has no
//    terminfo entry or names a terminal that cannot place the cursor.  A
//    terminal smaller than 80 x 25 shows a one-line notice: at start-up
//    KitInit waits there for a resize (Esc gives up), later keys and clicks
//    are dropped until a resize makes room; then the screen is drawn again.
//  - Keys: raw mode, so Ctrl-C (0x2E03), Ctrl-S and Ctrl-Q are keys; Ctrl-Z
//    stops the program as a shell job and redraws on return.  Alt-letter is
//    ESC + letter within 25 ms.  Enter is 0x1C0D, Ctrl-J 0x1C0A.
//  - Mouse: on a terminal whose terminfo knows one (kmous), button-event
//    tracking with SGR reports is on while the program runs (off while it
//    is suspended); presses, drags and releases arrive with their cells.
//  - Output: cells in code page 437 go out as Unicode in a UTF-8 locale,
//    else as ASCII and the terminal's line-drawing set.  Bright foregrounds
//    use colours 8-15 on terminals with 16 colours or more, else bold.
//    With NO_COLOR set to anything non-empty every frame is shown in the
//    mono mapping (normal, bold, underline, reverse), as in mono mode.
//  - The cursor: the line shape is the terminal's normal cursor, the block
//    its "very visible" one, always shown the normal way first.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "backend.h"

namespace kit::term {

class TerminalBackend : public Backend {
 public:
  // Sends the whole last frame again, as after a resize or a resume.
  virtual void redraw() = 0;
  // Waits until the terminal has 80 x 25 cells, showing the too-small
  // notice meanwhile; answers false with the reason when the user gives up
  // with Esc or Ctrl-C.  A terminal whose input is gone ends the program.
  virtual bool wait_for_room(std::string &error) = 0;
};

// Opens the terminal on the given streams; term_type nullptr means $TERM.
// On failure answers nullptr and says why in `error` (one line, no prefix).
std::unique_ptr<TerminalBackend> open_terminal(std::FILE *out, std::FILE *in,
                                               const char *term_type, std::string &error);

// The checks KitInit makes before opening stdin/stdout: both must be
// terminals.  Answers an empty string or the reason.
std::string check_standard_streams();

}  // namespace kit::term

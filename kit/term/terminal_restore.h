// terminal_restore.h - puts the terminal back on every way out.
//
// While the terminal backend runs, every signal whose default action ends
// the program (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGALRM,
// the fatal ones, the real-time ones and the rest) first restores the
// terminal with async-signal-safe calls only: the reset sequences computed
// when the backend started, written with write(), and the saved terminal
// modes set back with tcsetattr().  Then the signal takes its default
// action, so the exit status still tells which signal it was.  A signal the
// program ignores when the backend starts stays ignored.
#pragma once

#include <termios.h>

#include <string_view>

namespace kit::term {

// Installs the handlers (once) and arms them with what restores the
// terminal: `reset` is written to out_fd, `modes` set on in_fd.
void arm_restore(int out_fd, int in_fd, const termios *modes, std::string_view reset);
// The backend has restored the terminal itself: the handlers only re-raise.
void disarm_restore();

}  // namespace kit::term

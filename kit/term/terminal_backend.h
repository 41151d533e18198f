// terminal_backend.h - the ncursesw backend, for KitInit and the benchmark.
//
// make_terminal_backend() (backend.h) opens the program's own terminal;
// open_terminal() takes the streams and the terminal type explicitly, so
// that a benchmark can send the output to a file and count its bytes.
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
};

// Opens the terminal on the given streams; term_type nullptr means $TERM.
// On failure answers nullptr and says why in `error` (one line, no prefix).
std::unique_ptr<TerminalBackend> open_terminal(std::FILE *out, std::FILE *in,
                                               const char *term_type, std::string &error);

// The checks KitInit makes before opening stdin/stdout: both must be
// terminals.  Answers an empty string or the reason.
std::string check_standard_streams();

}  // namespace kit::term

// kit_bytes.cpp - how many bytes the terminal gets for a screen change.
//
// The kit runs on the real ncursesw backend, with the terminal's output
// going to a temporary file; the file's growth is what a terminal would
// have received.  Each change is set against a full repaint of the same
// screen, which is what a backend without the last-frame comparison sends.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/kit_state.h"
#include "kvkit.h"
#include "term/terminal_backend.h"

namespace {

constexpr const char *term_type = "xterm-256color";

long long file_size(std::FILE *f) {
  std::fflush(f);
  struct stat st {};
  return fstat(fileno(f), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

// Runs `change` and answers the bytes written meanwhile.
template <typename Change>
long long bytes_of(std::FILE *out, Change change) {
  const long long before = file_size(out);
  change();
  kit::present();
  return file_size(out) - before;
}

void report(const char *what, long long bytes, long long full) {
  std::printf("  %-40s %7lld bytes  %6.1f%% of a full repaint\n", what, bytes,
              full > 0 ? 100.0 * static_cast<double>(bytes) / static_cast<double>(full) : 0.0);
}

}  // namespace

int main() {
  // A terminal of exactly 80 x 25 in a UTF-8 locale, whatever runs this.
  setenv("LINES", "25", 1);
  setenv("COLUMNS", "80", 1);
  setenv("LC_ALL", "C.UTF-8", 1);
  std::FILE *out = std::tmpfile();
  std::FILE *in = std::fopen("/dev/null", "r");
  if (!out || !in) {
    std::perror("bench-kit");
    return 1;
  }
  std::string error;
  auto backend = kit::term::open_terminal(out, in, term_type, error);
  if (!backend) {
    std::fprintf(stderr, "bench-kit: %s\n", error.c_str());
    return 1;
  }
  kit::term::TerminalBackend *terminal = backend.get();
  if (kit::start(std::move(backend), 25) != 0) {
    std::fprintf(stderr, "bench-kit: the kit did not start\n");
    return 1;
  }

  const long long first = bytes_of(out, [] { VidFill(0xB1, 0x17); });
  const long long full = bytes_of(out, [&] { terminal->redraw(); });
  const long long move = bytes_of(out, [] { CurSet(12, 40); });
  const long long open = bytes_of(out, [] {
    Wopen(7, 20, 16, 59, BOX_SNG, 0x1E, 0x1E);  // 10 rows x 40 columns
  });
  const long long close = bytes_of(out, [] { Wclose(); });

  std::printf("bench-kit: bytes sent to the terminal (%s, 80 x 25, screen filled with 0xB1)\n",
              term_type);
  report("first paint of the filled screen", first, full);
  report("full repaint", full, full);
  report("one cursor move", move, full);
  report("open a 10 x 40 window", open, full);
  report("close it again", close, full);
  report("open and close, together", open + close, full);
  KitEnd();
  return 0;
}

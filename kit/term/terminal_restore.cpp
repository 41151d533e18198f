// terminal_restore.cpp - the signal handlers that restore the terminal.
//
// Everything a handler touches is in RestoreState, filled before the
// handlers are armed and never allocated, so a handler may run at any
// moment.  This is the one piece of process-wide state of the backend.
#include "term/terminal_restore.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace kit::term {
namespace {

struct RestoreState {
  volatile sig_atomic_t armed = 0;  // the terminal is in the program's mode
  int out_fd = -1;                  // where the reset sequences go
  int in_fd = -1;                   // the terminal whose modes were saved
  bool have_modes = false;          // `modes` holds the saved modes
  termios modes{};                  // the modes before the program took over
  char reset[512] = {};             // sequences that undo the program's mode
  std::size_t reset_length = 0;
  bool handlers_installed = false;  // installed once, armed per backend
};
RestoreState state;

constexpr int restore_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE,
                                   SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void on_fatal_signal(int sig) {
  if (state.armed) {
    state.armed = 0;
    std::size_t done = 0;
    while (done < state.reset_length) {
      const ssize_t n = write(state.out_fd, state.reset + done, state.reset_length - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    if (state.have_modes) tcsetattr(state.in_fd, TCSANOW, &state.modes);
  }
  // Default action on return: the signal is blocked while this runs and is
  // delivered again as soon as the handler ends.
  signal(sig, SIG_DFL);
  raise(sig);
}

void install_handlers() {
  if (state.handlers_installed) return;
  state.handlers_installed = true;
  struct sigaction action {};
  action.sa_handler = on_fatal_signal;
  sigemptyset(&action.sa_mask);
  for (int sig : restore_signals) sigaddset(&action.sa_mask, sig);
  for (int sig : restore_signals) {
    struct sigaction old {};
    sigaction(sig, nullptr, &old);
    // A signal the program chose to ignore (nohup) stays ignored.
    if (old.sa_handler == SIG_IGN) continue;
    sigaction(sig, &action, nullptr);
  }
}

}  // namespace

void arm_restore(int out_fd, int in_fd, const termios *modes, std::string_view reset) {
  state.armed = 0;
  state.out_fd = out_fd;
  state.in_fd = in_fd;
  state.have_modes = modes != nullptr;
  if (modes) state.modes = *modes;
  state.reset_length = std::min(reset.size(), sizeof state.reset);
  std::memcpy(state.reset, reset.data(), state.reset_length);
  install_handlers();
  state.armed = 1;
}

void disarm_restore() { state.armed = 0; }

}  // namespace kit::term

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

// Every signal whose default action ends the program (terminate or core
// dump); the real-time signals, which also end it by default, are added
// from SIGRTMIN to SIGRTMAX.
constexpr int restore_signals[] = {
    SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT, SIGBUS,  SIGFPE,
    SIGUSR1, SIGSEGV, SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ,
    SIGVTALRM, SIGPROF, SIGPOLL, SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

template <class Visit>
void for_each_restore_signal(Visit visit) {
  for (int sig : restore_signals) visit(sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) visit(sig);
}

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
  for_each_restore_signal([&](int sig) { sigaddset(&action.sa_mask, sig); });
  for_each_restore_signal([&](int sig) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) != 0) return;
    // A signal the program chose to ignore (nohup) stays ignored.  curses's
    // own handlers for SIGINT and SIGTERM are replaced: they would end the
    // program with another status.
    if ((old.sa_flags & SA_SIGINFO) == 0 && old.sa_handler == SIG_IGN) return;
    sigaction(sig, &action, nullptr);
  });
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

// kit_init.cpp - KitInit: the kit on the program's own terminal.
//
// KitEnd, KitSuspend and KitResume are the core's (they reach the backend
// through the Backend interface); starting is here because only this part
// knows the terminal.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/kit_state.h"
#include "kvkit.h"
#include "term/terminal_backend.h"

namespace {

[[noreturn]] void give_up(const std::string &why) {
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, why.c_str());
  std::exit(1);
}

}  // namespace

extern "C" int KitInit(void) {
  if (kit::running()) return 0;
  std::string error = kit::term::check_standard_streams();
  if (!error.empty()) give_up(error);
  auto backend = kit::term::open_terminal(stdout, stdin, nullptr, error);
  if (!backend) give_up(error);
  if (!backend->wait_for_room(error)) {
    backend.reset();  // the terminal back in normal mode before the message
    give_up(error);
  }
  if (kit::start(std::move(backend), 25) != 0) give_up("the kit could not start on this terminal");
  kit::present(true);
  return 0;
}

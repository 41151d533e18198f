// shell/startup.h - the designer's start-up, from the record database to
// the main loop.
#pragma once

#include <string>

namespace shell {

// The directory of the program: KORVANE_HOME when set, else the directory
// of the running executable, else argument 0 up to its last '/'.
std::string program_directory(const char *argv0);

// Registers the designer's seven UI tables with the table runtime.
void register_designer_tables();

// Runs start-up in order and enters the main loop; never returns.
[[noreturn]] void run_designer(const char *argv0);

}  // namespace shell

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

// Connects the object commands of the store to the designers and the main
// loop, and the designers to the store's save: the store and the designers
// are built below the shell and reach each other only through these hooks.
void connect_commands();

// Runs start-up in order and enters the main loop; never returns.
[[noreturn]] void run_designer(const char *argv0);

}  // namespace shell

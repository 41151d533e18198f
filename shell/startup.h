// shell/startup.h - the designer's start-up, from the record database to
// the main loop.
#pragma once

#include <string>

namespace shell {

// The directory of the running executable, else argument 0 up to its
// last '/'.
std::string executable_directory(const char *argv0);

// The directory of the program, where PROJECTS.LST lives: KORVANE_HOME
// when set, else the executable's directory.
std::string program_directory(const char *argv0);

// The help file: the first readable KORVANE.HLP in KORVANE_HOME (when set),
// then beside the executable; when there is none, the first of those paths
// (F1 then says that the help file cannot be read).
std::string help_file_path(const char *argv0);

// Registers the designer's seven UI tables with the table runtime.
void register_designer_tables();

// Connects the object commands of the store to the designers and the main
// loop, and the designers to the store's save: the store and the designers
// are built below the shell and reach each other only through these hooks.
void connect_commands();

// Runs start-up in order and enters the main loop; never returns.
[[noreturn]] void run_designer(const char *argv0);

}  // namespace shell

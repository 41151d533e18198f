// shell/startup.h - the designer's start-up, from the record database to
// the main loop.
#pragma once

namespace shell {

// Registers the designer's seven UI tables with the table runtime.
void register_designer_tables();

// Connects the object commands of the store to the designers and the main
// loop, and the designers to the store's save: the store and the designers
// are built below the shell and reach each other only through these hooks.
void connect_commands();

// Runs start-up in order and enters the main loop; never returns.  The
// directory of the project list is made first, if it is missing: when it
// cannot be, the program says why on stderr and ends with code 1 before
// the terminal is touched.
[[noreturn]] void run_designer(const char *argv0);

}  // namespace shell

// cli/cli.h - KORVANE without the screen: the subcommands of the korvane
// program (list, header, source, export, import, check), which never start
// the kit and work with no terminal at all.
//
// Each command has its own --help.  Exit codes: 0 success, 1 failure (one
// "korvane: ..." line per problem on stderr), 2 an unknown command or
// option or a missing argument (usage on stderr).  Output files appear
// whole or not at all (cli/output_file.h).  PROJECT is a name from the
// project list, a path to a project's database, or a design file (.kvd).
#pragma once

#include <string>
#include <string_view>

namespace cli {

// True when the program's first argument names a subcommand rather than an
// option: the designer's own options all start with '-'.
bool is_command(std::string_view argument);

// Runs the subcommand argv[1] with its arguments.  program_directory holds
// PROJECTS.LST.  Answers the exit code.
int run(int argc, char** argv, const std::string& program_directory);

// One line per subcommand, for the program's --help.
std::string command_summary();

// Flushes standard output: 0, or 1 after the "korvane: standard output:
// cannot write" message when what was written did not all get out.
int flush_standard_output();

}  // namespace cli

// shell/main.cpp - the designer program: --help and --version, and the
// subcommands of cli/, all answered without touching the terminal; with no
// argument the designer starts.
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/cli.h"
#include "shell/startup.h"

namespace {

constexpr const char *usage =
    "usage: korvane [--help | --version]\n"
    "       korvane COMMAND [ARGUMENTS] (korvane COMMAND --help tells more)\n"
    "KORVANE, a full-screen designer of text-mode windows, forms and menus.\n"
    "Run without arguments to start the designer.  PROJECTS.LST lives in the\n"
    "directory of the executable, or in KORVANE_HOME when that is set; the\n"
    "help file KORVANE.HLP is looked for in KORVANE_HOME, then beside the\n"
    "executable.\n"
    "Commands, which never start the screen:\n";

void print_usage(std::FILE *to)
{
    std::fputs(usage, to);
    std::fputs(cli::command_summary().c_str(), to);
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc >= 2 && cli::is_command(argv[1]))
        return cli::run(argc, argv, shell::program_directory(argv[0]));
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        print_usage(stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::puts("korvane version 1.00a");
        return 0;
    }
    if (argc != 1) {
        print_usage(stderr);
        return 2;
    }
    shell::run_designer(argv[0]);
}

// shell/main.cpp - the designer program: --help and --version, and the
// subcommands of cli/, all answered without touching the terminal; with no
// argument the designer starts.
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/cli.h"
#include "shell/directories.h"
#include "shell/startup.h"

namespace {

constexpr const char *usage =
    "usage: korvane [--help | --version]\n"
    "       korvane COMMAND [ARGUMENTS] (korvane COMMAND --help tells more)\n"
    "KORVANE, a full-screen designer of text-mode windows, forms and menus.\n"
    "Run without arguments to start the designer.\n";

// Where this designer keeps its project list and finds its help file.
void print_directories(std::FILE *out, const char *argv0)
{
    const std::string executable_dir = shell::executable_directory(argv0);
    const shell::DataDirectory data = shell::data_directory(executable_dir);
    // With no source the path is empty, and the other branch would print "/PROJECTS.LST" as if the
    // list lay in the root.
    if (data.source == shell::DataSource::none)
        std::fputs("\nProject list: no directory (set KORVANE_HOME, XDG_DATA_HOME or HOME)\n",
                   out);
    else
        std::fprintf(out, "\nProject list: %s/PROJECTS.LST (from %s)\n", data.path.c_str(),
                     shell::source_name(data.source));
    // Prints a path even when no help file exists, as help_file then answers the one beside the
    // program.
    std::fprintf(out, "Help file:    %s\n", shell::help_file(executable_dir).c_str());
    std::fputs("The project list is kept in KORVANE_HOME when that is set, in the\n"
               "program's directory in a build tree, else in $XDG_DATA_HOME/korvane\n"
               "(~/.local/share/korvane); the directory is made when it is missing.\n"
               "The help file is looked for in KORVANE_HOME, in the program's\n"
               "directory, then in ../share/korvane beside it.\n",
               out);
}

// The caller picks the stream: standard output when help was asked for, standard error after a
// wrong call.
void print_usage(std::FILE *to)
{
    std::fputs(usage, to);
    std::fputs("Commands, which never start the screen:\n", to);
    std::fputs(cli::command_summary().c_str(), to);
}

}  // namespace

int main(int argc, char **argv)
{
    // Commands are tested before the options and get the whole argument list, so that a "--help"
    // after a command reaches that command.
    if (argc >= 2 && cli::is_command(argv[1])) {
        // The subcommands find projects in the designer's project list.
        const std::string executable_dir = shell::executable_directory(argv[0]);
        return cli::run(argc, argv, shell::data_directory(executable_dir).path);
    }
    // Tested with argc >= 2 and not == 2, so that "korvane --help x" is told that --help takes no
    // arguments; otherwise it would be called an unknown option.
    const bool help = argc >= 2 && std::strcmp(argv[1], "--help") == 0;
    const bool version = argc >= 2 && std::strcmp(argv[1], "--version") == 0;
    if (argc == 2 && help) {
        print_usage(stdout);
        print_directories(stdout, argv[0]);
        // The exit status is what the flush answers, not a fixed 0.
        return cli::flush_standard_output();
    }
    if (argc == 2 && version) {
        std::puts("korvane version " KORVANE_VERSION);
        return cli::flush_standard_output();
    }
    // What is left here is an unknown option, or a known one with something after it; both end
    // with exit status 2.
    if (argc != 1) {
        if (help || version)
            std::fprintf(stderr, "korvane: %s takes no arguments\n", argv[1]);
        else
            std::fprintf(stderr, "korvane: unknown option '%s'\n", argv[1]);
        print_usage(stderr);
        return 2;
    }
    shell::run_designer(argv[0]);
}

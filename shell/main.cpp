// shell/main.cpp - the designer program: no options but --help and
// --version, which answer without touching the terminal.
#include <cstdio>
#include <cstring>
#include <string>

#include "shell/directories.h"
#include "shell/startup.h"

namespace {

constexpr const char *usage =
    "usage: korvane [--help | --version]\n"
    "KORVANE, a full-screen designer of text-mode windows, forms and menus.\n"
    "Run without options to start the designer.\n";

// Where this designer keeps its project list and finds its help file.
void print_directories(std::FILE *out, const char *argv0)
{
    const std::string executable_dir = shell::executable_directory(argv0);
    const shell::DataDirectory data = shell::data_directory(executable_dir);
    if (data.source == shell::DataSource::none)
        std::fputs("\nProject list: no directory (set KORVANE_HOME, XDG_DATA_HOME or HOME)\n",
                   out);
    else
        std::fprintf(out, "\nProject list: %s/PROJECTS.LST (from %s)\n", data.path.c_str(),
                     shell::source_name(data.source));
    std::fprintf(out, "Help file:    %s\n", shell::help_file(executable_dir).c_str());
    std::fputs("The project list is kept in KORVANE_HOME when that is set, in the\n"
               "program's directory in a build tree, else in $XDG_DATA_HOME/korvane\n"
               "(~/.local/share/korvane); the directory is made when it is missing.\n"
               "The help file is looked for in KORVANE_HOME, in the program's\n"
               "directory, then in ../share/korvane beside it.\n",
               out);
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(usage, stdout);
        print_directories(stdout, argv[0]);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::puts("korvane version " KORVANE_VERSION);
        return 0;
    }
    if (argc != 1) {
        std::fputs(usage, stderr);
        return 2;
    }
    shell::run_designer(argv[0]);
}

// shell/main.cpp - the designer program: no options but --help and
// --version, which answer without touching the terminal.
#include <cstdio>
#include <cstring>

#include "shell/startup.h"

namespace {

constexpr const char *usage =
    "usage: korvane [--help | --version]\n"
    "KORVANE, a full-screen designer of text-mode windows, forms and menus.\n"
    "Run without options to start the designer.  PROJECTS.LST lives in the\n"
    "directory of the executable, or in KORVANE_HOME when that is set; the\n"
    "help file KORVANE.HLP is looked for in KORVANE_HOME, then beside the\n"
    "executable.\n";

}  // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::puts("korvane version 1.00a");
        return 0;
    }
    if (argc != 1) {
        std::fputs(usage, stderr);
        return 2;
    }
    shell::run_designer(argv[0]);
}

// shell/main.cpp - the designer program: no options but --help and
// --version, which answer without touching the terminal.
#include <cstdio>
#include <cstring>

#include "shell/startup.h"

namespace {

constexpr const char *usage =
    "usage: korvane [--help | --version]\n"
    "KORVANE, a full-screen designer of text-mode windows, forms and menus.\n"
    "Run without options to start the designer.  The program directory (where\n"
    "PROJECTS.LST and KORVANE.HLP live) is the directory of the executable,\n"
    "or KORVANE_HOME when that is set.\n";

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

// shell/directories.h - where the designer keeps its project list and where
// it finds its help file, for a program run from its build tree and for an
// installed one.
//
//   project list  KORVANE_HOME when set; else the program's directory when
//                 that is a build tree (it holds CMakeCache.txt); else
//                 $XDG_DATA_HOME/korvane, $XDG_DATA_HOME being absolute;
//                 else $HOME/.local/share/korvane
//   help file     the first KORVANE.HLP of KORVANE_HOME, the program's
//                 directory and ../share/korvane beside it
#pragma once

#include <string>

namespace shell {

// What named the directory of the project list.
enum class DataSource { korvane_home, build_tree, xdg_data_home, home, none };

struct DataDirectory {
    std::string path;  // empty when no source names one (source none)
    DataSource source = DataSource::none;
};

// The directory of the running executable: /proc/self/exe, else argument 0
// up to its last '/' (empty when it holds none).
std::string executable_directory(const char *argv0);

// The directory of the project list, from the environment and the
// executable's directory; nothing is created.
DataDirectory data_directory(const std::string &executable_dir);

// How --help names the source: "KORVANE_HOME", "XDG_DATA_HOME", ...
const char *source_name(DataSource source);

// Makes the directory and every missing directory above it.  Answers the
// empty text, or why it could not (the system's reason).
std::string make_directory(const std::string &path);

// The help file to use: the first that exists of the three places; when
// none does, the one beside the executable, for which the kit shows its
// "no help" notice.
std::string help_file(const std::string &executable_dir);

}  // namespace shell

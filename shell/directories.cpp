// shell/directories.cpp - the project list's directory and the help file.
#include "shell/directories.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace shell {

namespace {

// Cuts at the last '/': "/usr/bin/korvane" gives "/usr/bin". A name without a slash and one
// directly under the root, such as "/korvane", both give the empty string.
std::string directory_of(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string environment(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

bool exists(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

bool is_directory(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string executable_directory(const char *argv0)
{
    char exe[4096];
    // readlink adds no terminating NUL, so the string is built from the returned length; a failure
    // returns -1 and falls through to argument 0.
    const ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (length > 0)
        return directory_of(std::string(exe, static_cast<std::size_t>(length)));
    return directory_of(argv0 ? argv0 : "");
}

DataDirectory data_directory(const std::string &executable_dir)
{
    if (const std::string home = environment("KORVANE_HOME"); !home.empty())
        return {home, DataSource::korvane_home};
    // A build tree keeps its list beside the program, as it always has.
    if (exists(executable_dir + "/CMakeCache.txt"))
        return {executable_dir, DataSource::build_tree};
    // A relative XDG_DATA_HOME is not valid and is ignored.
    if (const std::string xdg = environment("XDG_DATA_HOME"); !xdg.empty() && xdg.front() == '/')
        return {xdg + "/korvane", DataSource::xdg_data_home};
    if (const std::string home = environment("HOME"); !home.empty())
        return {home + "/.local/share/korvane", DataSource::home};
    return {};
}

const char *source_name(DataSource source)
{
    switch (source) {
    case DataSource::korvane_home:
        return "KORVANE_HOME";
    case DataSource::build_tree:
        return "the build tree";
    case DataSource::xdg_data_home:
        return "XDG_DATA_HOME";
    case DataSource::home:
        return "HOME";
    case DataSource::none:
        break;
    }
    return "nothing";
}

// Recursion makes the path from the top down: for "/a/b/c" with only "/a" present, the inner call
// makes "/a/b", then this one makes "/a/b/c". A parent is shorter than its path, so the recursion
// ends.
std::string make_directory(const std::string &path)
{
    if (is_directory(path))
        return "";
    const std::string parent = directory_of(path);
    if (!parent.empty() && parent != path) {
        if (std::string why = make_directory(parent); !why.empty())
            return why;
    }
    // A trailing slash leads to EEXIST: for "/a/b/" the parent "/a/b" is made first, so mkdir then
    // fails on a directory that is there, which counts as success.
    if (::mkdir(path.c_str(), 0777) == 0 || (errno == EEXIST && is_directory(path)))
        return "";
    return std::strerror(errno == EEXIST ? ENOTDIR : errno);
}

std::string help_file(const std::string &executable_dir)
{
    const std::string beside = executable_dir + "/KORVANE.HLP";
    // An unset KORVANE_HOME gives an empty entry, which the loop skips, and not "/KORVANE.HLP" in
    // the root directory.
    const std::string candidates[] = {
        environment("KORVANE_HOME").empty() ? "" : environment("KORVANE_HOME") + "/KORVANE.HLP",
        beside,
        executable_dir + "/../share/korvane/KORVANE.HLP",
    };
    for (const std::string &file : candidates) {
        // realpath answers null for a file that does not exist, so it serves as the test, and it
        // resolves the ".." of the last candidate. Its buffer is malloc'd, hence the copy before
        // the free.
        char *real = file.empty() ? nullptr : ::realpath(file.c_str(), nullptr);
        if (real) {
            const std::string found(real);
            std::free(real);
            return found;
        }
    }
    return beside;
}

}  // namespace shell

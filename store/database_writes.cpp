// store/database_writes.cpp - one transaction per change of the object
// database, and the messages for the engine's errors.
#include "store/database_writes.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "shell/ui/message_box.h"
#include "store/current.h"
#include "store/db/db.h"
#include "store/object_store.h"
#include "store/project_list.h"
#include "store/project_model.h"

namespace store {

namespace {

// The widest line a message box shows whole on an 80-column screen.
constexpr std::size_t line_width = 72;

// How long a change waits for another program that holds the database.
constexpr auto begin_wait = std::chrono::milliseconds(1000);

std::string code_words(int code)
{
    if (code == no_memory)
        return "there is not enough memory";
    return std::string(db::error_text(code)) + " (error " + std::to_string(code) + ")";
}

// The open project's file that an error concerns; empty for none.
std::string file_of(int code, const DatabasePaths& paths)
{
    if (code == no_memory)
        return "";
    switch (db::error_file(code)) {
    case db::ErrorFile::data: return paths.data;
    case db::ErrorFile::index: return paths.index;
    case db::ErrorFile::journal: return paths.journal;
    case db::ErrorFile::none: break;
    }
    return "";
}

// Codes of a transfer, create, cut or flush the file system refused.
bool file_system_failure(int code)
{
    return (code <= db::err::create_failed && code != no_memory) || code == db::err::truncate_failed;
}

long long size_of(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : 0;
}

// Something at one of the journal's names that is not a file of ours (a
// link, a directory) stops every transaction before it writes.
std::vector<std::string> in_the_journals_place(const DatabasePaths& paths)
{
    for (const std::string& name : {paths.journal + ".new", paths.journal}) {
        struct stat st {};
        if (::lstat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
            return {"Something that is not a journal is in its place:", name};
    }
    return {};
}

// Why the file system most likely refused a write into `file` (in the
// database's directory), found by looking at it afterwards; empty when
// nothing is plainly wrong.
std::vector<std::string> likely_cause(const std::string& file, const DatabasePaths& paths)
{
    if (std::vector<std::string> planted = in_the_journals_place(paths); !planted.empty())
        return planted;
    struct statvfs disk {};
    if (::statvfs(paths.directory.c_str(), &disk) == 0 && disk.f_bavail == 0)
        return {"The disk is full."};
    // A journal may need as much room as the two files together.
    struct rlimit limit {};
    const long long needed = size_of(paths.data) + size_of(paths.index) + (1 << 20);
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        static_cast<long long>(limit.rlim_cur) < needed)
        return {"KORVANE may not write files longer than " + std::to_string(limit.rlim_cur) +
                " bytes (ulimit -f)."};
    if (::access(paths.directory.c_str(), W_OK) != 0)
        return {"The directory may not be written: " + std::string(std::strerror(errno)) + "."};
    if (!file.empty() && ::access(file.c_str(), W_OK) != 0 && errno != ENOENT)
        return {"The file may not be written: " + std::string(std::strerror(errno)) + "."};
    return {};
}

std::string hint(int code)
{
    switch (code) {
    case db::err::in_use:
        return "Try again once the other program has closed the project.";
    case db::err::file_replaced:
        return "Close the project and open it again to use the files there now.";
    case db::err::damaged:
        return "Close the project and open it again to repair it.";
    default:
        return "";
    }
}

// A line cut to fit the box: a path keeps its end, words wrap.
void add_fitted(std::vector<std::string>& out, const std::string& line)
{
    if (line.size() <= line_width) {
        out.push_back(line);
        return;
    }
    if (line.find(' ') == std::string::npos) {
        out.push_back("..." + line.substr(line.size() - (line_width - 3)));
        return;
    }
    std::size_t start = 0;
    while (line.size() - start > line_width) {
        std::size_t cut = line.rfind(' ', start + line_width);
        if (cut == std::string::npos || cut <= start)
            cut = start + line_width;
        out.push_back(line.substr(start, cut - start));
        start = cut + (line[cut] == ' ' ? 1 : 0);
    }
    out.push_back(line.substr(start));
}

// Opens the database again after a failed rollback closed it (or after
// the project opened without it): answers 0 or the error.
int reopen_database()
{
    Current& c = current();
    if (c.database >= 0)
        return 0;
    if (c.current_project < 0)
        return db::err::file_not_open;
    const int file = open_object_database(c.open_project);
    if (file < 0)
        return file;
    c.stored_windows.clear();
    c.stored_forms.clear();
    c.stored_menus.clear();
    build_stored_lists();
    return 0;
}

// db_begin, waiting a moment while another program holds the database: a
// command copying its files holds it for a few milliseconds.  One that has
// the project open (another designer) holds it until it closes it.
int begin_waiting(int database)
{
    const auto deadline = std::chrono::steady_clock::now() + begin_wait;
    for (;;) {
        const int rc = db::db_begin(database);
        if (rc != db::err::in_use || std::chrono::steady_clock::now() >= deadline)
            return rc;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace

std::vector<std::string> error_lines(int code)
{
    const DatabasePaths paths = database_paths(current().open_project);
    std::vector<std::string> lines{code_words(code)};
    const std::string file = file_of(code, paths);
    if (!file.empty())
        lines.push_back(file);
    if (file_system_failure(code))
        for (std::string& cause : likely_cause(file, paths))
            lines.push_back(std::move(cause));
    if (std::string more = hint(code); !more.empty())
        lines.push_back(more);
    return lines;
}

void show_lines(const std::vector<std::string>& lines)
{
    std::vector<std::string> fitted;
    for (const std::string& line : lines)
        add_fitted(fitted, line);
    std::vector<const char*> texts;
    for (const std::string& line : fitted)
        texts.push_back(line.c_str());
    texts.push_back(nullptr);
    shell::message_box(texts.data());
}

int write_in_transaction(const std::string& failed, const std::vector<std::string>& outcome,
                         const std::function<int()>& work)
{
    Current& c = current();
    int rc = reopen_database();
    if (rc == 0)
        rc = begin_waiting(c.database);
    if (rc == 0) {
        rc = work();
        if (rc == 0)
            rc = db::db_commit(c.database);
    }
    if (rc == 0)
        return 0;
    std::vector<std::string> lines{failed};
    for (const std::string& line : error_lines(rc))
        lines.push_back(line);
    db::FileInfo info;
    if (c.database >= 0 && db::db_info(c.database, info) == 0 && info.in_transaction) {
        if (const int back = db::db_rollback(c.database); back < 0) {
            // The engine closed the database; its journal puts it back
            // when it is opened again.
            c.database = -1;
            c.index = -1;
            lines.push_back("Nor could the database be put back as it was (error " + std::to_string(back) +
                            "): it is closed, and opened again at the next change, which puts it back "
                            "from its journal.");
        }
    }
    for (const std::string& line : outcome)
        lines.push_back(line);
    show_lines(lines);
    return rc;
}

}  // namespace store

// cli/project_access.h - what a command's PROJECT argument names, opened
// for reading without touching it: a design file, a project of the project
// list, or a path to a project's database.
//
// Every command works on a private copy in a temporary directory: the
// copied database files, or a database built from the design file.  So a
// read never changes the project (the engine may rebuild an index that is
// out of step when it opens a database, and does so in the copy), works on
// a database the user may only read, and needs no database at all for a
// design file.  The files are copied under the engine's shared lock
// (db::DatabaseLock), so the copy is never taken in the middle of another
// program's transaction.
#pragma once

#include <string>
#include <string_view>

#include "cli/signal_cleanup.h"
#include "store/project_list.h"
#include "store/records.h"

namespace cli {

// A directory of our own, removed with what it holds (on SIGINT, SIGTERM
// and SIGHUP as well).
class TemporaryDirectory {
public:
    TemporaryDirectory() = default;
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
    ~TemporaryDirectory();

    // Makes it in parent (the system's temporary directory when empty).
    // Answers "" or what went wrong.
    std::string make(std::string_view parent = {});
    const std::string& path() const { return path_; }

private:
    std::string path_;
    RemovedOnSignal removed_on_signal_;
};

// Where a project's database lies.
struct DatabasePlace {
    std::string directory;
    std::string name;       // file name without .DDD / .III
    std::string data_path() const { return directory + "/" + name + ".DDD"; }
    std::string index_path() const { return directory + "/" + name + ".III"; }
};

struct OpenedProject {
    ~OpenedProject();

    std::string label;             // the argument, for messages
    store::ProjectRecord record{}; // its project record (built-in defaults
                                   // with its place when it has none)
    bool from_design = false;      // the argument was a design file
    DatabasePlace place;           // the original database (not for a design file)
    TemporaryDirectory copy;       // the copy that is open
    int database = -1;             // data file number of the copy
    int index = -1;
};

// True when the argument names a design file: a name ending in ".kvd".
bool is_design_file(std::string_view argument);

// Opens a copy of what the argument names.  Answers "" or the message
// (a design file's own mistakes as FILE:LINE: what is wrong).
std::string open_project(std::string_view argument, const std::string& program_directory,
                         OpenedProject& project);

// Finds the database the argument names (not a design file) and, when the
// project list has it, its record.  Answers "" or the message.
std::string locate_database(std::string_view argument, const std::string& program_directory,
                            DatabasePlace& place, store::ProjectRecord& record);

// Copies the database's files into the directory `into`: the data file,
// a journal left beside it, the index when there is one; under the
// engine's shared lock.  "" or the message.
std::string copy_database(const DatabasePlace& place, const std::string& into);

// The file's whole contents; "" or the message.
std::string read_whole_file(const std::string& path, std::string& contents);

// The project list of the program directory.  A missing list is an empty
// one; a list that cannot be read whole is an error, so that nothing is
// ever written over projects that could not be read.
struct ProjectList {
    std::string path;
    store::RecordList<store::ProjectRecord> projects;
    store::ListReserved reserved{};
};
std::string load_project_list(const std::string& program_directory, ProjectList& list);

// The engine's error code in its words (db::error_text), with the code.
std::string engine_error(int code);

}  // namespace cli

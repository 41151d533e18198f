// cli/project_access.cpp - naming, finding and opening a copy of a project.
#include "cli/project_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "store/db/db.h"
#include "store/temporary_file.h"
#include "cli/design_database.h"
#include "cli/design_file.h"
#include "cli/design_values.h"

namespace cli {

namespace fs = std::filesystem;

namespace {

bool ends_with(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool is_file(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string absolute(const std::string& path)
{
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

// The entry of the list whose database is the one at place.
const store::ProjectRecord* listed_at(const ProjectList& list, const DatabasePlace& place)
{
    const std::string directory = absolute(place.directory);
    for (const auto& p : list.projects) {
        const std::string dir = store::trimmed(p->directory, sizeof p->directory);
        const std::string base = store::trimmed(p->database, sizeof p->database);
        if (base == place.name && !dir.empty() && absolute(dir) == directory)
            return p.get();
    }
    return nullptr;
}

// Copies block by block, so that what stops the copy (a full disk, the
// file-size limit) is named as the system names it.
std::string copy_file(const std::string& from, const std::string& to)
{
    const auto failed = [&](const std::string& how) {
        return from + ": cannot be copied" + how + ": " + std::strerror(errno);
    };
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return failed("");
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0) {
        const std::string error = failed(" to " + to);
        ::close(in);
        return error;
    }
    std::string error;
    if (bool reading = false; !store::copy_contents(in, out, &reading))
        error = failed(reading ? "" : " to " + to);
    if (::close(out) != 0 && error.empty())
        error = failed(" to " + to);
    ::close(in);
    return error;
}

}  // namespace

// ---- temporary directory ------------------------------------------------------

TemporaryDirectory::~TemporaryDirectory()
{
    if (path_.empty())
        return;
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::string TemporaryDirectory::make(std::string_view parent)
{
    std::string base(parent);
    if (base.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        base = tmp && *tmp ? tmp : "/tmp";
    }
    std::string name = base + "/.korvane-XXXXXX";
    if (!removed_on_signal_.make_directory(name))
        return base + ": cannot make a temporary directory: " + std::strerror(errno);
    path_ = name;
    return "";
}

// ---- reading ------------------------------------------------------------------

std::string read_whole_file(const std::string& path, std::string& contents)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return path + ": is a directory";
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return path + ": " + std::strerror(errno);
    std::ostringstream all;
    all << in.rdbuf();
    if (in.bad())
        return path + ": cannot be read";
    contents = all.str();
    return "";
}

std::string load_project_list(const std::string& program_directory, ProjectList& list)
{
    list.path = store::project_list_path(program_directory);
    list.projects.clear();
    list.reserved = {};
    if (::access(list.path.c_str(), F_OK) != 0)
        return "";
    const store::ListReading reading = store::read_project_list(list.path, list.projects, list.reserved);
    if (reading.state == store::ListState::damaged)
        return list.path + ": the project list is damaged: " + reading.problem;
    return "";
}

std::string engine_error(int code)
{
    return std::string(db::error_text(code)) + " (engine error " + std::to_string(code) + ")";
}

std::string copy_database(const DatabasePlace& place, const std::string& into)
{
    // Under the shared lock no transaction of another program changes the
    // files meanwhile: the copy is the database as it stands between
    // transactions.
    db::DatabaseLock lock;
    if (const int16_t rc = lock.take(place.data_path(), false); rc < 0)
        return place.data_path() + ": " + engine_error(rc);
    if (std::string error = copy_file(place.data_path(), into + "/" + place.name + ".DDD"); !error.empty())
        return error;
    // A journal that a crash left beside the database goes with it, so that
    // the copy opens as the designer would open the database: rolled back.
    if (const std::string journal = place.data_path() + ".journal"; is_file(journal))
        if (std::string error = copy_file(journal, into + "/" + place.name + ".DDD.journal"); !error.empty())
            return error;
    // A missing index is made anew from the data file when the copy opens.
    if (is_file(place.index_path()))
        if (std::string error = copy_file(place.index_path(), into + "/" + place.name + ".III"); !error.empty())
            return error;
    return "";
}

bool is_design_file(std::string_view argument)
{
    return ends_with(argument, cli::design_suffix);
}

std::string locate_database(std::string_view argument, const std::string& program_directory,
                            DatabasePlace& place, store::ProjectRecord& record)
{
    const std::string arg(argument);
    // With no directory for the project list there is no list to read:
    // PROJECTS.LST at the root is no one's.
    ProjectList list;
    const bool has_list = !program_directory.empty();
    const std::string list_error = has_list ? load_project_list(program_directory, list) : "";
    const bool looks_like_path = arg.find('/') != std::string::npos || ends_with(arg, ".DDD") ||
                                 ends_with(arg, ".III");
    // The list holds names in code page 437; the argument is UTF-8, as the
    // terminal shows the names.  An argument that is no such text matches
    // what its bytes match.
    std::string listed_name;
    if (!cli::design::cp437_of_utf8(arg, listed_name).empty())
        listed_name = arg;
    if (!looks_like_path) {
        // A damaged list still names the projects read before the damage.
        const int at = store::find_project_name(list.projects, listed_name);
        if (at >= 0) {
            record = **list.projects.at(static_cast<std::size_t>(at));
            if (const char* problem = store::entry_problem(record))
                return arg + ": the project list's entry cannot be used. " + problem;
            place.directory = store::trimmed(record.directory, sizeof record.directory);
            place.name = store::trimmed(record.database, sizeof record.database);
            if (place.directory.empty())
                place.directory = ".";
            if (!is_file(place.data_path()))
                return arg + ": the project's database " + place.data_path() +
                       " does not exist (the designer makes it when it opens the project)";
            return "";
        }
    }
    std::string base = arg;
    if (ends_with(base, ".DDD") || ends_with(base, ".III"))
        base.resize(base.size() - 4);
    const std::size_t slash = base.rfind('/');
    place.directory = slash == std::string::npos ? "." : slash == 0 ? "/" : base.substr(0, slash);
    place.name = slash == std::string::npos ? base : base.substr(slash + 1);
    if (place.name.empty() || !is_file(place.data_path())) {
        if (looks_like_path)
            return arg + ": there is no database " + place.data_path();
        if (!has_list)
            return "no project called '" + arg +
                   "': there is no project list (no directory for it: set KORVANE_HOME, XDG_DATA_HOME "
                   "or HOME), and no database or design file of that name";
        return "no project called '" + arg + "' in " + list.path +
               (list_error.empty() ? "" : " (" + list_error + ")") +
               ", and no database or design file of that name";
    }
    if (const store::ProjectRecord* listed = listed_at(list, place)) {
        record = *listed;
    } else {
        record = store::default_project_record();
        store::set_padded(record.name, sizeof record.name, place.name, store::project_name_length);
        std::memset(record.directory, 0, sizeof record.directory);
        const std::string directory = absolute(place.directory);
        std::memcpy(record.directory, directory.data(), std::min(directory.size(), sizeof record.directory - 1));
        std::memset(record.database, 0, sizeof record.database);
        std::memcpy(record.database, place.name.data(), std::min(place.name.size(), sizeof record.database - 1));
    }
    return "";
}

OpenedProject::~OpenedProject()
{
    if (database >= 0)
        db::db_close(database);
}

std::string open_project(std::string_view argument, const std::string& program_directory,
                         OpenedProject& project)
{
    project.label = std::string(argument);
    int16_t index = -1;
    if (is_design_file(argument)) {
        project.from_design = true;
        std::string text;
        if (std::string error = read_whole_file(project.label, text); !error.empty())
            return error;
        cli::Design design;
        if (std::string error = cli::read_design(text, project.label, design); !error.empty())
            return error;
        if (std::string error = project.copy.make(); !error.empty())
            return error;
        const db::IndexDefinition definitions[] = {db::object_index_definition(index, "DESIGN.III")};
        const int16_t file = db::db_create_set(project.copy.path(), "DESIGN.DDD", -1, definitions);
        if (file < 0)
            return project.copy.path() + ": " + engine_error(file);
        project.database = file;
        project.index = index;
        if (const int rc = cli::add_design_records(file, design); rc < 0)
            return project.label + ": " + engine_error(rc);
        project.record = design.project;
        return "";
    }

    if (std::string error = locate_database(argument, program_directory, project.place, project.record);
        !error.empty())
        return error;
    if (std::string error = project.copy.make(); !error.empty())
        return error;
    const DatabasePlace& place = project.place;
    if (std::string error = copy_database(place, project.copy.path()); !error.empty())
        return error;
    const std::string index_name = place.name + ".III";
    const db::IndexDefinition definitions[] = {db::object_index_definition(index, index_name)};
    const int16_t file = db::db_open_set(project.copy.path(), place.name + ".DDD", definitions);
    // The label alone when it is the path already.
    const auto named = [&](const std::string& path, const char* what) {
        return project.label == path ? project.label + ": cannot be opened: "
                                     : project.label + ": " + what + " " + path + " cannot be opened: ";
    };
    if (file < 0)
        return named(place.data_path(), "the database") + engine_error(file);
    project.database = file;
    if (index < 0)
        return named(place.index_path(), "the index") + engine_error(index);
    project.index = index;
    // Opening checks only the headers and the root; what a command reads
    // is checked whole first, so that damage is reported, not read as an
    // end of the records.
    if (const int16_t rc = db::db_check(file); rc < 0)
        return named(place.data_path(), "the database") + engine_error(rc);
    return "";
}

}  // namespace cli

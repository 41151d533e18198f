// store/project_commands.cpp - the six commands of the Project menu, the
// runners of the project defaults menus' dialogs, the window-defaults
// selector, the directory hint, and the list file's load and write with the
// messages the user sees.
//
// Every command edits the work record through the dialogs, then copies it
// into the project list; the list is written after every change.  The open
// project is followed by its block, not by its position, so sorting and
// deleting never make current_project point at another project.
#include "store/project_commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kvkit.h"
#include "runtime/form_runner.h"
#include "runtime/menu_runner.h"
#include "runtime/window_opener.h"
#include "shell/ui/message_box.h"
#include "shell/ui/table_rows.h"
#include "shell/ui/yes_no_box.h"
#include "store/current.h"
#include "store/database_writes.h"
#include "store/db/db.h"
#include "store/db/format.h"
#include "store/project_list.h"
#include "store/project_model.h"
#include "store/unsaved_changes.h"
#include "krvnkeys.def"

namespace store {

namespace {

constexpr int repaint_desktop_command = 28;

void show(std::initializer_list<const char*> lines)
{
    std::vector<const char*> all(lines);
    all.push_back(nullptr);
    shell::message_box(all.data());
}

void no_projects_message(const char* what)
{
    show({"No projects were found.  You", "need to create projects before", what});
}

// A path as a message box line: the box must fit the screen, so a long
// path shows its end.
std::string shown_path(const std::string& path)
{
    constexpr std::size_t shown = 60;
    return path.size() <= shown ? path : "..." + path.substr(path.size() - (shown - 3));
}

// A list that was read damaged may hold projects this run could not read:
// it is replaced only when the user says so, and then kept beside the new
// one as PROJECTS.LST.bak.  true when the list may be written.
bool may_replace_damaged_list(const std::string& path)
{
    Current& c = current();
    if (!c.list_damaged)
        return true;
    static constexpr const char* question =
        "Replace the damaged project list? The old one is kept as .bak";
    const int length = static_cast<int>(std::strlen(question));
    if (shell::ask(VidRows() / 2 - 2, std::max(0, VidCols() / 2 - length / 2 - 3), BOX_DBL, 0x4F,
                   8, 0, "YN", 'N', question) != 'Y') {
        show({"The project list on disk was not changed;", "this change lasts until KORVANE ends."});
        return false;
    }
    // A list that has gone meanwhile leaves nothing to keep.
    if (!keep_backup(path) && errno != ENOENT) {
        const std::string why = std::strerror(errno);
        const std::string where = shown_path(path + ".bak");
        show({"The damaged project list could not be kept as", where.c_str(), why.c_str(),
              "The project list on disk was not changed."});
        return false;
    }
    return true;
}

// Writes the list file; when it cannot be replaced the user is told (the
// old file, if any, is still whole).
void write_list()
{
    Current& c = current();
    const std::string path = project_list_path(c.program_directory);
    if (!may_replace_damaged_list(path))
        return;
    if (write_project_list(path, c.project_list, c.list_reserved)) {
        c.list_damaged = false;
        return;
    }
    const std::string why = std::strerror(errno);
    const std::string where = shown_path(path);
    show({"The project list could not be written:", where.c_str(), why.c_str(),
          "The projects on disk are as they were", "before this change."});
}

// The work record's directory as a full path, so that the project means the
// same directory whatever directory KORVANE is started from.  false, after
// telling the user, when the full path does not fit the record.
bool make_directory_absolute(ProjectRecord& p)
{
    const std::string directory = absolute_directory(trimmed(p.directory, sizeof p.directory));
    if (directory.size() >= sizeof p.directory) {
        const std::string where = shown_path(directory);
        show({"The directory's full path is too long:", where.c_str(),
              "The project was not changed."});
        return false;
    }
    set_padded(p.directory, sizeof p.directory, directory, directory.size());
    return true;
}

// A list entry whose paths could reach outside its directory is refused
// before any file is touched.  false, after telling the user, for such.
bool usable_entry(const ProjectRecord& p)
{
    const char* problem = entry_problem(p);
    if (!problem)
        return true;
    const std::string name = trimmed(p.name, sizeof p.name);
    show({"The project's entry in the list can not be used:", name.c_str(), problem,
          "Modify the project to correct it."});
    return false;
}

bool same_record(const ProjectRecord& a, const ProjectRecord& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool save_changes_question()
{
    return shell::ask(VidRows() / 2 - 2, VidCols() / 2 - 19, BOX_DBL, 0x1E, 8, 0, "YN", 'Y',
                      "Save changes to project defaults?") == 'Y';
}

// The block of the open project, so it can be found again after the list
// is reordered; nullptr when none is open.
const ProjectRecord* open_block()
{
    Current& c = current();
    if (c.current_project < 0)
        return nullptr;
    const auto* element = c.project_list.at(static_cast<std::size_t>(c.current_project));
    return element ? element->get() : nullptr;
}

void follow_open_project(const ProjectRecord* block)
{
    Current& c = current();
    c.current_project = block ? find_project_block(c.project_list, block) : -1;
}

// The pick list of project names; -1 on Esc.  The chosen record becomes
// the work record.
int choose_project()
{
    Current& c = current();
    std::vector<std::string> names;
    for (const auto& block : c.project_list)
        names.emplace_back(block->name, strnlen(block->name, sizeof block->name));
    std::vector<const char*> texts;
    for (const auto& name : names)
        texts.push_back(name.c_str());
    texts.push_back(nullptr);
    const int count = static_cast<int>(names.size());
    const int bottom = std::min(count + 6, VidRows() - 5);
    const int chosen = PickList(5, 10, bottom, 52, BOX_DBL, 0x1F, 0x1E, 0x70, texts.data(), 0,
                                runtime::standard_shadow);
    if (chosen < 0 || chosen >= count)
        return -1;
    c.work_record = **c.project_list.at(static_cast<std::size_t>(chosen));
    return chosen;
}

// Runs the project defaults menu on the work record; true when the user
// changed something and wants it kept.
bool edit_work_record()
{
    Current& c = current();
    const ProjectRecord before = c.work_record;
    runtime::run_menu(shell::menu_project_defaults);
    return !same_record(before, c.work_record) && save_changes_question();
}

// The first four bytes of a file that is there: 1 when they are `tag`, 0
// when the file is something else (not a regular file, or another tag), -1
// when there is no such file.
int tag_check(const std::string& path, const char (&name)[4])
{
    const unsigned char tag[4] = {static_cast<unsigned char>(db::format::tag_byte),
                                  static_cast<unsigned char>(name[0]),
                                  static_cast<unsigned char>(name[1]),
                                  static_cast<unsigned char>(name[2])};
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? -1 : 0;
    struct stat st {};
    unsigned char head[4] = {};
    const bool ours = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                      ::read(fd, head, sizeof head) == static_cast<ssize_t>(sizeof head) &&
                      std::memcmp(head, tag, sizeof head) == 0;
    ::close(fd);
    return ours ? 1 : 0;
}

// Removes the project's data file and index file.  Both are checked first
// by their tags, and nothing is removed unless every one that is there is a
// file of the database format; a file that is not there needs no removing.
// false, after telling the user, when something was refused or a removal
// failed (the project then stays in the list).
bool remove_database_files(const ProjectRecord& p)
{
    const std::string base = trimmed(p.directory, sizeof p.directory) + "/" +
                             trimmed(p.database, sizeof p.database);
    const std::string files[2] = {base + ".DDD", base + ".III"};
    const int checks[2] = {tag_check(files[0], db::format::data_tag),
                           tag_check(files[1], db::format::index_tag)};
    for (int i = 0; i < 2; ++i) {
        if (checks[i] == 0) {
            const std::string where = shown_path(files[i]);
            show({"This is not a file of a KORVANE database:", where.c_str(),
                  "Nothing was removed, and the project", "stays in the list."});
            return false;
        }
    }
    for (int i = 0; i < 2; ++i) {
        if (checks[i] == 1 && ::unlink(files[i].c_str()) != 0 && errno != ENOENT) {
            const std::string why = std::strerror(errno);
            const std::string where = shown_path(files[i]);
            show({"The database file could not be removed:", where.c_str(), why.c_str(),
                  "The project stays in the list."});
            return false;
        }
    }
    return true;
}

// Offers the repair of a damaged database and runs it when the user
// agrees; true when the database was repaired (the user has been told what
// was mended) and is open.
bool offer_repair(const ProjectRecord& p, const std::string& problem)
{
    const DatabasePaths paths = database_paths(p);
    std::vector<std::string> lines{"The object database is damaged:", paths.data};
    if (!problem.empty())
        lines.push_back(problem);
    lines.push_back("The repair rebuilds its counts and its index from every");
    lines.push_back("record that can be read; it drops none but a last record");
    lines.push_back("that the end of the file cuts short.");
    show_lines(lines);
    static constexpr const char* question = "Repair the object database now?";
    const int length = static_cast<int>(std::strlen(question));
    if (shell::ask(VidRows() / 2 - 2, std::max(0, VidCols() / 2 - length / 2 - 3), BOX_DBL, 0x4F, 8, 0, "YN",
                   'N', question) != 'Y') {
        show_lines({"The object database was left as it is.", "Objects can not be loaded or saved;",
                    "'korvane check " + paths.data + "' tells more."});
        return false;
    }
    db::RepairReport report;
    if (const int rc = repair_object_database(p, report); rc < 0) {
        std::vector<std::string> failed{"The object database could not be repaired:"};
        for (const std::string& line : error_lines(rc))
            failed.push_back(line);
        if (!report.problem.empty())
            failed.push_back(report.problem);
        failed.push_back("Nothing was changed.  Objects can not be loaded or saved.");
        show_lines(failed);
        return false;
    }
    if (const int rc = open_object_database(p); rc < 0) {
        std::vector<std::string> failed{"The repaired object database could not be opened:"};
        for (const std::string& line : error_lines(rc))
            failed.push_back(line);
        show_lines(failed);
        return false;
    }
    std::vector<std::string> done{
        "The object database was repaired:", paths.data,
        std::to_string(report.records) + (report.records == 1 ? " record" : " records") + " kept (" +
            std::to_string(report.deleted) + " of them deleted); the index was rebuilt."};
    if (report.bytes_cut > 0)
        done.push_back("A last record cut short by the end of the file was dropped (" +
                       std::to_string(report.bytes_cut) + " bytes).");
    show_lines(done);
    return true;
}

// Opens the project's database; when it cannot be opened the project opens
// even so and the user is told why nothing can be loaded or saved, instead
// of finding out at the first save.  A damaged database is offered its
// repair; nothing else is changed.
void open_database_or_tell(const ProjectRecord& p)
{
    db::OpenReport report;
    const int rc = open_object_database(p, &report);
    if (rc >= 0)
        return;
    if (rc == db::err::damaged) {
        offer_repair(p, report.problem);
        return;
    }
    std::vector<std::string> lines{"The object database could not be opened:"};
    for (const std::string& line : error_lines(rc))
        lines.push_back(line);
    lines.push_back("Nothing was changed.  Objects can not be loaded or saved.");
    show_lines(lines);
}

// Delete and destroy share everything but the removal of the files.
void remove_project(bool destroy)
{
    Current& c = current();
    if (c.project_count == 0) {
        no_projects_message("they can be deleted.");
        return;
    }
    const int chosen = choose_project();
    if (chosen < 0)
        return;
    if (chosen == c.current_project) {
        show({"You can not delete or destroy a", "project that is open.  To delete",
              "or destroy a project first close", "that project."});
        return;
    }
    if (destroy && (!usable_entry(c.work_record) || !remove_database_files(c.work_record)))
        return;
    const ProjectRecord* open = open_block();
    c.project_list.remove(static_cast<std::size_t>(chosen));
    c.project_count = static_cast<int>(c.project_list.size());
    follow_open_project(open);
    write_list();
}

}  // namespace

int load_project_list()
{
    Current& c = current();
    const std::string path = project_list_path(c.program_directory);
    const ListReading read = read_project_list(path, c.project_list, c.list_reserved);
    c.project_count = static_cast<int>(c.project_list.size());
    c.list_damaged = read.state == ListState::damaged;
    if (c.list_damaged) {
        const std::string where = shown_path(path);
        const std::string count = std::to_string(c.project_count) +
                                  (c.project_count == 1 ? " project was" : " projects were") +
                                  " read from it.";
        show({"The project list is damaged:", where.c_str(), read.problem.c_str(), count.c_str(),
              "It is replaced only when you agree, and", "then kept as PROJECTS.LST.bak."});
    }
    return read.state == ListState::whole ? 1 : 0;
}

void project_create_command()
{
    Current& c = current();
    c.work_record = default_project_record();
    if (!edit_work_record() || !make_directory_absolute(c.work_record))
        return;
    auto block = new_record<ProjectRecord>();
    if (!block)
        return;
    *block = c.work_record;
    const ProjectRecord* open = open_block();
    if (!c.project_list.append(std::move(block)))
        return;
    if (c.project_list.size() > 1)
        sort_projects(c.project_list);
    c.project_count = static_cast<int>(c.project_list.size());
    follow_open_project(open);
    write_list();
}

void project_modify_command()
{
    Current& c = current();
    if (c.project_count == 0) {
        no_projects_message("they can be modified.");
        return;
    }
    const int chosen = choose_project();
    if (chosen < 0)
        return;
    const bool is_open = chosen == c.current_project;
    // The name check lets the project keep its own name.
    c.edited_project = chosen;
    const bool keep = edit_work_record();
    c.edited_project = -1;
    if (!keep || !make_directory_absolute(c.work_record))
        return;
    const ProjectRecord* open = open_block();
    **c.project_list.at(static_cast<std::size_t>(chosen)) = c.work_record;
    sort_projects(c.project_list);
    follow_open_project(open);
    write_list();
    if (is_open) {
        c.open_project = c.work_record;
        c.pending_command = repaint_desktop_command;
    }
}

void project_open_command()
{
    Current& c = current();
    if (c.current_project >= 0) {
        show({"You must close the current project", "before you open another."});
        return;
    }
    if (c.project_count == 0) {
        no_projects_message("they can be opened.");
        return;
    }
    const int chosen = choose_project();
    if (chosen < 0 || !usable_entry(c.work_record))
        return;
    c.current_project = chosen;
    c.open_project = c.work_record;
    open_database_or_tell(c.open_project);
    build_stored_lists();
    c.pending_command = repaint_desktop_command;
}

void project_close_command()
{
    Current& c = current();
    if (c.current_project < 0)
        return;
    if (!may_leave("close the project", "keep the project open"))
        return;
    release_open_project();
    c.current_project = -1;
    // Back to the menu bar with the Project menu pulled down.
    KeyPut(KEY_ESC);
    KeyPut(KEY_ESC);
    KeyPut(ALT_P);
}

void project_delete_command() { remove_project(false); }
void project_destroy_command() { remove_project(true); }

void close_project_database()
{
    Current& c = current();
    if (c.database >= 0)
        db::db_close(c.database);
    c.database = -1;
    c.index = -1;
}

void project_definition_dialog() { runtime::run_form(shell::form_project_definition); }
void window_defaults_dialog() { runtime::run_form(shell::form_default_window); }
void form_defaults_dialog() { runtime::run_form(shell::form_default_form); }
void menu_defaults_dialog() { runtime::run_form(shell::form_default_menu); }

void select_standalone_window_defaults() { current().defaults_kind = DefaultsKind::standalone; }
void select_form_window_defaults() { current().defaults_kind = DefaultsKind::form_window; }
void select_menu_window_defaults() { current().defaults_kind = DefaultsKind::menu_window; }

void directory_field_hint()
{
    const int active = Wactive();
    if (Wopen(VidRows() - 1, 0, VidRows() - 1, VidCols() - 1, BOX_SPA, 0x5F, 0x5F) < 0)
        return;
    Wprts(0, 1, 0x5F, "Press F2 to use current directory");
    const int key = KeyGet();
    Wclose();
    if (active >= 0)
        Wactivate(active);
    if (key != KEY_F2) {
        // Any other key goes back as it came: a click still reaches the
        // field it was made on.
        KeyUnget();
        return;
    }
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd))
        return;
    std::string text(cwd);
    if (text.size() > 60)
        text.resize(60);
    KeyPutStr(text.c_str());
    KeyPut(KEY_ENTER);
}

}  // namespace store

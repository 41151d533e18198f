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

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "kvkit.h"
#include "runtime/form_runner.h"
#include "runtime/menu_runner.h"
#include "runtime/window_opener.h"
#include "shell/ui/message_box.h"
#include "shell/ui/table_rows.h"
#include "shell/ui/yes_no_box.h"
#include "store/current.h"
#include "store/db/db.h"
#include "store/project_list.h"
#include "store/project_model.h"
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

// Writes the list file; when it cannot be replaced the user is told (the
// old file, if any, is still whole).
void write_list()
{
    Current& c = current();
    const std::string path = project_list_path(c.program_directory);
    if (write_project_list(path, c.project_list, c.list_reserved))
        return;
    const std::string where = shown_path(path);
    show({"The project list could not be written:", where.c_str(),
          "The projects on disk are as they were", "before this change."});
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
    if (destroy) {
        const ProjectRecord& p = c.work_record;
        std::string path = trimmed(p.directory, sizeof p.directory) + "/" +
                           trimmed(p.database, sizeof p.database);
        std::remove((path + ".DDD").c_str());
        std::remove((path + ".III").c_str());
    }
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
    const int whole = read_project_list(project_list_path(c.program_directory), c.project_list,
                                        c.list_reserved);
    c.project_count = static_cast<int>(c.project_list.size());
    return whole;
}

void project_create_command()
{
    Current& c = current();
    c.work_record = default_project_record();
    if (!edit_work_record())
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
    if (!keep)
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
    if (chosen < 0)
        return;
    c.current_project = chosen;
    c.open_project = c.work_record;
    // The project opens even so; the user is told why nothing can be
    // loaded or saved instead of finding out at the first save.
    if (open_object_database(c.open_project) < 0) {
        const ProjectRecord& p = c.open_project;
        const std::string where = shown_path(trimmed(p.directory, sizeof p.directory) + "/" +
                                             trimmed(p.database, sizeof p.database) + ".DDD");
        show({"The object database could not be opened", "or created:", where.c_str(),
              "Objects can not be loaded or saved."});
    }
    build_stored_lists();
    c.pending_command = repaint_desktop_command;
}

void project_close_command()
{
    Current& c = current();
    if (c.current_project < 0)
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
        KeyPut(key);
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

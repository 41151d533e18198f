// shell/startup.cpp - start-up: database engine, kit, tables, state,
// desktop, about box, help, mouse buttons, project list, main loop.
#include "shell/startup.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "designers/form_designer.h"
#include "designers/menu_designer.h"
#include "designers/window_designer.h"
#include "dialogs/dialog_tables.h"
#include "kvkit.h"
#include "runtime/window_opener.h"
#include "shell/directories.h"
#include "shell/main_loop.h"
#include "shell/menu_tables.h"
#include "shell/screen.h"
#include "shell/utility.h"
#include "store/current.h"
#include "store/db/db.h"
#include "store/object_store.h"
#include "store/project_commands.h"
#include "krvnkeys.def"

namespace shell {

namespace {

// The directory of the project list, made when it is missing; the program
// ends here when there is none.
std::string project_list_directory(const std::string &executable_dir)
{
    const DataDirectory data = data_directory(executable_dir);
    if (data.source == DataSource::none) {
        std::fputs("korvane: no directory for the project list: set KORVANE_HOME, "
                   "XDG_DATA_HOME or HOME\n",
                   stderr);
        std::exit(1);
    }
    if (const std::string why = make_directory(data.path); !why.empty()) {
        std::fprintf(stderr, "korvane: cannot create %s, the directory of the project list: %s\n",
                     data.path.c_str(), why.c_str());
        std::exit(1);
    }
    return data.path;
}

}  // namespace

void register_designer_tables()
{
    runtime::register_tables(window, dialogs::form, dialogs::field, dialogs::win_string,
                             func_key, menu, menu_item);
}

void connect_commands()
{
    store::DesignerHooks &store_hooks = store::designer_hooks();
    store_hooks.redisplay_window = designers::window_redisplay;
    store_hooks.close_window = designers::close_window;
    store_hooks.draw_fields = designers::draw_fields;
    store_hooks.draw_items = designers::draw_items;
    store_hooks.close_form = designers::close_form;
    store_hooks.close_menu = designers::close_menu;
    store_hooks.hit_test = hit_test;
    // The close question's "Y" saves the window being closed, which is the
    // current object, exactly as the save command does.
    designers::DesignerHooks &designer_hooks = designers::designer_hooks();
    designer_hooks.save_window = [](store::WindowObject &) { store::save_current_object(); };
    designer_hooks.draw_fields = designers::draw_fields;
    designer_hooks.draw_items = designers::draw_items;
}

void run_designer(const char *argv0)
{
    const std::string executable_dir = executable_directory(argv0);
    const std::string list_dir = project_list_directory(executable_dir);
    // A write past the file-size limit fails with an error that the command
    // reports, instead of ending the designer with its files half written.
    std::signal(SIGXFSZ, SIG_IGN);
    db::db_init();
    KitInit();
    register_designer_tables();
    connect_commands();

    store::Current &state = store::current();
    state.last_hit_window = -1;
    MsOption(MS_OPT_MIDDLE);
    MsMode(MS_APP, 1);
    MsMode(MS_MENU, 2);
    MsMode(MS_FORM, 2);

    paint_desktop(startup_fill, startup_attr);
    about_box();

    state.program_directory = list_dir;
    const std::string help = help_file(executable_dir);
    HlpDef(help.c_str(), KEY_F1, 0x21, 0x21, 0x21, 0x2F, 0x1F, 1,
           runtime::standard_shadow);
    MsButton(MS_LEFT, KEY_ENTER);
    MsButton(MS_RIGHT, KEY_ESC);
    MsButton(MS_MIDDLE, KEY_F1);

    store::load_project_list();
    main_loop();
}

}  // namespace shell

// shell/startup.cpp - start-up: database engine, kit, tables, state,
// desktop, about box, help, mouse buttons, project list, main loop.
#include "shell/startup.h"

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "designers/form_designer.h"
#include "designers/menu_designer.h"
#include "designers/window_designer.h"
#include "dialogs/dialog_tables.h"
#include "kvkit.h"
#include "runtime/window_opener.h"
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

std::string directory_of(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

std::string program_directory(const char *argv0)
{
    if (const char *home = std::getenv("KORVANE_HOME"); home && *home)
        return home;
    char exe[4096];
    const ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (length > 0)
        return directory_of(std::string(exe, static_cast<std::size_t>(length)));
    return directory_of(argv0 ? argv0 : "");
}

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

    state.program_directory = program_directory(argv0);
    const std::string help_file = state.program_directory + "/KORVANE.HLP";
    HlpDef(help_file.c_str(), KEY_F1, 0x21, 0x21, 0x21, 0x2F, 0x1F, 1,
           runtime::standard_shadow);
    MsButton(MS_LEFT, KEY_ENTER);
    MsButton(MS_RIGHT, KEY_ESC);
    MsButton(MS_MIDDLE, KEY_F1);

    store::load_project_list();
    main_loop();
}

}  // namespace shell

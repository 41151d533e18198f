// shell/screen.cpp - desktop, screen lines and video mode.
#include "shell/screen.h"

#include "kvkit.h"
#include "runtime/window_opener.h"
#include "shell/menu_tables.h"
#include "shell/ui/message_box.h"
#include "designers/form_designer.h"
#include "designers/menu_designer.h"
#include "designers/window_designer.h"
#include "store/current.h"
#include "krvnkeys.def"

namespace shell {

namespace {

// Tags of the mIsc menu, Screen lines and Video mode items.
constexpr int tag_video_mode = 70;
constexpr int tag_screen_lines = 71;
constexpr int tag_test = 73;
constexpr int tag_43_lines = 53;
constexpr int tag_50_lines = 54;
constexpr int tag_colour = 68;

// Calls fn with the window record of every open object: windows, then the
// windows of forms, then those of menus.  fn answers false to stop.
template <class Fn>
bool each_open_window(Fn fn)
{
    store::Current &state = store::current();
    for (auto &w : state.open_windows)
        if (w->record && !fn(*w->record))
            return false;
    for (auto &f : state.open_forms)
        if (f->window && f->window->record && !fn(*f->window->record))
            return false;
    for (auto &m : state.open_menus)
        if (m->window && m->window->record && !fn(*m->window->record))
            return false;
    return true;
}

bool fits(const store::WindowRecord &w, int lines)
{
    if (w.bottom - w.top + 1 > lines)
        return false;
    return w.centre != 0 || w.bottom < lines;
}

}  // namespace

void paint_desktop(int fill, int attr) { VidFill(fill, attr); }

void switch_screen(int kind, int value)
{
    each_open_window([](store::WindowRecord &w) {
        if (Wactivate(w.handle) >= 0)
            Wclose();
        return true;
    });
    if (kind == 1)
        VidSetFlags(value == 0 ? (VidFlags() | VID_MONO) : (VidFlags() & ~VID_MONO));
    else if (kind == 2)
        VidLines(value);
    const store::Current &state = store::current();
    paint_desktop(state.desktop_fill(), state.desktop_attr());
    // Every open object again, each in a new kit window: the windows, then
    // each form's window with its fields, then each menu's with its items.
    store::Current &now = store::current();
    for (auto &w : now.open_windows)
        if (w->record)
            designers::window_redisplay(*w);
    for (auto &f : now.open_forms)
        if (f->window && f->window->record) {
            designers::window_redisplay(*f->window);
            designers::draw_fields(*f);
        }
    for (auto &m : now.open_menus)
        if (m->window && m->window->record) {
            designers::window_redisplay(*m->window);
            designers::draw_items(*m);
        }
}

bool open_windows_fit(int lines)
{
    return each_open_window([lines](const store::WindowRecord &w) { return fits(w, lines); });
}

void check_screen_lines()
{
    if (!open_windows_fit(MnuTag() == tag_43_lines ? 43 : 25)) {
        static const char *const refused_25[] = {
            "At least one window is larger than 25 lines, ",
            "or is set below the 25th line.  You will",
            "have to close that/those window(s) before", "switching to 25 screen lines.",
            nullptr};
        message_box(refused_25);
        return;
    }
    tag_command();
}

void screen_lines_menu_open()
{
    ItmDisable(tag_43_lines);
    ItmDisable(tag_50_lines);
    const int adapter = VidAdapter();
    if (adapter == 6 || adapter == 9)
        ItmEnable(tag_43_lines);
    if (adapter == 11)
        ItmEnable(tag_50_lines);
    if (VidRows() == 43 || VidRows() == 50)
        KeyPut(KEY_DNARROW);
    runtime::standard_shadow();
}

void video_mode_menu_open()
{
    if (VidAdapter() < 7)
        ItmDisable(tag_colour);
    runtime::standard_shadow();
}

void misc_menu_open()
{
    if (store::current().current_project == -1) {
        ItmDisable(tag_video_mode);
        ItmDisable(tag_screen_lines);
    }
    // "Test" tries out the object under the cursor.
    if (store::current().current_kind == -1)
        ItmDisable(tag_test);
    runtime::standard_shadow();
}

}  // namespace shell

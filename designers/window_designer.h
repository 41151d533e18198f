// designers/window_designer.h - the window designer: creating a window by
// pointing at its corners, the window menu's commands (colours, border,
// open function, title, function keys, size, move, centring), the window
// redisplay that reopens a window object with everything drawn in it, and
// closing the current window with the question whether to save it.
//
// The persistence and the form and menu designers are reached through the
// hooks below, which start-up sets; a hook left null does nothing.
#pragma once

#include <cstddef>
#include <string_view>

#include "designers/placing.h"
#include "store/records.h"

namespace designers {

struct DesignerHooks {
    // Saves a window object to the project's database (the window save).
    void (*save_window)(store::WindowObject &) = nullptr;
    // Draw a form's fields, or a menu's items, into its window (active),
    // in the window attribute of that window; the form and menu designers
    // provide them.
    void (*draw_fields)(store::FormObject &) = nullptr;
    void (*draw_items)(store::MenuObject &) = nullptr;
};
DesignerHooks &designer_hooks();

// F3: names a new window, lets the user place and size it, and makes it the
// current window.
void create_window_command();

// The window menu's items; each works on the current window and does
// nothing without one.
void window_colour_command();
void window_border_command();
void window_open_function_command();
void window_title_command();         // bordered windows only
void window_function_keys_command(); // one binding per run, until Escape
void window_size_command();
void window_move_command();
void window_centre_command();

// Opens the object's window from its record (new handle) with its title
// and strings, and the fields or items when the current kind is a form or
// a menu.
void window_redisplay(store::WindowObject &w);

// Draws the fields or items into the active window when w is the window
// of the current form (current kind 2) or menu (1): nothing for a
// stand-alone window, nor for a window opened while a form or menu is
// current.
void draw_owner_parts(store::WindowObject &w);

// Closes the current window (asking whether to save a changed one) and
// removes it from the open window list; nothing is current afterwards.
void close_window();

// What the close commands of windows, forms and menus share:
// the position of an object in its open list (the list's size when absent),
template <class List, class Object>
std::size_t open_position(const List &list, const Object *object)
{
    std::size_t index = 0;
    for (const auto &element : list) {
        if (element.get() == object)
            break;
        ++index;
    }
    return index;
}
// and, for an object whose changed flags are set, the question "This <what>
// has been changed, would you like to save the changes?" (Y on Enter):
// true when the user answered Y.
bool wants_saving(const store::WindowObject &w, std::string_view what);

}  // namespace designers

// The designers' test fixture: the headless kit with the designer's tables,
// a fresh current state, keys handed over one at a time whenever the
// designer waits for one (the screens seen then are kept), and helpers
// that put a window, a form or a menu on the screen as the current object
// and give them fields and items.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "designers/form_designer.h"
#include "designers/menu_designer.h"
#include "designers/placing.h"
#include "designers/window_designer.h"
#include "designers/window_text.h"
#include "dialogs/dialog_tables.h"
#include "headless.h"
#include "krvnkeys.def"
#include "kvkit.h"
#include "runtime/ui_tables.h"
#include "shell/menu_tables.h"
#include "shell/startup.h"
#include "store/current.h"

namespace designers_test {

namespace hl = kit::headless;

// The four corners in the order Wcorners takes them, so Frame{2, 3, 8, 15} has its top left at row
// 2, column 3. The defaulted comparison lets one EXPECT_EQ check all four.
struct Frame {
    int top, left, bottom, right;
    bool operator==(const Frame &) const = default;
};

// GoogleTest finds this through the argument's namespace and prints a failing Frame as
// (2,3)-(8,15) instead of as raw bytes.
inline std::ostream &operator<<(std::ostream &os, const Frame &f)
{
    return os << '(' << f.top << ',' << f.left << ")-(" << f.bottom << ',' << f.right << ')';
}

// A test opens its objects, queues keys and then calls a designer command. The command runs to its
// end inside that one call, so the keys it needs must be queued before it.
class Designer : public ::testing::Test {
protected:
    void SetUp() override
    {
        hl::start();
        shell::register_designer_tables();
        store::current() = store::Current{};
        // open_form and open_menu install hooks here; the reset keeps those of an earlier test in
        // the same process from drawing in this one.
        designers::designer_hooks() = designers::DesignerHooks{};
        // The screen is kept before the key goes in, so screens[0] shows what the first key
        // answered. One key per wait holds the later keys back until the next screen has been
        // kept. With the queue empty the screen is still recorded and nothing is pushed.
        hl::on_idle([this] {
            screens.push_back(hl::dump());
            if (!keys.empty()) {
                hl::push_key(keys.front());
                keys.pop_front();
            }
        });
    }
    void TearDown() override
    {
        // The callback holds this, so it is removed before the fixture goes away. The state is
        // then dropped while the kit is still running.
        hl::on_idle({});
        store::current() = store::Current{};
        hl::stop();
    }

    void press(std::initializer_list<int> list) { keys.insert(keys.end(), list); }
    // The braces choose the overload: press({KEY_ENTER, KEY_HOME}) queues two keys, while without
    // them the second argument would be taken as a repeat count.
    void press(int key, int times)
    {
        for (int i = 0; i < times; ++i)
            keys.push_back(key);
    }
    void type(std::string_view text)
    {
        // Where char is signed, a character above 0x7F would become a negative key code without
        // the cast.
        for (char ch : text)
            keys.push_back(static_cast<unsigned char>(ch));
    }

    // A window object with the given stored corners, open on the screen as
    // the current window; unchanged.
    store::WindowObject &open(int top, int left, int bottom, int right, int box = BOX_SNG,
                              int centre = 0)
    {
        auto object = std::make_unique<store::WindowObject>();
        object->record = store::new_record<store::WindowRecord>();
        store::WindowRecord &r = *object->record;
        std::memcpy(r.key.owner, "TEST                            ", 32);
        r.top = static_cast<int16_t>(top);
        r.left = static_cast<int16_t>(left);
        r.bottom = static_cast<int16_t>(bottom);
        r.right = static_cast<int16_t>(right);
        r.box_type = static_cast<int16_t>(box);
        r.centre = static_cast<int16_t>(centre);
        r.border_attr = 0x1F;
        r.window_attr = 0x17;
        r.shadow_attr = -1;
        r.title_pos = 1;
        store::Current &state = store::current();
        // Taken before the move, which leaves object null. The list then owns the window, and the
        // state holds plain pointers to it.
        store::WindowObject *raw = object.get();
        state.open_windows.append(std::move(object));
        designers::window_redisplay(*raw);
        state.window = raw;
        state.window_record = raw->record.get();
        state.current_kind = state.selection_kind = 0;
        return *raw;
    }

    // A form named FORM in a window with the given corners, on the screen
    // as the current form; unchanged.
    store::FormObject &open_form(int top, int left, int bottom, int right, int box = BOX_SNG)
    {
        auto form = std::make_unique<store::FormObject>();
        form->record = store::new_record<store::FormRecord>();
        form->window = std::make_unique<store::WindowObject>();
        form->window->record = store::new_record<store::WindowRecord>();
        store::WindowRecord &r = *form->window->record;
        std::memcpy(r.key.owner, "FORM                            ", 32);
        std::memcpy(form->record->key.owner, r.key.owner, 32);
        r.top = static_cast<int16_t>(top);
        r.left = static_cast<int16_t>(left);
        r.bottom = static_cast<int16_t>(bottom);
        r.right = static_cast<int16_t>(right);
        r.box_type = static_cast<int16_t>(box);
        r.border_attr = 0x1F;
        r.window_attr = 0x17;
        r.shadow_attr = -1;
        r.title_pos = 1;
        store::Current &state = store::current();
        store::FormObject *raw = form.get();
        state.open_forms.append(std::move(form));
        state.form = raw;
        state.form_record = raw->record.get();
        // The form owns this window, so state.window is set although open_windows gets no entry.
        state.window = raw->window.get();
        state.window_record = &r;
        state.current_kind = state.selection_kind = 2;
        // Set before the redisplay, so the hook is in place when the window is first drawn. The
        // form has no fields yet; tests that add some and need them visible call draw_fields
        // themselves.
        designers::designer_hooks().draw_fields = designers::draw_fields;
        designers::window_redisplay(*raw->window);
        return *raw;
    }

    // Appends without drawing the field or marking the form changed. The owner in the key is not
    // filled in, so a test that saves the form copies it there.
    static store::FieldRecord &add_field(store::FormObject &form, int row, int col,
                                         const char *name, const char *picture = "999")
    {
        auto f = store::new_record<store::FieldRecord>();
        f->key.type = store::type_field;
        // Takes the number, then advances the counter: on a new record the first field gets 0 and
        // next_field becomes 1.
        f->key.sequence = form.record->next_field++;
        f->row = static_cast<int16_t>(row);
        f->col = static_cast<int16_t>(col);
        std::string padded(name);
        // Pads or cuts to 32 characters, so the 33 bytes copied include the closing zero. "ONE"
        // becomes three letters and 29 blanks.
        padded.resize(32, ' ');
        std::memcpy(f->name, padded.c_str(), 33);
        std::strcpy(f->picture, picture);
        store::FieldRecord *raw = f.get();
        form.fields.append(std::move(f));
        return *raw;
    }

    // Kind 4 is a field, counted from 0 in the form's list. state.field is left as it was.
    static void select_field(int index)
    {
        store::current().selection_kind = 4;
        store::current().selection_index = index;
    }

    // A menu of the given type whose window is shown at the stored corners,
    // current (kind 1) and unchanged.
    store::MenuObject &open_menu(int type, int top, int left, int bottom, int right,
                                 int box = BOX_SNG)
    {
        auto menu = std::make_unique<store::MenuObject>();
        menu->window = std::make_unique<store::WindowObject>();
        menu->window->record = store::new_record<store::WindowRecord>();
        menu->record = store::new_record<store::MenuRecord>();
        store::WindowRecord &r = *menu->window->record;
        std::memcpy(r.key.owner, "MENU                            ", 32);
        r.key.type = store::type_menu_window;
        r.top = static_cast<int16_t>(top);
        r.left = static_cast<int16_t>(left);
        r.bottom = static_cast<int16_t>(bottom);
        r.right = static_cast<int16_t>(right);
        r.box_type = static_cast<int16_t>(box);
        r.border_attr = 0x1F;
        r.window_attr = 0x17;
        r.shadow_attr = -1;
        r.title_pos = 1;
        store::MenuRecord &m = *menu->record;
        std::memcpy(m.key.owner, r.key.owner, sizeof m.key.owner);
        m.key.type = store::type_menu;
        m.menu_type = static_cast<int16_t>(type);
        m.next_item = 4;
        store::Current &state = store::current();
        store::MenuObject *raw = menu.get();
        state.open_menus.append(std::move(menu));
        state.menu = raw;
        state.menu_record = raw->record.get();
        state.window = raw->window.get();
        state.window_record = raw->window->record.get();
        // Kind 0 is a window, 1 a menu and 2 a form; both kinds agree while the object itself is
        // selected.
        state.current_kind = state.selection_kind = 1;
        designers::designer_hooks().draw_items = designers::draw_items;
        designers::window_redisplay(*raw->window);
        return *raw;
    }

    // An item placed directly, as a loaded menu has it.
    static store::MenuItemRecord &add_item(store::MenuObject &menu, int row, int col,
                                           const char *text)
    {
        // The item gets no sequence number from next_item, and its owner stays as new_record made
        // it.
        auto item = store::new_record<store::MenuItemRecord>();
        item->key.type = store::type_menu_item;
        item->row = static_cast<int16_t>(row);
        item->col = static_cast<int16_t>(col);
        std::strcpy(item->string, text);
        store::MenuItemRecord *raw = item.get();
        menu.items.append(std::move(item));
        return *raw;
    }

    static void select_item(int index)
    {
        store::current().selection_kind = 5;
        store::current().selection_index = index;
    }

    // Asks the kit where the window with this handle stands, while stored() reads the record.
    // Checking both catches a window moved without its record, or the reverse.
    static Frame shown(const store::WindowRecord &r)
    {
        Frame f{};
        Wcorners(r.handle, &f.top, &f.left, &f.bottom, &f.right);
        return f;
    }
    static Frame stored(const store::WindowRecord &r)
    {
        return {r.top, r.left, r.bottom, r.right};
    }

    std::deque<int> keys;
    // One dump per wait, oldest first. Rows lie 81 characters apart, 80 columns and a separator,
    // so row 7, column 13 is at 7 * 81 + 13 = 580.
    std::vector<std::string> screens;
};

}  // namespace designers_test

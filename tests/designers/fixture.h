// The designers' test fixture: the headless kit with the designer's tables,
// a fresh current state, keys handed over one at a time whenever the
// designer waits for one (the screens seen then are kept), and a helper
// that puts a window object on the screen as the current window.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "designers/placing.h"
#include "designers/window_designer.h"
#include "designers/window_text.h"
#include "dialogs/dialog_tables.h"
#include "headless.h"
#include "krvnkeys.def"
#include "kvkit.h"
#include "runtime/ui_tables.h"
#include "shell/menu_tables.h"
#include "store/current.h"

namespace designers_test {

namespace hl = kit::headless;

struct Frame {
    int top, left, bottom, right;
    bool operator==(const Frame &) const = default;
};

inline std::ostream &operator<<(std::ostream &os, const Frame &f)
{
    return os << '(' << f.top << ',' << f.left << ")-(" << f.bottom << ',' << f.right << ')';
}

class Designer : public ::testing::Test {
protected:
    void SetUp() override
    {
        hl::start();
        runtime::register_tables(shell::window, dialogs::form, dialogs::field, dialogs::win_string,
                                 shell::func_key, shell::menu, shell::menu_item);
        store::current() = store::Current{};
        designers::designer_hooks() = designers::DesignerHooks{};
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
        hl::on_idle({});
        store::current() = store::Current{};
        hl::stop();
    }

    void press(std::initializer_list<int> list) { keys.insert(keys.end(), list); }
    void press(int key, int times)
    {
        for (int i = 0; i < times; ++i)
            keys.push_back(key);
    }
    void type(std::string_view text)
    {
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
        store::WindowObject *raw = object.get();
        state.open_windows.append(std::move(object));
        designers::window_redisplay(*raw);
        state.window = raw;
        state.window_record = raw->record.get();
        state.current_kind = state.selection_kind = 0;
        return *raw;
    }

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
    std::vector<std::string> screens;
};

}  // namespace designers_test

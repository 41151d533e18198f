// The mouse on the design screen, through the main loop: a click acts
// where it lands, a drag moves a window by its title, sizes it by its
// corner and moves a text, each as one step that Alt-U takes back and
// Alt-R takes again, clamped at the screen's edges; Alt-U with nothing to
// undo says so; the commands of one open property menu are steps apart.
#include <cstring>
#include <memory>
#include <string>

#include "designers/window_designer.h"
#include "shell/main_loop.h"
#include "shell_fixture.h"
#include "store/current.h"

namespace shell_test {
namespace {

constexpr int key_alt_u = 0x1600, key_alt_r = 0x1300;

class Mouse : public Shell {
protected:
    void SetUp() override
    {
        Shell::SetUp();
        store::current().current_project = 0;
    }

    // A stand-alone window on the screen, as the designer shows one.
    store::WindowObject &window(const char *name, int top, int left, int bottom, int right)
    {
        auto object = std::make_unique<store::WindowObject>();
        object->record = store::new_record<store::WindowRecord>();
        store::WindowRecord &r = *object->record;
        std::memset(r.key.owner, ' ', store::name_length);
        std::memcpy(r.key.owner, name, std::strlen(name));
        r.top = static_cast<int16_t>(top);
        r.left = static_cast<int16_t>(left);
        r.bottom = static_cast<int16_t>(bottom);
        r.right = static_cast<int16_t>(right);
        r.box_type = BOX_DBL;
        r.border_attr = r.window_attr = 0x1E;
        r.shadow_attr = -1;
        r.title_pos = 1;
        store::WindowObject *raw = object.get();
        store::current().open_windows.append(std::move(object));
        designers::window_redisplay(*raw);
        return *raw;
    }

    // One turn of the main loop reading the queued events and keys.
    void turn() { shell::main_loop_turn(cursor); }

    void drag(int row, int col, int to_row, int to_col)
    {
        hl::push_mouse(MS_PRESS, row, col, MS_LEFT);
        hl::push_mouse(MS_DRAG, (row + to_row) / 2, (col + to_col) / 2, MS_LEFT);
        hl::push_mouse(MS_DRAG, to_row, to_col, MS_LEFT);
        hl::push_mouse(MS_RELEASE, to_row, to_col, MS_LEFT);
        turn();
    }

    shell::LoopCursor cursor{.row = 20, .col = 70};
};

struct Corners {
    int top, left, bottom, right;
    bool operator==(const Corners &) const = default;
};

Corners stored(const store::WindowObject &w)
{
    return {w.record->top, w.record->left, w.record->bottom, w.record->right};
}

Corners shown(const store::WindowObject &w)
{
    Corners c{};
    Wcorners(w.record->handle, &c.top, &c.left, &c.bottom, &c.right);
    return c;
}

// The click acts on what lies under it, wherever the cursor was before.
TEST_F(Mouse, AClickActsWhereItLands)
{
    store::Current &state = store::current();
    window("A", 2, 2, 8, 30);
    store::WindowObject &b = window("B", 10, 40, 16, 70);
    bool menu = false;
    hl::push_mouse(MS_PRESS, 12, 50, MS_LEFT);
    hl::push_mouse(MS_RELEASE, 12, 50, MS_LEFT);
    hl::on_idle([&] {
        menu = find_row("window Color") != -1;
        hl::push_key(key_esc);
        hl::on_idle({});
    });
    turn();
    EXPECT_TRUE(menu) << "the window menu of B";
    EXPECT_EQ(state.window, &b);
    EXPECT_EQ(cursor.row, 12);
    EXPECT_EQ(cursor.col, 50);

    // On the desktop: nothing is selected there.
    bool told = false;
    hl::push_mouse(MS_PRESS, 20, 5, MS_LEFT);
    hl::push_mouse(MS_RELEASE, 20, 5, MS_LEFT);
    hl::on_idle([&] {
        told = find_row("No object is selected.  You") != -1;
        hl::push_key(key_enter);
        hl::on_idle({});
    });
    turn();
    EXPECT_TRUE(told);

    // The right button opens the menu bar with the clicked window current.
    bool bar = false;
    hl::push_mouse(MS_PRESS, 3, 10, MS_RIGHT);
    hl::on_idle([&] {
        bar = find_in_row(0, "Project") == 1;
        hl::push_key(key_esc);
        hl::on_idle({});
    });
    turn();
    EXPECT_TRUE(bar);
    EXPECT_EQ(state.current_kind, 0);
    EXPECT_NE(state.window, &b);
}

// The description of the selected item, shown on the last row, is no part
// of the design: a click on it acts on what lies beneath (the desktop).
TEST_F(Mouse, AClickOnAnItemsDescriptionActsOnWhatLiesBeneath)
{
    store::Current &state = store::current();
    auto menu = std::make_unique<store::MenuObject>();
    menu->window = std::make_unique<store::WindowObject>();
    menu->window->record = store::new_record<store::WindowRecord>();
    menu->record = store::new_record<store::MenuRecord>();
    store::WindowRecord &r = *menu->window->record;
    std::memset(r.key.owner, ' ', store::name_length);
    std::memcpy(r.key.owner, "BAR", 3);
    r.top = 2;
    r.left = 2;
    r.bottom = 4;
    r.right = 40;
    r.box_type = BOX_SNG;
    r.border_attr = r.window_attr = 0x1E;
    r.shadow_attr = -1;
    menu->record->text_row = 24;
    menu->record->text_attr = 0x1F;
    auto item = store::new_record<store::MenuItemRecord>();
    item->col = 1;
    std::strcpy(item->string, "File");
    std::strcpy(item->text_line, "File commands");
    menu->items.append(std::move(item));
    store::MenuObject *raw = menu.get();
    state.open_menus.append(std::move(menu));
    designers::window_redisplay(*raw->window);

    cursor = {.row = 3, .col = 3};
    hl::push_key(key_right);
    turn();
    ASSERT_EQ(state.selection_kind, 5) << "the item is selected";
    ASSERT_EQ(find_in_row(24, "File commands"), 0) << "its description shows";

    std::string shown_menu;
    hl::push_mouse(MS_PRESS, 24, 3, MS_LEFT);
    hl::push_mouse(MS_RELEASE, 24, 3, MS_LEFT);
    hl::on_idle([&] {
        if (find_row("No object is selected.  You") != -1)
            shown_menu = "message";
        else if (find_row("menu Item") != -1)
            shown_menu = "item menu";
        hl::push_key(key_esc);
        hl::on_idle({});
    });
    turn();
    EXPECT_EQ(shown_menu, "message");
    EXPECT_EQ(state.selection_kind, -1);
}

TEST_F(Mouse, DragsMoveAndSizeAWindowAsStepsForUndoAndRedo)
{
    store::WindowObject &w = window("MAIN", 5, 10, 12, 32);
    drag(5, 15, 9, 35);  // by the title row: the corner keeps its offset
    EXPECT_EQ(stored(w), (Corners{9, 30, 16, 52}));
    EXPECT_EQ(shown(w), stored(w));
    EXPECT_NE(w.changed & store::changed_window, 0);
    EXPECT_EQ(find_row("Move cursor to set desired window position."), -1) << "prompt closed";

    hl::push_key(key_alt_u);
    turn();
    EXPECT_EQ(stored(w), (Corners{5, 10, 12, 32}));
    EXPECT_EQ(shown(w), stored(w));
    EXPECT_EQ(w.changed, 0);
    hl::push_key(key_alt_r);
    turn();
    EXPECT_EQ(stored(w), (Corners{9, 30, 16, 52}));

    // Beyond the screen the window stops at its edge, as under the keys.
    drag(9, 31, 40, 200);
    EXPECT_EQ(stored(w), (Corners{17, 57, 24, 79}));
    // By the bottom-right corner: the size.
    drag(24, 79, 20, 70);
    EXPECT_EQ(stored(w), (Corners{17, 57, 20, 70}));
    hl::push_key(key_alt_u);
    turn();
    EXPECT_EQ(stored(w), (Corners{17, 57, 24, 79}));
}

TEST_F(Mouse, ATextDragsWithinItsWindowAndAnEmptyDragDoesNothing)
{
    store::WindowObject &w = window("MAIN", 5, 10, 12, 40);
    auto s = store::new_record<store::StringRecord>();
    s->row = 1;
    s->col = 2;
    s->attr = 0x1E;
    std::strcpy(s->text, "Hello");
    w.strings.append(std::move(s));
    designers::window_redisplay(w);
    const store::StringRecord &text = **w.strings.first();

    drag(7, 14, 9, 20);  // took hold of the second letter
    EXPECT_EQ(+text.row, 3);
    EXPECT_EQ(+text.col, 8);
    EXPECT_EQ(hl::row_text(9).substr(19, 5), "Hello");
    drag(9, 19, 9, 70);  // stops at the interior's right edge, column 39
    EXPECT_EQ(+text.col, 39 - 11 - 5 + 1);

    // The interior holds nothing else to drag; the desktop nothing at all.
    const Corners before = stored(w);
    drag(10, 35, 11, 36);
    drag(20, 5, 22, 9);
    EXPECT_EQ(stored(w), before);
    EXPECT_EQ(+text.col, 24);
}

// The property menu stays open between its commands: each command ended in
// it is a step of its own, which Alt-U takes back alone and names.
TEST_F(Mouse, EveryCommandOfOnePropertyMenuIsAStepOfItsOwn)
{
    store::WindowObject &w = window("MAIN", 5, 10, 12, 40);
    cursor = {.row = 8, .col = 20};
    hl::push_key(key_right);  // the hit test finds the window
    turn();
    hl::push_keys({key_f5, 't'});
    hl::push_text("Main");
    hl::push_keys({0x1C0A, 'm', key_right, key_right, key_enter, key_esc});
    turn();
    ASSERT_EQ(std::string(w.record->title), "Main");
    ASSERT_EQ(stored(w), (Corners{5, 12, 12, 42}));

    struct Expected {
        int key;
        const char *note;
        const char *title;
        Corners corners;
    };
    const Expected steps[] = {
        {key_alt_u, "Undone: move window", "Main", {5, 10, 12, 40}},
        {key_alt_u, "Undone: window title", "", {5, 10, 12, 40}},
        {key_alt_r, "Redone: window title", "Main", {5, 10, 12, 40}},
        {key_alt_r, "Redone: move window", "Main", {5, 12, 12, 42}},
    };
    for (const Expected &step : steps) {
        bool noted = false;
        hl::push_key(step.key);
        hl::on_idle([&] {
            noted = find_in_row(VidRows() - 1, step.note) != -1;
            hl::on_idle({});
        });
        turn();
        EXPECT_TRUE(noted) << step.note;
        EXPECT_EQ(std::string(w.record->title), step.title) << step.note;
        EXPECT_EQ(stored(w), step.corners) << step.note;
    }
}

TEST_F(Mouse, UndoWithNothingToUndoSaysSo)
{
    window("MAIN", 5, 10, 12, 40);
    const std::string before = screen();
    bool told = false;
    hl::push_key(key_alt_u);
    hl::on_idle([&] {
        told = find_in_row(VidRows() - 1, "Nothing to undo") != -1;
        hl::on_idle({});
    });
    turn();
    EXPECT_TRUE(told);
    EXPECT_EQ(screen(), before);
}

}  // namespace
}  // namespace shell_test

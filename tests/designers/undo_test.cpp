// Undo and redo over every kind of design command, run as the main loop
// runs them (each inside a change recorder): undoing step by step gives
// back the exact records and changed flags of every earlier state, redoing
// gives back the later ones, and the bottom line names each step.  Also the
// making and the unsaved closing of an object, saving in between, and the
// refusals.
#include <functional>

#include "designers/field_order.h"
#include "designers/undo.h"
#include "fixture.h"
#include "store/history.h"

namespace designers_test {
namespace {

struct State {
    store::ObjectImage image;
    uint16_t changed;
};

State state_of(const store::OpenDesign &d) { return {store::image_of(d), d.window->changed}; }

template <class Record>
bool same_records(const std::vector<Record> &a, const std::vector<Record> &b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof a[i]) != 0)
            return false;
    return true;
}

template <class Record>
bool same_owner(const std::optional<Record> &a, const std::optional<Record> &b)
{
    return a.has_value() == b.has_value() && (!a || std::memcmp(&*a, &*b, sizeof *a) == 0);
}

// Every byte of every record, in list order; only the kit handle of the
// window may differ (a window drawn again gets a new one).
void expect_same(const State &got, const State &want, const std::string &when)
{
    store::WindowRecord a = got.image.window, b = want.image.window;
    a.handle = b.handle = 0;
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "window record " << when;
    EXPECT_TRUE(same_records(got.image.strings, want.image.strings)) << "strings " << when;
    EXPECT_TRUE(same_records(got.image.func_keys, want.image.func_keys)) << "keys " << when;
    EXPECT_TRUE(same_owner(got.image.form, want.image.form)) << "form record " << when;
    EXPECT_TRUE(same_records(got.image.fields, want.image.fields)) << "fields " << when;
    EXPECT_TRUE(same_owner(got.image.menu, want.image.menu)) << "menu record " << when;
    EXPECT_TRUE(same_records(got.image.items, want.image.items)) << "items " << when;
    EXPECT_EQ(got.changed, want.changed) << "changed flags " << when;
}

void select(int kind, int index)
{
    store::current().selection_kind = kind;
    store::current().selection_index = index;
}

class Undo : public Designer {
protected:
    struct Step {
        const char *what;               // what the bottom line names
        std::function<void()> run;      // keys, selection, the command
    };

    // A command as the main loop runs it.
    static void recorded(const std::function<void()> &command)
    {
        designers::ChangeRecorder recorder;
        command();
        recorder.finish();
    }

    bool noted(std::string_view text) const
    {
        return !screens.empty() && screens.back().find(text) != std::string::npos;
    }

    // Runs the steps on the current object, then undoes them all and
    // redoes them all, checking every state on the way.
    void walk(const store::OpenDesign &d, const std::vector<Step> &steps)
    {
        std::vector<State> states{state_of(d)};
        for (const Step &step : steps) {
            recorded(step.run);
            states.push_back(state_of(d));
            EXPECT_NE(store::image_differences(states[states.size() - 2].image, states.back().image), 0)
                << step.what << " changed nothing";
            EXPECT_TRUE(keys.empty()) << step.what << " left keys unread";
            keys.clear();
        }
        for (std::size_t i = steps.size(); i-- > 0;) {
            designers::undo_command();
            expect_same(state_of(d), states[i], std::string("after undoing ") + steps[i].what);
            EXPECT_TRUE(noted(std::string("Undone: ") + steps[i].what)) << steps[i].what;
        }
        designers::undo_command();
        EXPECT_TRUE(noted("Nothing to undo"));
        expect_same(state_of(d), states.front(), "after nothing to undo");
        for (std::size_t i = 0; i < steps.size(); ++i) {
            designers::redo_command();
            expect_same(state_of(d), states[i + 1], std::string("after redoing ") + steps[i].what);
            EXPECT_TRUE(noted(std::string("Redone: ") + steps[i].what)) << steps[i].what;
        }
        designers::redo_command();
        EXPECT_TRUE(noted("Nothing to redo"));
    }
};

TEST_F(Undo, EveryWindowAndTextCommandUndoesAndRedoesToTheExactRecords)
{
    store::WindowObject &w = open(2, 3, 12, 40);
    walk(store::design_of(w), {
        {"add text", [&] { type("Hi"); press({KEY_ENTER}); CurSet(4, 6); designers::string_command(); }},
        {"move text", [&] { select(3, 0); press({KEY_DNARROW, KEY_RARROW, KEY_ENTER}); designers::move_string_command(); }},
        {"centre text", [&] { select(3, 0); designers::uncenter_string_command(); }},
        {"retype text", [&] { select(3, 0); type("!"); press({KEY_ENTER}); CurSet(5, 6); designers::string_command(); }},
        {"recolour text", [&] { select(3, 0); type("RED"); press({CTRL_ENTER}); designers::string_colour_command(); }},
        {"delete text", [&] { select(3, 0); designers::delete_string_command(); }},
        {"move window", [&] { press({KEY_DNARROW, KEY_RARROW, KEY_ENTER}); designers::window_move_command(); }},
        {"size window", [&] { press({KEY_DNARROW, KEY_ENTER}); designers::window_size_command(); }},
        {"centre window", [&] { press({KEY_DNARROW, KEY_ENTER}); designers::window_centre_command(); }},
        {"window colour", [&] { type("RED"); press({CTRL_ENTER}); designers::window_colour_command(); }},
        {"window border", [&] { type("BOX_DBL"); press({CTRL_ENTER}); designers::window_border_command(); }},
        {"window title", [&] { type("Hello"); press({CTRL_ENTER}); designers::window_title_command(); }},
        {"open function", [&] { type("OpenIt"); press({CTRL_ENTER}); designers::window_open_function_command(); }},
        {"function keys", [&] {
             press({KEY_F2, KEY_F3, KEY_F9});
             type("DoIt");
             press({CTRL_ENTER, KEY_ESC});
             designers::window_function_keys_command();
         }},
    });
}

TEST_F(Undo, EveryFormAndFieldCommandUndoesAndRedoesToTheExactRecords)
{
    store::FormObject &form = open_form(3, 5, 14, 50);
    add_field(form, 0, 0, "AA");
    walk(store::design_of(form), {
        {"add field", [&] {
             press({KEY_ENTER, KEY_ENTER, KEY_ENTER});
             type("UUU");
             press({CTRL_ENTER});
             CurSet(6, 8);
             designers::new_field_command();
         }},
        {"field properties", [&] {
             select(4, 1);
             press({KEY_ENTER, KEY_ENTER, KEY_ENTER});
             type("999");
             press({CTRL_ENTER});
             designers::field_properties_command();
         }},
        {"move field", [&] { select(4, 1); press({KEY_DNARROW, KEY_ENTER}); designers::move_field_command(); }},
        {"field order", [&] { press({KEY_F10}); designers::custom_order_command(); }},
        {"field order", [&] { designers::natural_order_command(); }},
        {"form properties", [&] { type("LoadIt"); press({CTRL_ENTER}); designers::form_properties_command(); }},
        {"add text", [&] { type("Name:"); press({KEY_ENTER}); CurSet(8, 8); designers::string_command(); }},
        {"delete field", [&] { select(4, 0); designers::delete_field_command(); }},
        {"move window", [&] { press({KEY_UPARROW, KEY_ENTER}); designers::window_move_command(); }},
    });
}

TEST_F(Undo, EveryMenuAndItemCommandUndoesAndRedoesToTheExactRecords)
{
    store::MenuObject &menu = open_menu(1, 2, 2, 10, 30);
    add_item(menu, 0, 1, "File");
    designers::draw_items(menu);
    walk(store::design_of(menu), {
        {"add item", [&] { type("Edit"); press({CTRL_ENTER}); CurSet(5, 4); designers::new_menu_item_command(); }},
        {"item properties", [&] { select(5, 1); type("Edit more"); press({CTRL_ENTER}); designers::item_properties_command(); }},
        {"move item", [&] { select(5, 1); press({KEY_DNARROW, KEY_ENTER}); designers::move_item_command(); }},
        {"menu properties", [&] { type("MNU_HOR"); press({CTRL_ENTER}); designers::menu_properties_command(); }},
        {"window colour", [&] { type("RED"); press({CTRL_ENTER}); designers::window_colour_command(); }},
        {"delete item", [&] { select(5, 0); designers::delete_item_command(); }},
    });
}

// Making a window is a step: undone, the window leaves the screen and its
// list (set aside); redone, it comes back with its records.  Closing it
// unsaved is one too.
TEST_F(Undo, MakingAndClosingUnsavedAreStepsToo)
{
    store::Current &state = store::current();
    state.open_project.window_defaults = {.centre = 0, .box_type = BOX_SNG, .border_attr = 0x1E,
                                          .window_attr = 0x1F, .shadow_attr = -1, .unused_10 = 0,
                                          .title_pos = 1, .title_attr = 0x1F, .fill_char = ' ',
                                          .unused_17 = {}};
    type("W1");
    press({KEY_ENTER, KEY_ENTER, KEY_DNARROW, KEY_RARROW, KEY_ENTER});
    CurSet(4, 4);
    recorded(designers::create_window_command);
    ASSERT_EQ(state.open_windows.size(), 1u);
    store::WindowObject *w = state.open_windows.first()->get();
    const State made = state_of(store::design_of(*w));
    EXPECT_EQ(made.changed, store::changed_never_stored | store::changed_window);

    designers::undo_command();
    EXPECT_TRUE(noted("Undone: make window"));
    EXPECT_TRUE(state.open_windows.empty());
    EXPECT_EQ(Wfind(4, 4), -1);
    EXPECT_EQ(state.current_kind, -1);
    designers::redo_command();
    EXPECT_TRUE(noted("Redone: make window"));
    ASSERT_EQ(state.open_windows.size(), 1u);
    expect_same(state_of(store::design_of(*state.open_windows.first()->get())), made, "remade");
    EXPECT_NE(Wfind(4, 4), -1);

    press({int{'n'}});
    recorded(designers::close_window);
    EXPECT_TRUE(state.open_windows.empty());
    EXPECT_EQ(Wfind(4, 4), -1);
    designers::undo_command();
    EXPECT_TRUE(noted("Undone: close window"));
    ASSERT_EQ(state.open_windows.size(), 1u);
    expect_same(state_of(store::design_of(*state.open_windows.first()->get())), made, "reopened");
    EXPECT_EQ(state.window, state.open_windows.first()->get()) << "the object is current again";
    designers::redo_command();
    EXPECT_TRUE(noted("Redone: close window"));
    EXPECT_TRUE(state.open_windows.empty());

    // A new change forgets nothing of the closed window, but a window whose
    // making was undone is gone for good once something else changes.
    designers::undo_command();
    designers::undo_command();
    EXPECT_TRUE(state.open_windows.empty());
    EXPECT_EQ(state.set_aside.size(), 1u);
    store::WindowObject &other = open(14, 40, 18, 60);
    recorded([&] { press({KEY_DNARROW, KEY_ENTER}); designers::window_move_command(); });
    EXPECT_TRUE(state.set_aside.empty());
    state.current_kind = -1;
    designers::redo_command();
    EXPECT_TRUE(noted("Nothing to redo"));
    EXPECT_EQ(state.open_windows.size(), 1u);
    EXPECT_EQ(state.open_windows.first()->get(), &other);
}

// Saving keeps the steps; the changed flags follow them: 0 back at the
// saved records, the parts that differ from them elsewhere.
TEST_F(Undo, AfterASaveTheChangedFlagsFollowTheStoredRecords)
{
    store::WindowObject &w = open(2, 3, 12, 40);
    const store::OpenDesign d = store::design_of(w);
    recorded([&] { type("One"); press({KEY_ENTER}); CurSet(4, 6); designers::string_command(); });
    recorded([&] { press({KEY_DNARROW, KEY_ENTER}); designers::window_move_command(); });
    EXPECT_EQ(w.changed, store::changed_strings | store::changed_window);
    w.changed = 0;  // what saving does
    store::mark_saved(d);
    designers::undo_command();
    EXPECT_EQ(w.changed, store::changed_window) << "only the window differs from what is stored";
    designers::undo_command();
    EXPECT_EQ(w.changed, store::changed_window | store::changed_strings);
    EXPECT_TRUE(w.strings.empty());
    designers::redo_command();
    designers::redo_command();
    EXPECT_EQ(w.changed, 0) << "back at the stored records";
}

// An object keeps its last store::history_levels steps (well over a
// hundred); older ones go, and undoing stops at the oldest kept.
TEST_F(Undo, ManyLevelsAreKeptAndTheOldestGo)
{
    store::WindowObject &w = open(2, 3, 6, 20);
    const std::size_t moves = store::history_levels + 30;
    std::vector<int16_t> lefts{w.record->left};
    for (std::size_t i = 0; i < moves; ++i) {
        recorded([&] {
            press({i % 40 < 20 ? KEY_RARROW : KEY_LARROW, KEY_ENTER});
            designers::window_move_command();
        });
        lefts.push_back(int16_t{w.record->left});
    }
    ASSERT_GE(store::history_levels, 100u);
    for (std::size_t i = 0; i < store::history_levels; ++i) {
        designers::undo_command();
        ASSERT_EQ(int16_t{w.record->left}, lefts[moves - 1 - i]) << "undo " << i + 1;
    }
    designers::undo_command();
    EXPECT_TRUE(noted("Nothing to undo"));
    EXPECT_EQ(int16_t{w.record->left}, lefts[moves - store::history_levels]);
    EXPECT_NE(w.changed, 0) << "still moved from where it was loaded";
}

// A step that cannot be taken stays, and the bottom line says why.
TEST_F(Undo, AStepWhoseObjectCannotComeBackStays)
{
    store::Current &state = store::current();
    open(2, 3, 12, 40);
    recorded([&] { press({KEY_DNARROW, KEY_ENTER}); designers::window_move_command(); });
    press({int{'n'}});
    recorded(designers::close_window);
    open(2, 3, 12, 40);  // another window of the same name, TEST
    state.current_kind = -1;
    designers::undo_command();
    EXPECT_TRUE(noted("Cannot undo close window: an object named TEST is open."));
    EXPECT_EQ(state.set_aside.size(), 1u);
    EXPECT_EQ(state.open_windows.size(), 1u);
}

}  // namespace
}  // namespace designers_test

// Tests of the window opener, the form runner and the menu runner, on small
// tables of their own and the real kit over the headless backend.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless.h"
#include "kvkit.h"
#include "runtime/form_runner.h"
#include "runtime/menu_runner.h"
#include "runtime/ui_tables.h"
#include "runtime/window_opener.h"

namespace {

using namespace runtime;
namespace hl = kit::headless;

constexpr int key_enter = 0x1C0D, key_esc = 0x011B, key_right = 0x4D00;
constexpr int key_up = 0x4800, key_down = 0x5000;

std::vector<std::string> &log()
{
    static std::vector<std::string> entries;
    return entries;
}

class Runtime : public ::testing::Test {
protected:
    void SetUp() override
    {
        log().clear();
        current_form = -1;
        hl::start();
    }
    void TearDown() override
    {
        hl::on_idle({});
        hl::stop();
    }
};

// ---- window opener --------------------------------------------------------

WINDOW bare_window[1];

TEST_F(Runtime, BareRowOpensOnlyTheWindow)
{
    KBND *sentinel = reinterpret_cast<KBND *>(0x1);
    bare_window[0] = {.centre = 0, .top = 5, .left = 10, .bottom = 9, .right = 30,
                      .border_type = BOX_SNG, .border_attr = 0x1E, .text_attr = 0x1E,
                      .saved_keys = sentinel, .title = nullptr, .shadow_attr = -1};
    register_tables(bare_window, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    const kit::Cell beside = hl::cell(6, 31);

    const int handle = open_window(0);
    ASSERT_GT(handle, 0);
    EXPECT_EQ(bare_window[0].handle, handle);
    EXPECT_EQ(Wactive(), handle);
    // No shadow, no title on the frame, the key bindings untouched.
    EXPECT_EQ(hl::cell(6, 31), beside);
    EXPECT_EQ(hl::cell(10, 12), hl::cell(10, 13));
    EXPECT_EQ(hl::row_text(5).substr(10, 21), "\xDA" + std::string(19, '\xC4') + "\xBF");
    EXPECT_EQ(bare_window[0].saved_keys, sentinel);
}

TEST_F(Runtime, FailedOpenLeavesMinusOne)
{
    bare_window[0] = {.top = 20, .left = 70, .bottom = 30, .right = 90,
                      .border_type = BOX_SNG, .title = "never", .shadow_attr = 8};
    register_tables(bare_window, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(open_window(0), -1);
    EXPECT_EQ(bare_window[0].handle, -1);
}

TEST_F(Runtime, CentredTitleOffsetIsHalfWidthMinusHalfLength)
{
    // 40 columns wide, a 14-character title: 20 - 7 = 13 from the left edge.
    bare_window[0] = {.top = 2, .left = 5, .bottom = 8, .right = 44, .border_type = BOX_DBL,
                      .border_attr = 0x1E, .text_attr = 0x1E, .title_offset = -1,
                      .title_attr = 0x1F, .title = " Window Color ", .shadow_attr = -1};
    register_tables(bare_window, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_GT(open_window(0), 0);
    EXPECT_EQ(hl::row_text(2).substr(5 + 13, 14), " Window Color ");
    EXPECT_EQ(hl::cell(2, 5 + 13).attr, 0x1F);
    EXPECT_EQ(hl::row_text(2)[5 + 12], '\xCD');
}

TEST_F(Runtime, TitleOnBottomBorderAtGivenOffset)
{
    bare_window[0] = {.top = 2, .left = 5, .bottom = 8, .right = 44, .border_type = BOX_SNG,
                      .title_border = 1, .title_offset = 3, .title_attr = 0x4F,
                      .title = "low", .shadow_attr = -1};
    register_tables(bare_window, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_GT(open_window(0), 0);
    EXPECT_EQ(hl::row_text(8).substr(8, 3), "low");
}

WINDOW full_window[1];
const WIN_STRING full_texts[] = {
    {.centred = 0, .row = 0, .col = 2, .attr = 0x1A, .text = "left"},
    {.text = nullptr},  // a gap row is never drawn
    {.centred = 1, .row = 2, .col = 99, .attr = 0x1B, .text = "mid"},
};
void bound_key_fn() { log().push_back("bound"); }
const FUNC_KEY full_keys[] = {{.key = 0x3C00, .pass_key = 0, .fn = bound_key_fn}};

// The open function runs last: texts, shadow and keys are all in place.
void full_open_fn()
{
    const bool texts = hl::row_text(11).substr(13, 4) == "left" &&
                       hl::row_text(13).substr(19, 3) == "mid";
    const bool shadow = hl::cell(12, 31).attr == 0x08;
    const bool keys = full_window[0].saved_keys != nullptr;
    log().push_back(std::string("open ") + (texts ? "texts " : "") + (shadow ? "shadow " : "") +
                    (keys ? "keys" : ""));
}

TEST_F(Runtime, CompleteRowDrawsTextsShadowKeysThenOpenFunction)
{
    // Interior columns 11..29 (19 wide): "mid" centred starts at 11 + 8.
    full_window[0] = {.top = 10, .left = 10, .bottom = 16, .right = 30,
                      .border_type = BOX_SNG, .border_attr = 0x1E, .text_attr = 0x1E,
                      .first_key = 0, .key_count = 1, .first_string = 0, .string_count = 3,
                      .title = nullptr, .shadow_attr = 8, .open_fn = full_open_fn};
    register_tables(full_window, nullptr, nullptr, full_texts, full_keys, nullptr, nullptr);
    ASSERT_GT(open_window(0), 0);
    ASSERT_EQ(log(), (std::vector<std::string>{"open texts shadow keys"}));
    EXPECT_EQ(hl::cell(11, 13).attr, 0x1A);
    EXPECT_EQ(hl::cell(13, 19).attr, 0x1B);
    // The window's key is the only binding now; the old list is kept.
    hl::push_keys({0x3C00, 'x'});
    EXPECT_EQ(KeyGet(), 'x');
    EXPECT_EQ(log().back(), "bound");
    KbndFree(KbndExchange(full_window[0].saved_keys));
}

// ---- form runner ----------------------------------------------------------

WINDOW form_windows[2];
FORM forms[2];
FIELD fields[3];
std::vector<int> seen_current;

void outer_before()
{
    seen_current.push_back(current_form);
    if (log().empty()) {
        log().push_back("inner");
        hl::push_key(key_enter);
        run_form(1);
        seen_current.push_back(current_form);
    }
}
void inner_load() { seen_current.push_back(current_form); }
void outer_unload(int result)
{
    // The window is still open and the buffer still there.
    const char *buffer = form_buffer(0, 0);
    log().push_back("unload " + std::to_string(result) + " " +
                    (Wactive() == form_windows[0].handle ? "open " : "closed ") +
                    (buffer ? "[" + std::string(buffer) + "]" : "none"));
}

void set_up_forms()
{
    seen_current.clear();
    form_windows[0] = {.top = 3, .left = 3, .bottom = 10, .right = 40, .border_type = BOX_DBL,
                       .border_attr = 0x1E, .text_attr = 0x1E, .shadow_attr = -1};
    form_windows[1] = {.top = 12, .left = 3, .bottom = 16, .right = 40,
                       .border_type = BOX_SNG, .border_attr = 0x30, .text_attr = 0x30,
                       .shadow_attr = -1};
    forms[0] = {.window = 0, .field_attr = 0x70, .entry_mode = FLD_CHG, .first_field = 0,
                .field_count = 2, .unload_fn = outer_unload};
    forms[1] = {.window = 1, .field_attr = 0x70, .entry_mode = FLD_CHG, .first_field = 2,
                .field_count = 1, .load_fn = inner_load};
    fields[0] = {.row = 1, .col = 2, .flags = 0x10000, .before_fn = outer_before,
                 .picture = "XXXXX"};
    fields[1] = {.row = 2, .col = 2, .flags = 0x10000, .picture = "999"};
    fields[2] = {.row = 1, .col = 2, .flags = 0x10000, .picture = "XX"};
    register_tables(form_windows, forms, fields, nullptr, nullptr, nullptr, nullptr);
}

TEST_F(Runtime, NestedFormLeavesOuterFormCurrentAndUnloadsBeforeClosing)
{
    set_up_forms();
    const int before = Wactive();
    hl::push_keys({key_esc});
    EXPECT_EQ(run_form(0), -1);
    // Outer before function (0), inner load (1), back in outer (0) and the
    // before function again when the cursor returns to the field.
    ASSERT_GE(seen_current.size(), 3u);
    EXPECT_EQ(seen_current[0], 0);
    EXPECT_EQ(seen_current[1], 1);
    EXPECT_EQ(seen_current[2], 0);
    EXPECT_EQ(current_form, -1);
    // Without a load function the buffers are blank; Esc reaches unload.
    EXPECT_EQ(log().back(), "unload -1 open [     ]");
    EXPECT_EQ(forms[0].buffers, nullptr);
    EXPECT_EQ(forms[1].buffers, nullptr);
    EXPECT_EQ(Wactive(), before);
}

TEST_F(Runtime, AcceptedFormHandsEntGetResultToUnload)
{
    set_up_forms();
    log().push_back("no inner");
    hl::push_text("ab");
    hl::push_keys({key_enter, key_enter});
    const int result = run_form(0);
    EXPECT_NE(result, -1);
    EXPECT_EQ(log().back(), "unload " + std::to_string(result) + " open [ab   ]");
}

TEST_F(Runtime, CurrentFieldIndexIsPositionWithinTheForm)
{
    set_up_forms();
    static int position = -2;
    fields[2].before_fn = [] { position = current_field_index(); };
    hl::push_key(key_esc);
    run_form(1);
    EXPECT_EQ(position, 0);
    fields[2].before_fn = nullptr;
}

TEST_F(Runtime, FailedSetUpClosesWindowAndRestoresCurrentForm)
{
    set_up_forms();
    fields[1].picture = "\"only text\"";  // no input positions
    current_form = 7;
    const int before = Wactive();
    EXPECT_EQ(run_form(0), -1);
    EXPECT_EQ(current_form, 7);
    EXPECT_EQ(forms[0].buffers, nullptr);
    EXPECT_EQ(Wactive(), before);
    // The form is idle again and can run once its rows are right.
    fields[1].picture = "999";
    log().push_back("no inner");
    hl::push_key(key_esc);
    EXPECT_EQ(run_form(0), -1);
    EXPECT_EQ(current_form, 7);
}

TEST_F(Runtime, FormWhoseWindowCannotOpenDoesNotRunInAnotherWindow)
{
    set_up_forms();
    form_windows[0].bottom = 40;  // below the screen
    const int other = Wopen(1, 1, 5, 20, BOX_SNG, 0x07, 0x07);
    log().push_back("no inner");
    EXPECT_EQ(run_form(0), -1);
    EXPECT_EQ(Wactive(), other);
    EXPECT_EQ(forms[0].buffers, nullptr);
    EXPECT_EQ(current_form, -1);
    EXPECT_EQ(log().back(), "no inner") << "unload ran";
}

TEST_F(Runtime, RunningFormCannotStartAgain)
{
    set_up_forms();
    static int again = 0;
    static int handle_before = 0, handle_after = 0, windows_after = 0;
    fields[1].before_fn = [] {
        handle_before = form_windows[0].handle;
        again = run_form(0);
        handle_after = form_windows[0].handle;
        windows_after = Wactive();
    };
    log().push_back("no inner");
    const int before = Wactive();
    hl::push_keys({key_enter, key_esc, key_esc});
    run_form(0);
    EXPECT_EQ(again, -1);
    // The refused run opened nothing, so the running form kept its window
    // and closed it when it ended.
    EXPECT_EQ(handle_after, handle_before);
    EXPECT_EQ(windows_after, handle_before);
    EXPECT_EQ(Wactive(), before);
    fields[1].before_fn = nullptr;
}

// ---- menu runner ----------------------------------------------------------

// Bar (menu 0): "Alpha" pulls down menu 1, "Beta" menu 2.  Menu 1: "One"
// pulls down menu 3, "Two" ends the tree.  Menu 3: "Deep".  Menu 2: "Last".
MENU menus[4];
MENU_ITEM items[6];

void set_up_menus()
{
    auto pull_down = [](int top, int left, int first, int count) {
        return MENU{.top = top, .left = left, .bottom = top + count + 1, .right = left + 9,
                    .border_type = BOX_SNG, .border_attr = 0x30, .text_attr = 0x30,
                    .first_item = first, .item_count = count, .menu_type = 0x0022,
                    .item_width = 8, .item_gap = 1, .normal_attr = 0x30, .quick_attr = 0x34,
                    .dim_attr = 0x38, .bar_attr = 0x4F, .open_fn = standard_shadow};
    };
    menus[0] = {.top = 0, .left = 0, .bottom = 0, .right = 79, .border_type = BOX_SPA,
                .border_attr = 0x30, .text_attr = 0x30, .first_item = 0, .item_count = 2,
                .menu_type = 0x0001, .normal_attr = 0x30, .quick_attr = 0x34,
                .dim_attr = 0x38, .bar_attr = 0x4F};
    menus[1] = pull_down(1, 1, 2, 2);
    menus[2] = pull_down(1, 13, 5, 1);
    menus[3] = pull_down(3, 12, 4, 1);
    items[0] = {.row = 0, .col = 1, .quick_char = 'A', .submenu = 1, .text = "Alpha"};
    items[1] = {.row = 0, .col = 13, .quick_char = 'B', .submenu = 2, .text = "Beta"};
    items[2] = {.row = 0, .quick_char = 'O', .submenu = 3, .text = "One"};
    items[3] = {.row = 1, .quick_char = 'T', .item_flags = ITM_ALL, .text = "Two"};
    items[4] = {.row = 0, .quick_char = 'D', .item_flags = ITM_ALL, .text = "Deep"};
    items[5] = {.row = 0, .quick_char = 'L', .item_flags = ITM_ALL, .text = "Last"};
    register_tables(nullptr, nullptr, nullptr, nullptr, nullptr, menus, items);
}

TEST_F(Runtime, SubmenusAreDefinedDepthFirstUnderTheirItems)
{
    set_up_menus();
    struct Case {
        std::vector<int> keys;
        int tag;
    };
    const Case cases[] = {
        {{'a', 'o', 'd'}, 4},           // Alpha > One > Deep
        {{'a', 't'}, 3},                // Alpha > Two, after One's whole submenu
        {{'b', 'l'}, 5},                // Beta > Last, after Alpha's subtree
        {{key_enter, key_enter, key_enter}, 4},  // every menu starts on its first item
    };
    for (const Case &c : cases) {
        for (int key : c.keys)
            hl::push_key(key);
        EXPECT_EQ(run_menu(0), c.tag);
    }
}

// ItmFun goes to the kit for an item with only an after function, so the
// kit runs it when the bar leaves the item.
TEST_F(Runtime, ItemWithOnlyAnAfterFunctionGetsIt)
{
    set_up_menus();
    items[3].after_fn = [] { log().push_back("after Two"); };
    hl::push_keys({'a', key_down, key_up, key_esc, key_esc});
    run_menu(0);
    items[3].after_fn = nullptr;
    EXPECT_EQ(log(), (std::vector<std::string>{"after Two"}));
}

TEST_F(Runtime, FailedDefinitionIsReturnedWithoutRunning)
{
    set_up_menus();
    items[4].row = 5;  // outside the interior of its one-item menu
    hl::push_key('a');
    EXPECT_EQ(run_menu(0), ERR_POS);
    EXPECT_EQ(hl::keys_queued(), 1);  // MnuGet never read the key
}

TEST_F(Runtime, NothingConnectedWaitsForAKey)
{
    hl::push_key('x');
    nothing_connected();
    EXPECT_EQ(hl::keys_queued(), 0);
    EXPECT_EQ(Wactive(), -1);
}

}  // namespace

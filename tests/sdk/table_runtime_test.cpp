// Tests of the table runtime for programs (kvtables.h): rows in the layout
// of kv_struc.h, as a generated header writes them, opened, run and closed
// on the real kit over the headless backend.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless.h"
#include "krvnkeys.def"
#include "kvtables.h"

namespace {

namespace hl = kit::headless;

std::vector<std::string> &log()
{
    static std::vector<std::string> entries;
    return entries;
}

class Tables : public ::testing::Test {
protected:
    void SetUp() override
    {
        log().clear();
        hl::start();
    }
    void TearDown() override
    {
        hl::on_idle({});
        hl::stop();
        TblRegister(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
};

std::string text_at(int row, int col, int length)
{
    return hl::row_text(row).substr(static_cast<std::size_t>(col), static_cast<std::size_t>(length));
}

// ---- windows ------------------------------------------------------------

WINDOW windows[2];
WIN_STRING texts[3];
FUNC_KEY keys[1];

void bound_f2() { log().push_back("F2"); }

// Runs last: the fill, the title, the texts, the shadow and the keys are
// all there.
void greeting_open()
{
    const bool fill = hl::row_text(12)[11] == '\xB0';
    const bool title = text_at(10, 17, 7) == " Hello ";
    const bool strings = text_at(11, 13, 4) == "left" && text_at(13, 19, 3) == "mid";
    const bool shadow = hl::cell(12, 31).attr == 0x08;
    const bool bound = windows[0].saved_keys != nullptr;
    log().push_back(std::string("open") + (fill ? " fill" : "") + (title ? " title" : "") +
                    (strings ? " texts" : "") + (shadow ? " shadow" : "") + (bound ? " keys" : ""));
}

// Rows 10-16, columns 10-30: an interior of 19 columns from column 11.
void set_up_windows()
{
    windows[0] = {.handle = 0, .centre = 0, .top = 10, .left = 10, .bottom = 16, .right = 30,
                  .border_type = BOX_SNG, .border_attr = 0x1E, .text_attr = 0x1E,
                  .shadow_attr = 0x08, .first_key = 0, .key_count = 1, .saved_keys = nullptr,
                  .first_string = 0, .string_count = 3, .title_pos = TTL_CNT,
                  .title_attr = 0x1F, .title = " Hello ", .open_fn = greeting_open,
                  .fill_char = '\xB0'};
    // A row with nothing optional: no fill, title, texts, shadow or keys.
    windows[1] = {.handle = 0, .centre = CNT_CNT, .top = 0, .left = 0, .bottom = 4, .right = 9,
                  .border_type = BOX_DBL, .border_attr = 0x30, .text_attr = 0x30,
                  .shadow_attr = -1, .first_key = 0, .key_count = 0, .saved_keys = nullptr,
                  .first_string = 0, .string_count = 0, .title_pos = TTL_LFT,
                  .title_attr = 0x30, .title = "", .open_fn = nullptr, .fill_char = ' '};
    texts[0] = {.centred = 0, .row = 0, .col = 2, .attr = 0x1A, .text = "left"};
    texts[1] = {.centred = 0, .row = 1, .col = 0, .attr = 0x1A, .text = nullptr};
    texts[2] = {.centred = 1, .row = 2, .col = 99, .attr = 0x1B, .text = "mid"};
    keys[0] = {.key = KEY_F2, .pass_key = KEY_NONE, .fn = bound_f2};
    TblRegister(windows, nullptr, nullptr, texts, keys, nullptr, nullptr);
}

TEST_F(Tables, WindowRowOpensCompleteThenCloses)
{
    set_up_windows();
    const kit::Cell desktop = hl::cell(12, 31);
    const int handle = TblOpen(0);
    ASSERT_GT(handle, 0);
    EXPECT_EQ(windows[0].handle, handle);
    EXPECT_EQ(Wactive(), handle);
    ASSERT_EQ(log(), (std::vector<std::string>{"open fill title texts shadow keys"}));
    EXPECT_EQ(hl::cell(11, 13).attr, 0x1A);
    EXPECT_EQ(hl::cell(13, 19).attr, 0x1B);
    EXPECT_EQ(hl::row_text(15).substr(11, 19), std::string(19, '\xB0'));  // fill to the frame
    EXPECT_EQ(hl::cell(15, 11).attr, 0x1E);
    EXPECT_EQ(hl::row_text(16)[10], '\xC0');                               // the frame stays

    // The window's key is the only binding while it is open.
    hl::push_keys({KEY_F2, 'x'});
    EXPECT_EQ(KeyGet(), 'x');
    EXPECT_EQ(log().back(), "F2");

    EXPECT_EQ(TblClose(0), 0);
    EXPECT_EQ(windows[0].handle, 0);
    EXPECT_EQ(windows[0].saved_keys, nullptr);
    EXPECT_EQ(Wactive(), -1);
    EXPECT_EQ(hl::cell(12, 31), desktop);
    log().clear();
    hl::push_keys({KEY_F2});
    EXPECT_EQ(KeyGet(), KEY_F2);  // the bindings from before came back
    EXPECT_TRUE(log().empty());
}

TEST_F(Tables, BareWindowRowLeavesBindingsAndScreenAroundIt)
{
    set_up_windows();
    KbndSet(KEY_F3, bound_f2, 0);
    ASSERT_GT(TblOpen(1), 0);
    // Centred both ways: 10 columns and 5 rows around the screen's centre.
    int top = 0, left = 0, bottom = 0, right = 0;
    ASSERT_EQ(Wcorners(windows[1].handle, &top, &left, &bottom, &right), 0);
    EXPECT_EQ(text_at(top, left, 10), "\xC9" + std::string(8, '\xCD') + "\xBB");
    EXPECT_EQ(text_at(top + 1, left + 1, 8), std::string(8, ' '));
    EXPECT_EQ(hl::cell(top + 2, right + 1).attr, 0x07);  // no shadow
    EXPECT_EQ(windows[1].saved_keys, nullptr);
    hl::push_keys({KEY_F3, 'y'});
    EXPECT_EQ(KeyGet(), 'y');
    EXPECT_EQ(log(), (std::vector<std::string>{"F2"}));
}

TEST_F(Tables, WindowRowsThatCannotOpenOrClose)
{
    set_up_windows();
    ASSERT_GT(TblOpen(0), 0);
    const int handle = windows[0].handle;
    EXPECT_EQ(TblOpen(0), -1);                  // open already
    EXPECT_EQ(TblError(), ERR_SEQ);
    EXPECT_EQ(windows[0].handle, handle);
    ASSERT_EQ(TblClose(0), 0);
    EXPECT_EQ(TblClose(0), -1);                 // closed already
    EXPECT_EQ(TblError(), ERR_WIN);

    windows[1].centre = 0;
    windows[1].top = 22;                        // the bottom row is below the screen
    windows[1].bottom = 26;
    EXPECT_EQ(TblOpen(1), -1);
    EXPECT_EQ(windows[1].handle, -1);
    EXPECT_EQ(TblError(), ERR_POS);

    TblRegister(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(TblOpen(0), -1);
    EXPECT_EQ(TblError(), ERR_ARG);
}

// ---- forms --------------------------------------------------------------

WINDOW form_windows[2];
FORM forms[2];
FIELD fields[3];
int terminator;

void ask_load()
{
    char *name = TblText(0, 0);
    // The form has two fields: there is no third buffer.
    log().push_back(std::string("load [") + (name ? name : "none") + "]" +
                    (TblText(0, 2) ? " and a third" : ""));
    if (name)
        name[0] = 'K';
}

// The buffers and the window are still there when the unload function runs.
void ask_unload(int result)
{
    const char *name = TblText(0, 0);
    const char *age = TblText(0, 1);
    log().push_back("unload " + std::to_string(result) + " [" + (name ? name : "none") + "] [" +
                    (age ? age : "none") + "]" +
                    (Wactive() == form_windows[0].handle ? " open" : " closed"));
}

int refuse_blank_age(char *text) { return text[0] == ' ' ? 1 : 0; }

// A field function that starts the running form again.
void run_again()
{
    const int again = TblForm(0);
    log().push_back("again " + std::to_string(again) + " " + std::to_string(TblError()));
}

void set_up_forms()
{
    form_windows[0] = {.handle = 0, .centre = 0, .top = 3, .left = 3, .bottom = 8, .right = 40,
                       .border_type = BOX_DBL, .border_attr = 0x1E, .text_attr = 0x1E,
                       .shadow_attr = -1, .first_key = 0, .key_count = 0, .saved_keys = nullptr,
                       .first_string = 0, .string_count = 0, .title_pos = TTL_CNT,
                       .title_attr = 0x1F, .title = "Ask", .open_fn = nullptr, .fill_char = ' '};
    forms[0] = {.window = 0, .field_attr = 0x70, .disable_attr = 0x17, .entry_mode = FLD_CND,
                .global_insert = FALSE, .global_updown = FALSE, .first_field = 0,
                .field_count = 2, .start_field = 0, .help = 0, .key_var = &terminator,
                .separators = nullptr, .key_fn = nullptr, .load_fn = ask_load,
                .unload_fn = ask_unload, .buffers = nullptr};
    fields[0] = {.row = 1, .col = 8, .flags = FLD_UPR, .help = 0, .limit_low = 0,
                 .limit_high = 0, .key = KEY_NONE, .validate_fn = nullptr, .before_fn = nullptr,
                 .after_fn = nullptr, .picture = "'Name: 'XXXXX"};
    fields[1] = {.row = 2, .col = 8, .flags = FLD_NUL, .help = 0, .limit_low = 0,
                 .limit_high = 0, .key = KEY_F4, .validate_fn = refuse_blank_age,
                 .before_fn = nullptr, .after_fn = nullptr, .picture = "99"};
    terminator = 0;
    TblRegister(form_windows, forms, fields, nullptr, nullptr, nullptr, nullptr);
}

TEST_F(Tables, FormRunsOnItsBuffersBetweenLoadAndUnload)
{
    set_up_forms();
    // The name takes the typed text upper case after the loaded 'K'; the
    // age refuses a blank until 42 is typed; Enter on it accepts the form.
    hl::on_idle([] {
        static int turn = 0;
        if (turn++ == 0) {
            log().push_back("shown [" + text_at(5, 18, 5) + "]");
            hl::push_keys({KEY_RARROW, 'i', 'm', KEY_ENTER, KEY_ENTER, '4', '2', KEY_ENTER});
        }
    });
    EXPECT_EQ(TblForm(0), 1);
    EXPECT_EQ(log(), (std::vector<std::string>{"load [     ]", "shown [K    ]",
                                               "unload 1 [KIM  ] [42] open"}));
    EXPECT_EQ(terminator, KEY_ENTER);
    EXPECT_EQ(forms[0].buffers, nullptr);
    EXPECT_EQ(TblText(0, 0), nullptr);
    EXPECT_EQ(form_windows[0].handle, 0);
    EXPECT_EQ(Wactive(), -1);
}

TEST_F(Tables, FormStartsOnItsStartFieldAndEscReachesUnload)
{
    set_up_forms();
    forms[0].start_field = 1;
    hl::push_keys({'7', KEY_ESC});
    EXPECT_EQ(TblForm(0), -1);
    // Esc gives the texts back as they were when the form started.
    EXPECT_EQ(log().back(), "unload -1 [K    ] [  ] open");
    EXPECT_EQ(terminator, KEY_ESC);
}

TEST_F(Tables, FormsThatCannotRun)
{
    set_up_forms();
    fields[1].before_fn = run_again;
    hl::push_keys({KEY_F4, KEY_ESC});
    EXPECT_EQ(TblForm(0), -1);
    EXPECT_EQ(log()[1], "again -2 " + std::to_string(ERR_SEQ));

    fields[1].before_fn = nullptr;
    fields[1].picture = "<>";  // no character can be typed in it
    log().clear();
    EXPECT_EQ(TblForm(0), TBL_FAIL);
    EXPECT_EQ(TblError(), ERR_PIC);
    EXPECT_EQ(log(), (std::vector<std::string>{"load [     ]"}));  // no unload
    EXPECT_EQ(Wactive(), -1);                                            // window closed
    EXPECT_EQ(forms[0].buffers, nullptr);

    TblRegister(form_windows, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(TblForm(0), TBL_FAIL);
    EXPECT_EQ(TblError(), ERR_ARG);
}

// ---- menus --------------------------------------------------------------

// One frame for every test menu: rows 2-7, columns 10-40.
WINDOW menu_window[] = {
    {.handle = 0, .centre = 0, .top = 2, .left = 10, .bottom = 7, .right = 40,
     .border_type = BOX_SNG, .border_attr = 0x1E, .text_attr = 0x1E, .shadow_attr = -1,
     .first_key = 0, .key_count = 0, .saved_keys = nullptr, .first_string = 0,
     .string_count = 0, .title_pos = TTL_CNT, .title_attr = 0x1E, .title = "",
     .open_fn = nullptr, .fill_char = ' '},
};

constexpr MENU test_menu(int first, int count)
{
    return {.window = 0, .bar_attr = 0x70, .quick_attr = 0x1F, .dim_attr = 0x18,
            .normal_attr = 0x1E, .desc_attr = 0x1E, .desc_row = 24, .desc_col = 0,
            .item_gap = 0, .item_width = 0, .menu_type = MNU_VER, .first_item = first,
            .item_count = count, .initial_item = 0};
}

constexpr MENU_ITEM test_item(int row, char quick, int submenu, const char *text = " item ")
{
    return {.row = row, .col = 0, .quick_char = quick, .submenu = submenu, .hot_key = KEY_NONE,
            .help = 0, .description = nullptr, .item_flags = ITM_NOR, .select_fn = nullptr,
            .before_fn = nullptr, .after_fn = nullptr, .text = text};
}

// Menu 0 holds items 0-1, menu 1 items 2-3, menu 2 item 4.
MENU menus[] = {test_menu(0, 2), test_menu(2, 2), test_menu(4, 1)};

TEST_F(Tables, MenuTreesAreDefinedOrRefusedWhole)
{
    struct Case {
        const char *what;
        MENU_ITEM items[5];
        int expected;  // TblMenuDef(0)
    };
    const Case cases[] = {
        {"a tree two levels deep, blank quick characters",
         {test_item(0, ' ', 1), test_item(1, 'b', -1), test_item(0, ' ', 2), test_item(1, 'd', -1),
          test_item(0, 'e', -1)}, ERR_NUL},
        {"a menu that is its own submenu",
         {test_item(0, 'a', 0), test_item(1, 'b', -1), test_item(0, 'c', -1), test_item(1, 'd', -1),
          test_item(0, 'e', -1)}, ERR_ARG},
        {"two menus that pull each other down",
         {test_item(0, 'a', -1), test_item(1, 'b', 1), test_item(0, 'c', -1), test_item(1, 'd', 0),
          test_item(0, 'e', -1)}, ERR_ARG},
        {"the same submenu under two items is no cycle",
         {test_item(0, 'a', 2), test_item(1, 'b', 2), test_item(0, 'c', -1), test_item(1, 'd', -1),
          test_item(0, 'e', -1)}, ERR_NUL},
        {"an item below the window's interior: the kit's refusal",
         {test_item(0, 'a', -1), test_item(1, 'b', 2), test_item(0, 'c', -1), test_item(1, 'd', -1),
          test_item(9, 'e', -1)}, ERR_POS},
    };
    for (const Case &c : cases) {
        MENU_ITEM items[5];
        std::copy(std::begin(c.items), std::end(c.items), items);
        TblRegister(menu_window, nullptr, nullptr, nullptr, nullptr, menus, items);
        EXPECT_EQ(TblMenuDef(0), c.expected) << c.what;
        if (c.expected != ERR_NUL) {
            EXPECT_EQ(TblError(), c.expected) << c.what;
        }
        // A refused tree leaves nothing for MnuGet; a defined one is run away.
        hl::push_key(KEY_ESC);
        EXPECT_EQ(MnuGet(), -1) << c.what;
    }
    TblRegister(menu_window, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(TblMenu(0), TBL_FAIL);
    EXPECT_EQ(TblError(), ERR_ARG);
}

void chose_help() { log().push_back("help"); }

TEST_F(Tables, MenuRunsAndAnswersTheItemRow)
{
    // Menu 1 is the top; its first item pulls down menu 0, which in the
    // generated layout is a menu like any other (-1 is "none").
    MENU_ITEM items[] = {test_item(0, 'a', -1, " alpha "), test_item(1, 'b', -1, " beta "),
                         test_item(0, 'f', 0, " file "), test_item(1, 'h', -1, " help "),
                         test_item(0, 'x', -1)};
    items[3].select_fn = chose_help;
    items[3].description = "Shows the help";
    TblRegister(menu_window, nullptr, nullptr, nullptr, nullptr, menus, items);
    struct Case {
        std::vector<int> keys;
        int answer;
    };
    const Case cases[] = {
        {{KEY_ENTER, KEY_DNARROW, KEY_ENTER}, 1},  // file > beta: its menu_item[] row
        {{'f', 'a'}, 0},                        // quick characters
        {{KEY_ESC}, -1},
        {{'h', KEY_ESC}, -1},                   // help runs its function; the menu stays
    };
    for (const Case &c : cases) {
        for (int k : c.keys)
            hl::push_key(k);
        EXPECT_EQ(TblMenu(1), c.answer);
    }
    EXPECT_EQ(log(), (std::vector<std::string>{"help"}));
}

// A row below 0 (an answer of -1 handed on, say) is no row of any table.
TEST_F(Tables, RowsBelowZeroAreRefused)
{
    set_up_forms();
    MENU menu_rows[] = {test_menu(0, 1)};
    MENU_ITEM items[] = {test_item(0, 'a', -1)};
    TblRegister(form_windows, forms, fields, nullptr, nullptr, menu_rows, items);
    EXPECT_EQ(TblOpen(-1), -1);
    EXPECT_EQ(TblError(), ERR_ARG);
    EXPECT_EQ(TblClose(-1), -1);
    EXPECT_EQ(TblError(), ERR_ARG);
    EXPECT_EQ(TblForm(-1), TBL_FAIL);
    EXPECT_EQ(TblError(), ERR_ARG);
    EXPECT_EQ(TblText(-1, 0), nullptr);
    EXPECT_EQ(TblMenu(-1), TBL_FAIL);
    EXPECT_EQ(TblError(), ERR_ARG);
    // Rows that name a window row below 0.
    forms[0].window = -1;
    EXPECT_EQ(TblForm(0), TBL_FAIL);
    EXPECT_EQ(TblError(), ERR_ARG);
    EXPECT_TRUE(log().empty());  // the load function did not run
    menu_rows[0].window = -1;
    EXPECT_EQ(TblMenuDef(0), ERR_ARG);
    hl::push_key(KEY_ESC);
    EXPECT_EQ(MnuGet(), -1);     // nothing was defined
    EXPECT_EQ(Wactive(), -1);
}

}  // namespace

// Tests of the message box, the yes/no box, the about box and the key
// capture of key-name fields.
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "runtime/form_runner.h"
#include "runtime/ui_tables.h"
#include "dialogs/key_capture.h"
#include "shell/ui/message_box.h"
#include "shell/ui/yes_no_box.h"
#include "shell/utility.h"
#include "shell_fixture.h"
#include "store/current.h"

namespace shell_test {
namespace {

using Boxes = Shell;

// The frame of the box as seen while it waits: its top row and the columns
// of its corners.
struct Seen {
    // -1 stands for a corner that was not seen, so a screen without a double frame leaves every
    // number here at -1.
    int top = -1, left = -1, right = -1, bottom = -1;
    std::string bottom_row;
};

// Scans the whole screen from the top down. The first row with an upper left corner sets the top
// and the columns, while each later row with a lower left corner overwrites the bottom. The result
// therefore describes one box only while a single double frame is on the screen.
Seen look_for_double_frame()
{
    Seen s;
    for (int row = 0; row < VidRows(); ++row) {
        const std::string text = hl::row_text(row);
        const std::size_t l = text.find('\xC9');
        if (l != std::string::npos && s.top == -1) {
            s.top = row;
            s.left = static_cast<int>(l);
            s.right = static_cast<int>(text.find('\xBB', l));
        }
        if (text.find('\xC8') != std::string::npos) {
            s.bottom = row;
            s.bottom_row = text;
        }
    }
    return s;
}

// The expected width is the longest line, or 14 if that is more, plus 3: 14 characters give 17, 15
// give 18 and 37 give 40. It is the distance between the corner columns, so the box itself covers
// one column more.
TEST_F(Boxes, MessageBoxIsAtLeastSeventeenWideAndCentred)
{
    struct Case {
        std::vector<const char *> lines;
        int w;
    };
    const Case cases[] = {
        {{"short", nullptr}, 17},
        {{"exactly fourte", nullptr}, 17},
        {{"fifteen chars!!", "x", nullptr}, 18},
        {{"   You MUST open a project before any", "other action may be taken.  Press the",
          nullptr},
         40},
    };
    for (const Case &c : cases) {
        Seen seen;
        // The frame has to be read while the box waits, since it is gone once message_box returns.
        // The key pushed after the reading is what ends the wait.
        hl::on_idle([&seen] {
            seen = look_for_double_frame();
            hl::push_key('q');
        });
        shell::message_box(c.lines.data());
        // The closing nullptr is not a line of text.
        const int rows = static_cast<int>(c.lines.size()) - 1;
        EXPECT_EQ(seen.right - seen.left, c.w) << c.lines[0];
        EXPECT_EQ(seen.bottom - seen.top, rows + 1);
        // For a width of 17 the left corner is at 40 - 8 - 1 = 31 and the right one at 48. The 15
        // character label then starts at 31 + 8 - 7 = 32.
        EXPECT_EQ(seen.left, 40 - c.w / 2 - 1);
        EXPECT_EQ(seen.bottom_row.substr(static_cast<std::size_t>(seen.left + c.w / 2 - 7), 15),
                  " Press any key ");
        EXPECT_EQ(Wactive(), -1) << "the box is closed";
    }
}

TEST_F(Boxes, MessageBoxIgnoresKeysTypedBeforeItAppeared)
{
    // Queued before the box opens. Had the box taken this key as its answer, it would not have
    // waited and idle would still be 0. One idle turn and an empty queue show that 'a' was dropped
    // and Esc closed the box.
    hl::push_key('a');
    int idle = 0;
    hl::on_idle([&idle] {
        ++idle;
        hl::push_key(key_esc);
    });
    const char *lines[] = {"hello", nullptr};
    shell::message_box(lines);
    EXPECT_EQ(idle, 1);
    EXPECT_EQ(hl::keys_queued(), 0);
}

TEST_F(Boxes, AskTakesAnswersInEitherCaseAndEnterAsDefault)
{
    struct Case {
        std::vector<int> keys;
        int no_escape;
        int expected;
    };
    const Case cases[] = {
        {{key_enter}, 1, 'N'},
        {{'y'}, 1, 'Y'},
        {{'Y'}, 1, 'Y'},
        {{'x', 'n'}, 1, 'N'},
        {{key_esc, 'y'}, 1, 'Y'},   // Esc is ignored
        {{key_esc}, 0, -1},         // Esc allowed: no answer
    };
    for (const Case &c : cases) {
        // The callback removes itself after its first turn, so each case gets its keys once and
        // only after the box has begun to wait.
        hl::on_idle([&c] {
            for (int key : c.keys)
                hl::push_key(key);
            hl::on_idle({});
        });
        // Answers come back in upper case whatever was typed, and -1 is possible only when
        // no_escape is 0.
        EXPECT_EQ(shell::ask(10, 30, BOX_SNG, 0x4F, 8, c.no_escape, "YN", 'N', "Exit now?"),
                  c.expected);
        EXPECT_EQ(Wactive(), -1);
    }
}

TEST_F(Boxes, AskDrawsQuestionAndDefaultAndAllowsEscapeAgain)
{
    std::string row;
    hl::on_idle([&row] {
        row = hl::row_text(12);  // interior row 1 of a box framed at row 10
        hl::push_key(key_enter);
    });
    shell::ask(10, 34, BOX_SNG, 0x4F, 8, 1, "YN", 'N', "Exit now?");
    // The 15 columns are the frame, a blank, the nine characters of the question, a blank, the
    // default answer, a blank and the frame.
    EXPECT_EQ(row.substr(34, 15), "\xB3 Exit now? N \xB3");
    // Esc reaches the caller again once the box is gone.
    hl::push_key(key_esc);
    EXPECT_EQ(KeyGet(), key_esc);
}

TEST_F(Boxes, AboutBoxShowsVersionAndAKeyEndsItsWait)
{
    std::string bottom;
    hl::on_idle([&bottom] {
        const int row = find_row(" version 1.00a ");
        if (row != -1)
            bottom = hl::row_text(row);
        hl::push_key('k');
    });
    const long long start = hl::clock_ms();
    EXPECT_GT(shell::about_box(), 0);
    // Well under the wait of about 5000 ms that the box makes without a key, so the key must have
    // cut it short.
    EXPECT_LT(hl::clock_ms() - start, 4000);
    ASSERT_FALSE(bottom.empty());
    // A 39-column box centred on 80 columns; the label 19 - 7 = 12 in.
    const std::size_t left = bottom.find('\xC8');
    EXPECT_EQ(bottom.find(" version 1.00a "), left + 12);
    EXPECT_EQ(hl::keys_queued(), 0) << "the key only ended the wait";
    EXPECT_EQ(Wactive(), -1);
}

TEST_F(Boxes, AboutBoxWaitsAboutFiveSecondsWithoutAKey)
{
    const long long start = hl::clock_ms();
    shell::about_box();
    const long long waited = hl::clock_ms() - start;
    EXPECT_GE(waited, 4900);
    EXPECT_LE(waited, 5100);
}

// A shell command that cannot be started comes back to the screen as it
// was, with nothing to answer.
TEST_F(Boxes, ShellCommandThatCannotStartLeavesTheScreenAsItWas)
{
    // A patterned desktop with an open window gives the comparison something to lose: a cleared
    // screen or a closed window would show up.
    VidFill(0xB1, 0x78);
    Wopen(3, 3, 8, 30, BOX_SNG, 0x1E, 0x1E);
    const std::string before = screen();
    const int active = Wactive();
    const char *saved = std::getenv("COMSPEC");
    // Copied because the pointer from getenv may no longer be valid once setenv has changed the
    // variable.
    const std::string comspec = saved ? saved : "";
    setenv("COMSPEC", "/nonexistent/korvane-shell", 1);
    bool waited = false;
    // Any wait for a key would run this callback, so waited shows whether the user was asked for
    // something.
    hl::on_idle([&waited] { waited = true; });
    shell::dos_shell();
    // A variable that was not set before is removed again, not left behind with an empty value.
    if (saved)
        setenv("COMSPEC", comspec.c_str(), 1);
    else
        unsetenv("COMSPEC");
    EXPECT_FALSE(waited);
    EXPECT_EQ(screen(), before);
    EXPECT_EQ(Wactive(), active);
}

// What the key capture typed ahead, read back key by key.
std::vector<int> typed_ahead()
{
    // Asks for a waiting key before each KeyGet, because KeyGet on an empty queue would wait.
    std::vector<int> keys;
    while (hl::keys_queued() > 0 || KeyReady())
        keys.push_back(KeyGet());
    return keys;
}

std::vector<int> keys_of(const std::string &text, bool enter)
{
    std::vector<int> keys;
    // Going through unsigned char keeps characters above 0x7F from becoming negative key codes.
    for (unsigned char ch : text)
        keys.push_back(ch);
    if (enter)
        keys.push_back(key_enter & 0xFF);
    return keys;
}

TEST_F(Boxes, CaptureKeyTypesNameOrPassesTheKeyOn)
{
    // F2 makes the capture take the next key by name: 0x1C0D comes back as the typed text
    // KEY_ENTER followed by Enter. F9 types KEY_NONE in the same way, and Enter itself is handed
    // on.
    hl::push_keys({key_f2, 0x1C0D});
    dialogs::capture_key();
    std::vector<int> typed = typed_ahead();
    // Only the character in the low byte is compared, to match what keys_of builds.
    for (int &k : typed)
        k &= 0xFF;
    EXPECT_EQ(typed, keys_of("KEY_ENTER", true));

    hl::push_key(key_f9);
    dialogs::capture_key();
    typed = typed_ahead();
    for (int &k : typed)
        k &= 0xFF;
    EXPECT_EQ(typed, keys_of("KEY_NONE", true));

    hl::push_key(key_enter);
    dialogs::capture_key();
    EXPECT_EQ(typed_ahead(), std::vector<int>{key_enter});  // the key itself, whole
    EXPECT_EQ(Wactive(), -1);
}

}  // namespace
}  // namespace shell_test

namespace shell_test {
namespace {

// The Function Keys dialog in small: key, pass key and function fields,
// the key field's after function showing an existing binding.
runtime::WINDOW key_windows[1];
runtime::FORM key_forms[1];
runtime::FIELD key_fields[3];
std::vector<std::string> key_texts;

void keep_texts(int)
{
    // Runs as the form's unload function and copies the texts into strings, so that they can be
    // checked after run_form has returned.
    key_texts.clear();
    for (int i = 0; i < 3; ++i)
        key_texts.emplace_back(runtime::form_buffer(0, i));
}

TEST_F(Boxes, KeyBindingOfTheWindowFillsTheNextTwoFields)
{
    key_windows[0] = {.top = 5, .left = 5, .bottom = 11, .right = 60, .border_type = BOX_DBL,
                      .border_attr = 0x1E, .text_attr = 0x1E, .shadow_attr = -1};
    key_forms[0] = {.window = 0, .field_attr = 0x70, .entry_mode = FLD_CHG, .first_field = 0,
                    .field_count = 3, .unload_fn = keep_texts};
    // Only the key field has a function. The texts of the other two are filled in by it, and each
    // is padded to its picture: 15, 15 and 12 characters.
    key_fields[0] = {.row = 0, .col = 10, .after_fn = dialogs::show_key_binding,
                     .picture = "XXXXXXXXXXXXXXX"};
    key_fields[1] = {.row = 1, .col = 10, .picture = "XXXXXXXXXXXXXXX"};
    key_fields[2] = {.row = 2, .col = 10, .picture = "XXXXXXXXXXXX"};
    runtime::register_tables(key_windows, key_forms, key_fields, nullptr, nullptr, nullptr,
                             nullptr);

    store::WindowObject object;
    // The order here gives the expected indexes, F1 at 0 and F2 at 1. A pass key of 0 is shown as
    // KEY_NONE, and 0x1C0D as KEY_ENTER.
    for (auto [code, pass, name] : {std::tuple{0x3B00, 0, "help_me"},
                                    std::tuple{0x3C00, 0x1C0D, "save_it"}}) {
        auto binding = store::new_record<store::FuncKeyRecord>();
        binding->key_code = static_cast<int16_t>(code);
        binding->pass_key = static_cast<int16_t>(pass);
        std::strcpy(binding->function, name);
        object.func_keys.append(std::move(binding));
    }
    // Points at a local object, so it must be set back to nullptr before the test returns.
    store::current().window = &object;

    struct Case {
        const char *typed;
        int index;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"KEY_F2", 1, {"KEY_F2         ", "KEY_ENTER      ", "save_it     "}},
        {"KEY_F1", 0, {"KEY_F1         ", "KEY_NONE       ", "help_me     "}},
        {"KEY_F3", -1, {"KEY_F3         ", "               ", "            "}},
    };
    for (const Case &c : cases) {
        // 7 is neither a row of the two bindings nor the -1 for no match, so a lookup that stores
        // nothing fails the check.
        store::current().binding_index = 7;
        hl::push_text(c.typed);
        // Enter leaves the key field, which runs its after function, before Ctrl-Enter accepts the
        // form.
        hl::push_key(key_enter);
        hl::push_key(0x1C0A);  // Ctrl-Enter accepts the form
        runtime::run_form(0);
        EXPECT_EQ(store::current().binding_index, c.index) << c.typed;
        EXPECT_EQ(key_texts, c.texts) << c.typed;
    }
    store::current().window = nullptr;
}

}  // namespace
}  // namespace shell_test

namespace shell_test {
namespace {

using BoxesDeathTest = Shell;

// The answers that keep the designer run in the test process itself, where a wrong exit would end
// the whole test program. The 'y' runs inside EXPECT_EXIT, which uses a child process.
TEST_F(BoxesDeathTest, ExitEndsWithCodeZeroOnYOnly)
{
    // N, Enter and Esc (ignored, then Enter) keep the designer.
    const std::vector<std::vector<int>> answers = {{'n'}, {key_enter}, {key_esc, key_enter}};
    for (const std::vector<int> &keys : answers) {
        hl::on_idle([&keys] {
            for (int key : keys)
                hl::push_key(key);
            hl::on_idle({});
        });
        shell::exit_command();
        EXPECT_EQ(Wactive(), -1);
    }
    // Must be in place before EXPECT_EXIT, since the child needs it to answer the box.
    hl::on_idle([] {
        hl::push_key('y');
        hl::on_idle({});
    });
    EXPECT_EXIT(shell::exit_command(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace shell_test

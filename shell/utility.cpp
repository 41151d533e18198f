// shell/utility.cpp - the yes/no box, exit, about box, shell command and key
// capture.
#include "shell/utility.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "dialogs/names.h"
#include "kvkit.h"
#include "runtime/form_runner.h"
#include "runtime/window_opener.h"
#include "shell/message_box.h"
#include "store/current.h"
#include "store/project_commands.h"
#include "krvnkeys.def"

namespace shell {

namespace {

// Runs `path` as a child with argument 0 the same path and waits for it.
// Ctrl-C and Ctrl-\ typed in the child reach the whole foreground group, so
// the designer ignores them while it waits, as system() does.
void run_child(const char *path)
{
    struct sigaction ignore {}, old_int {}, old_quit {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &old_int);
    sigaction(SIGQUIT, &ignore, &old_quit);

    const pid_t pid = fork();
    if (pid == 0) {
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGQUIT, SIG_DFL);
        std::signal(SIGXFSZ, SIG_DFL);  // the designer's own choice, not the shell's
        char *const argv[] = {const_cast<char *>(path), nullptr};
        execv(path, argv);
        _exit(127);
    }
    if (pid > 0) {
        int status = 0;
        while (waitpid(pid, &status, 0) == -1 && errno == EINTR) {
        }
    }
    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
}

// A borderless line over the whole bottom row with one text on it.
void open_prompt_line(int col, const char *text)
{
    Wopen(VidRows() - 1, 0, VidRows() - 1, VidCols() - 1, BOX_SPA, 0, 0x5F);
    Wprts(0, col, 0x5F, text);
}

// Copies text into a blank-filled field buffer, padded or cut to its width.
void fill_buffer(char *buffer, std::string_view text)
{
    const std::size_t width = std::strlen(buffer);
    const std::size_t length = std::min(width, text.size());
    std::memcpy(buffer, text.data(), length);
    std::memset(buffer + length, ' ', width - length);
}

}  // namespace

int ask(int row, int col, int border_type, int attr, int shadow_attr, int no_escape,
        const char *answers, int default_answer, const char *question)
{
    const int length = static_cast<int>(std::strlen(question));
    const int answer_col = length + 2;
    if (Wopen(row, col, row + 4, col + length + 5, border_type, attr, attr) == -1)
        return -1;
    if (shadow_attr != -1)
        Wshadow(shadow_attr);
    Wprts(1, 1, attr, question);
    Wprtc(1, answer_col, attr, default_answer);

    KeyFlush();
    if (no_escape)
        KeyEsc(0);
    CurPush();
    CurShape(CUR_LINE);
    Wgoto(1, answer_col);

    int answer = 0;
    for (;;) {
        const int key = KeyGet();
        const int ch = std::toupper(key & 0xFF);
        if (ch > ' ' && std::strchr(answers, ch)) {
            answer = ch;
            break;
        }
        if (key == KEY_ENTER) {
            answer = std::toupper(default_answer);
            break;
        }
        if (key == KEY_ESC && !no_escape)
            break;
    }
    if (answer)
        Wprtc(1, answer_col, attr, answer);

    CurPop();
    if (no_escape)
        KeyEsc(1);
    Wclose();
    return answer ? answer : -1;
}

void exit_command()
{
    const int answer = ask(VidRows() / 2 - 2, VidCols() / 2 - 6, BOX_SNG, 0x4F, 8, 1, "YN",
                           'N', "Exit now?");
    if (answer == 'N' || answer == -1)
        return;
    store::close_project_database();
    VidFill(' ', 0x07);
    CurSet(0, 0);
    KitEnd();
    std::exit(0);
}

int about_box()
{
    CurHide();
    const int handle = WpopUp(CNT_CNT, 11, 23, 20, 61, BOX_DBL | BOX_EXP, 0x1E, 0x1E);
    if (handle == -1)
        return -1;
    runtime::standard_shadow();
    const char *version = " version 1.00a ";
    Wlabel(BRD_BOT, 19 - static_cast<int>(std::strlen(version)) / 2, 0x1F, version);
    // A key cuts the wait short; it only dismisses the box.
    if (KeyWait(90))
        KeyGet();
    Wclose();
    CurShow();
    return handle;
}

void dos_shell()
{
    const char *path = std::getenv("COMSPEC");
    if (!path || !*path)
        path = std::getenv("SHELL");
    if (!path || !*path) {
        static const char *const lines[] = {"The environment variable COMSPEC has not",
                                            "been set.  To shell out of KORVANE you",
                                            "must set COMSPEC to your DOS shell.",
                                            " ",
                                            "example: ",
                                            "SET COMSPEC=C:COMMAND.COM",
                                            " ",
                                            nullptr};
        message_box(lines);
        return;
    }
    // The kit keeps the screen while the terminal is handed back and shows
    // it again exactly as it was.
    const std::string program(path);
    KitSuspend();
    run_child(program.c_str());
    KitResume();
}

void capture_key()
{
    const int active = Wactive();
    open_prompt_line(1, "Press F2 to enter keystroke, F9 for KEY_NONE.");
    const int key = KeyGet();
    Wclose();
    if (key == KEY_F2) {
        open_prompt_line(0, "Press the desired key to be used.");
        const int chosen = KeyGet();
        Wclose();
        if (active != -1)
            Wactivate(active);
        KeyPutStr(names::key_name(static_cast<std::uint16_t>(chosen)).data());
        KeyPut(KEY_ENTER);
    } else if (key == KEY_F9) {
        KeyPutStr("KEY_NONE");
        KeyPut(KEY_ENTER);
    } else {
        KeyPut(key);
    }
}

void show_key_binding()
{
    const int position = runtime::current_field_index();
    const char *text = runtime::form_buffer(runtime::current_form, position);
    store::Current &state = store::current();
    state.binding_index = -1;
    if (!text || !state.window)
        return;
    const std::uint16_t code = names::key_code(text);
    int index = 0;
    for (const auto &binding : state.window->func_keys) {
        if (static_cast<std::uint16_t>(binding->key_code) != code) {
            ++index;
            continue;
        }
        // The pass key and function fields follow the key field.
        const int number = FldCur();
        if (char *pass = runtime::form_buffer(runtime::current_form, position + 1)) {
            fill_buffer(pass, names::key_name(static_cast<std::uint16_t>(binding->pass_key)));
            FldUpd(number + 1);
        }
        if (char *function = runtime::form_buffer(runtime::current_form, position + 2)) {
            fill_buffer(function, binding->function);
            FldUpd(number + 2);
        }
        state.binding_index = index;
        return;
    }
}

}  // namespace shell

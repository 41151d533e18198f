// shell/utility.cpp - exit, the about box and the shell command.
#include "shell/utility.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kvkit.h"
#include "runtime/window_opener.h"
#include "shell/ui/message_box.h"
#include "shell/ui/yes_no_box.h"
#include "store/project_commands.h"
#include "store/unsaved_changes.h"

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

}  // namespace

void exit_command()
{
    // With unsaved changes the list of them asks instead: save, leave them
    // or stay, so that none is lost without the user saying so.
    if (!store::changed_designs().empty()) {
        if (!store::may_leave("leave KORVANE", "stay in KORVANE"))
            return;
    } else {
        const int answer = ask(VidRows() / 2 - 2, VidCols() / 2 - 6, BOX_SNG, 0x4F, 8, 1, "YN",
                               'N', "Exit now?");
        if (answer == 'N' || answer == -1)
            return;
    }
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

}  // namespace shell

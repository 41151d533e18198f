// shell/utility.h - the shell's small commands: the yes/no box, the exit
// command, the about box, the shell command and the key capture of the
// key-name fields.
#pragma once

namespace shell {

// A box at (row, col) asking `question`; answers the accepted character in
// upper case (Enter gives default_answer), or -1 for Esc.  shadow_attr -1:
// no shadow; no_escape nonzero: Esc is ignored while the box waits.
int ask(int row, int col, int border_type, int attr, int shadow_attr, int no_escape,
        const char *answers, int default_answer, const char *question);

// Menu item Quit, Alt-Q: "Exit now?"; Y closes the database, clears the
// screen and ends the program with exit code 0.
void exit_command();

// The start-up box; answers the handle it had, or -1 when it could not be
// opened.  Stays about five seconds, or until a key is pressed.
int about_box();

// Menu item Dos shell: runs the user's command interpreter (COMSPEC, else
// SHELL) with the terminal handed back, and returns to the screen as it was.
void dos_shell();

// Before function of the key-name fields: F2 then a key types that key's
// name, F9 types KEY_NONE, any other key goes to the field as typed.
void capture_key();

// After function of the key field of the Function Keys dialog: shows the
// binding the window already has for that key, and makes the dialog edit it.
void show_key_binding();

}  // namespace shell

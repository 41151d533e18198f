// shell/utility.h - the shell's small commands: the exit command, the about
// box and the shell command.  The yes/no box is in shell/ui/yes_no_box.h,
// the key capture of the key-name fields in dialogs/key_capture.h.
#pragma once

namespace shell {

// Menu item Quit, Alt-Q: "Exit now?"; Y closes the database, clears the
// screen and ends the program with exit code 0.
void exit_command();

// The start-up box; answers the handle it had, or -1 when it could not be
// opened.  Stays about five seconds, or until a key is pressed.
int about_box();

// Menu item Dos shell: runs the user's command interpreter (COMSPEC, else
// SHELL) with the terminal handed back, and returns to the screen as it was.
void dos_shell();

}  // namespace shell

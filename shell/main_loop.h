// shell/main_loop.h - the designer's main loop: a free-moving cursor over
// the objects being designed, a key table of commands, the pending command
// that menu items leave behind, and the hit test that finds the object under
// the cursor after every key.
#pragma once

namespace shell {

// The main loop's cursor, in screen rows and columns.
struct LoopCursor {
    int row = 0;
    int col = 0;
};

// Step 1: types "/" and "p" ahead (the bar with the Project menu pulled
// down comes first), centres the cursor and makes it a block.
void enter_main_loop(LoopCursor &cursor);

// Steps 2 to 7: one key, its command, the pending command, the hit test.
void main_loop_turn(LoopCursor &cursor);

// Never returns; the program ends through the exit command.
[[noreturn]] void main_loop();

// Runs pending_command when it is set, then clears it.
void run_pending_command();

// F5: the property menu of what the hit test found under the cursor.
void modify_selection();

// Finds the object, and the text, field or item of it, under the cursor.
// Answers 1 when a part was found, the window's handle when only the object
// was, 0 when the window belongs to no open object, -1 when no window is
// under the cursor.
int hit_test();

}  // namespace shell

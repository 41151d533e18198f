// runtime/form_runner.h - runs a FORM row of the UI tables as a modal
// dialog: opens its window, gives every field a text buffer, lets the load
// function fill them, defines and runs the form with the kit and hands the
// result to the unload function.
#pragma once

#include "runtime/ui_tables.h"

namespace runtime {

// Index of the FORM row that is running; -1 when none.  Saved and put back
// around every run, so a form run from a field function of another form
// leaves the outer one current again.
extern int current_form;

// Answers EntGet's result (-1 for Esc), -1 when the form could not be set
// up (its window did not open, it is already running, or a field picture
// has no input positions), or the kit's error for the first field
// definition it refused.
int run_form(int index);

// Position, within the running form, of the field that has the cursor; -1
// when no form is running.
int current_field_index();

// Buffer of field `position` of a running form; nullptr when the form is
// not running or has no such field.
char *form_buffer(int form_index, int position);

}  // namespace runtime

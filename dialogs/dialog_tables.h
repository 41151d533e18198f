// dialogs/dialog_tables.h - the designer's FORM, FIELD and WIN_STRING rows:
// every property dialog as a form in its window, its fields with their
// pictures, checks and before/after functions, and its labels.  The
// WINDOW rows the forms run in are the shell's (shell/menu_tables.h);
// start-up registers both.
#pragma once

#include "dialogs/dialog_texts.h"
#include "runtime/ui_tables.h"

namespace dialogs {

inline constexpr int form_rows = 19;    // dialogs 0-17 and an empty row 18
inline constexpr int field_rows = 176;  // field indexes 0-175, some unused

extern runtime::FORM form[form_rows];
extern const runtime::FIELD field[field_rows];
extern const runtime::WIN_STRING win_string[win_string_rows];

}  // namespace dialogs

// dialogs/choice_list.h - the F2 choice lists of the property dialogs: the
// before functions of the fields that take a name from a name table (a
// colour, border type, title position, ...) and of the fill-character
// fields.  Entering such a field shows "Press F2 for choice list." on the
// bottom row until the next key; F2 pops up the kit's pick list beside the
// field and types the chosen name into it.  The name checks of those fields
// are the field functions'.
#pragma once

namespace dialogs {

// The prompt and list over `names` (NULL-terminated), in a pop-up of
// `rows` rows (entries plus one).  Answers 1 when a name was chosen.
int choice_list_prompt(const char *const *names, int rows);

// Before functions, one per kind of field.
void foreground_choice();
void background_choice();
void border_type_choice();
void title_position_choice();
void input_mode_choice();
void case_choice();
void justify_choice();
void close_type_choice();
void menu_type_choice();
void centring_choice();

// The fill-character list: Blank, One quarter, One half, Three quarter and
// Solid; the chosen character goes straight into the field's buffer.
void fill_character_choice();

}  // namespace dialogs

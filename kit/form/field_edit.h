// field_edit.h - editing the text of one entry field: typing into input
// positions, the editing keys, and the text's shape when the field is left.
//
// The text has one character per input position of the field's picture,
// blank-padded.  The cursor is an input position, or `width` when it stands
// behind a full field.  This file knows no windows or key reading; the form
// runner feeds it keys and shows the result.
#pragma once

#include <string>
#include <string_view>

#include "form/picture.h"

namespace kit::form {

struct FieldEdit {
  const Picture *pic = nullptr;     // the field's picture
  std::string text;                 // pic->width() characters
  int cursor = 0;                   // 0 .. width
  bool insert = false;              // insert (else overwrite) mode
  bool offered = false;             // FLD_CHG: the next character replaces the text
  int flags = 0;                    // the field's FLD_ bits
  std::string_view separators = " ";  // word separators for Ctrl-Left/Right
};

enum class Typed {
  refused,  // the position, the field's flags or a full field refused it
  taken,    // stored, the cursor moved on
  filled,   // stored into the last input position
};

// Types one character at the cursor.
Typed type_char(FieldEdit &f, unsigned char ch);

// Left, Right, Home, End, Backspace, Del, Ctrl-Left, Ctrl-Right, Ctrl-End
// (blanks the rest of the field); answers false for any other key.  An
// editing key ends the FLD_CHG offer and keeps the text.
bool edit_key(FieldEdit &f, int key);

// The text as the field leaves it: justified by FLD_LJS / FLD_RJS (decimal
// and currency numbers right-justified unless FLD_LJS is given).
std::string leave_text(std::string_view text, int flags);

// The text as the buffer holds it: FLD_TRM cuts trailing blanks.
std::string stored_text(std::string_view text, int flags);

bool is_blank(std::string_view text);

}  // namespace kit::form

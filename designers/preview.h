// designers/preview.h - trying out the current object (F7, the mIsc menu's
// "Test"): its window, form or menu runs live from its in-memory design,
// saved or not, through the kit calls that its generated C code makes, in
// the order the code makes them.  A form takes typed input with its
// pictures, field flags, order and entry options; a menu tree runs with its
// quick keys, hot keys, descriptions and submenus (open ones as they stand,
// others from the project's database).
//
// The functions a design names do not exist in the designer: each call of
// one shows its name on the bottom line for a moment instead (a validate
// function accepts, a get-key function reads the key as the kit would).
// F1 tells the help category instead of showing the designer's help.  Esc
// (never bound to the design's functions, nor a field's or item's hot key
// here), or the end of the form or menu, returns to the designer with the
// design and the screen exactly as they were; the last row says how to
// leave (for a menu whose descriptions are shown on the last row, the
// nearest row above that holds none).  A design the kit refuses (or a form
// without fields, a menu without items) is reported in the message box.
#pragma once

namespace designers {

void preview_command();

}  // namespace designers

// cp437.h - the code page 437 character set of the kit's screen cells, as
// the terminal shows it.
//
// Cells hold code page 437 bytes; only the terminal output turns them into
// Unicode (a UTF-8 locale) or into ASCII and the terminal's line-drawing set
// (any other locale).  Keyboard input goes the other way: a Unicode
// character typed on a UTF-8 terminal becomes its code page 437 byte.
#pragma once

#include <cstdint>

namespace kit::term {

// The Unicode character of a code page 437 byte.  Byte 0 shows as a blank;
// 0x01-0x1F and 0x7F are the symbols of the text-mode character generator.
char32_t unicode_of_cp437(std::uint8_t byte);

// The byte 0x80-0xFF whose character is `ch`, or -1 when code page 437 has
// no such character above ASCII (ASCII itself is not looked up here).
int cp437_of_unicode(char32_t ch);

// What a terminal without UTF-8 shows for a byte: an ASCII character, or,
// when `acs` is set, the letter of the VT100 line-drawing character
// (q horizontal, x vertical, l k m j corners, t u v w tees, n cross,
// a checker board, 0 block, ...) that curses maps through its ACS table.
struct Narrow {
  char ch;   // ASCII character, or ACS letter when acs is set
  bool acs;  // ch names a line-drawing character
};
Narrow narrow_of_cp437(std::uint8_t byte);

}  // namespace kit::term

// term_keys.h - terminal input to BIOS key codes.
//
// Pure functions over tables: what curses reports (a function-key code or
// a character) and what a terminal sends (bytes, escape sequences) become
// the 16-bit BIOS codes the kit deals in (scan code high, character low).
// The terminal backend reads through curses and uses these; decode_bytes is
// the byte-level decoder for input curses did not recognise, and the entry
// for fuzzing.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace kit::term {

inline constexpr int key_esc = 0x011B;

// A curses function-key code (KEY_UP, KEY_F(15), KEY_BTAB, ...) or one of
// the codes of modified_sequences(); 0 when it means no key of ours.
int key_of_curses(int code);

// A character as curses delivers it: a control character, ASCII, or a
// Unicode character (mapped to code page 437 where it exists); 0 when it
// has no key.
int key_of_char(char32_t ch);

// Alt together with a character (the terminal sends ESC, then it).
int key_of_alt(char32_t ch);

// The xterm sequences of the modified keys (Shift/Ctrl/Alt with arrows,
// Home, End, PgUp, PgDn, Ins, Del, F1-F12).  The backend binds each with
// define_key to sequence_code_base + its index, so that they decode even
// where terminfo lacks them.
struct Sequence {
  std::string bytes;  // as the terminal sends it, ESC included
  int key;            // BIOS code
};
inline constexpr int sequence_code_base = 0x2000;  // above curses' own codes
std::span<const Sequence> modified_sequences();

// A mouse report: SGR form (CSI < b ; x ; y M, or m for a release) or the
// older X10 form (CSI M and three bytes b x y), as a terminal sends them in
// button-event tracking.  Wheel turns are no report.
struct MouseReport {
  bool valid = false;
  int action = 0;    // MS_PRESS, MS_DRAG, MS_RELEASE
  int button = 0;    // MS_LEFT, MS_RIGHT, MS_MIDDLE; -1 for an X10 release,
                     // which does not say which button went up
  int row = 0, col = 0;  // 0-based cell
};

// Decodes one key from the start of raw terminal input.  `used` is how many
// bytes it took; 0 means the bytes may be the start of a longer sequence
// and more should be read first (never when `complete`, which says no more
// input is waiting).  key 0 with used > 0 drops the bytes: an unknown or
// malformed sequence, invalid UTF-8 - or is a mouse report, when `mouse`
// is valid.
struct Decoded {
  int key;
  std::size_t used;
  MouseReport mouse{};
};
Decoded decode_bytes(std::string_view bytes, bool complete);

}  // namespace kit::term

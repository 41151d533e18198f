// keymap.h - the BIOS keyboard code that a character has on the US keyboard.
//
// Shared by the type-ahead (KeyPutStr) and the terminal backend, which both
// turn plain characters into the codes a keyboard would have given.
#pragma once

namespace kit {

// The full BIOS code of a typed character: scan code in the high byte, the
// character in the low byte ('p' -> 0x1970, '\r' -> 0x1C0D, '\n' -> Ctrl-Enter
// 0x1C0A, Esc -> 0x011B, Ctrl-A -> 0x1E01).  Bytes 0x80 and up (code page 437
// characters entered on the numeric pad) have scan code 0.
int bios_code_of_char(unsigned char ch);

}  // namespace kit

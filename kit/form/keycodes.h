// keycodes.h - the BIOS key codes that forms, pick lists, the line reader
// and the help window act on.  The full table of key names is the SDK's
// krvnkeys.def; the kit keeps its own few here so it depends on nothing.
#pragma once

namespace kit::form::keys {

inline constexpr int esc = 0x011B;
inline constexpr int enter = 0x1C0D;
inline constexpr int ctrl_enter = 0x1C0A;
inline constexpr int tab = 0x0F09;
inline constexpr int shift_tab = 0x0F00;
inline constexpr int backspace = 0x0E08;
inline constexpr int up = 0x4800;
inline constexpr int down = 0x5000;
inline constexpr int left = 0x4B00;
inline constexpr int right = 0x4D00;
inline constexpr int home = 0x4700;
inline constexpr int end = 0x4F00;
inline constexpr int pgup = 0x4900;
inline constexpr int pgdn = 0x5100;
inline constexpr int ins = 0x5200;
inline constexpr int del = 0x5300;
inline constexpr int ctrl_left = 0x7300;
inline constexpr int ctrl_right = 0x7400;
inline constexpr int ctrl_home = 0x7700;
inline constexpr int ctrl_end = 0x7500;

// Keys whose character is a control character mean that key whatever
// their scan code (type-ahead text gives "\r" without a scan code, and
// Ctrl-M is Enter on any keyboard).  Other keys stay as they are.
inline int normal(int key) {
  if (key == shift_tab) return key;  // no character: must not be Tab
  switch (key & 0xFF) {
    case 0x0D: return enter;
    case 0x0A: return ctrl_enter;
    case 0x1B: return esc;
    case 0x09: return tab;
    case 0x08: return backspace;
    default: return key;
  }
}

// The character a key types, or 0 when it is no printable character.
inline unsigned char typed_char(int key) {
  int ch = key & 0xFF;
  return (ch >= 32 && ch != 127 && ch != 255) ? static_cast<unsigned char>(ch) : 0;
}

}  // namespace kit::form::keys

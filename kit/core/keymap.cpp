// keymap.cpp - scan codes of the US keyboard for the ASCII characters.
#include "keymap.h"

#include <array>

namespace kit {
namespace {

// Scan code of the key that types each ASCII character (shifted or not).
constexpr std::array<unsigned char, 128> make_scan_table() {
  std::array<unsigned char, 128> t{};
  struct Row {
    const char *chars;  // characters of consecutive keys
    const char *shifted;
    unsigned char first_scan;
  };
  constexpr Row rows[] = {
      {.chars = "1234567890-=", .shifted = "!@#$%^&*()_+", .first_scan = 0x02},
      {.chars = "qwertyuiop[]", .shifted = "QWERTYUIOP{}", .first_scan = 0x10},
      {.chars = "asdfghjkl;'`", .shifted = "ASDFGHJKL:\"~", .first_scan = 0x1E},
      {.chars = "zxcvbnm,./", .shifted = "ZXCVBNM<>?", .first_scan = 0x2C},
  };
  for (const Row &r : rows)
    for (int i = 0; r.chars[i]; ++i) {
      t[static_cast<unsigned char>(r.chars[i])] = static_cast<unsigned char>(r.first_scan + i);
      t[static_cast<unsigned char>(r.shifted[i])] = static_cast<unsigned char>(r.first_scan + i);
    }
  t['\\'] = t['|'] = 0x2B;
  t[' '] = 0x39;
  // Control characters come from Ctrl with the letter's key, except the
  // ones that have keys of their own.
  for (int c = 1; c <= 26; ++c) t[c] = t['a' + c - 1];
  t[0x08] = 0x0E;  // Backspace
  t[0x09] = 0x0F;  // Tab
  t[0x0A] = 0x1C;  // Ctrl-Enter
  t[0x0D] = 0x1C;  // Enter
  t[0x1B] = 0x01;  // Esc
  t[0x1C] = 0x2B;  // Ctrl-Backslash
  t[0x1D] = 0x1B;  // Ctrl-]
  t[0x1E] = 0x07;  // Ctrl-^
  t[0x1F] = 0x0C;  // Ctrl-_
  t[0x7F] = 0x0E;  // Ctrl-Backspace
  return t;
}

constexpr auto scan_of = make_scan_table();

}  // namespace

int bios_code_of_char(unsigned char ch) {
  if (ch >= 0x80) return ch;
  return (scan_of[ch] << 8) | ch;
}

}  // namespace kit

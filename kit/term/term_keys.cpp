// term_keys.cpp - the key tables of the terminal and their decoders.
//
// Three tables: curses' function-key codes, the xterm keys that carry a
// modifier parameter (CSI n ; m final), and Alt with punctuation.  The
// letters' and digits' codes come from the kit's own character table
// (kit::bios_code_of_char), so typed text and type-ahead text agree.
#include "term/term_keys.h"

#include <curses.h>

#include <array>
#include <vector>

#include "core/keymap.h"
#include "kvkit.h"
#include "term/cp437.h"

namespace kit::term {
namespace {

// BIOS codes of one key without and with each modifier.
struct Forms {
  int plain, shift, ctrl, alt;
};

// F1-F12 by modifier: F11 and F12 have the enhanced keyboard's codes.
constexpr Forms fkey_forms[12] = {
    {0x3B00, 0x5400, 0x5E00, 0x6800}, {0x3C00, 0x5500, 0x5F00, 0x6900},
    {0x3D00, 0x5600, 0x6000, 0x6A00}, {0x3E00, 0x5700, 0x6100, 0x6B00},
    {0x3F00, 0x5800, 0x6200, 0x6C00}, {0x4000, 0x5900, 0x6300, 0x6D00},
    {0x4100, 0x5A00, 0x6400, 0x6E00}, {0x4200, 0x5B00, 0x6500, 0x6F00},
    {0x4300, 0x5C00, 0x6600, 0x7000}, {0x4400, 0x5D00, 0x6700, 0x7100},
    {0x8500, 0x8700, 0x8900, 0x8B00}, {0x8600, 0x8800, 0x8A00, 0x8C00},
};

constexpr Forms up{0x4800, 0x4838, 0x8D00, 0x9800};
constexpr Forms down{0x5000, 0x5032, 0x9100, 0xA000};
constexpr Forms right{0x4D00, 0x4D36, 0x7400, 0x9D00};
constexpr Forms left{0x4B00, 0x4B34, 0x7300, 0x9B00};
constexpr Forms centre{0x4C00, 0x4C35, 0x8F00, 0x4C00};
constexpr Forms home{0x4700, 0x4737, 0x7700, 0x9700};
constexpr Forms end{0x4F00, 0x4F31, 0x7500, 0x9F00};
constexpr Forms pgup{0x4900, 0x4939, 0x8400, 0x9900};
constexpr Forms pgdn{0x5100, 0x5133, 0x7600, 0xA100};
constexpr Forms ins{0x5200, 0x5230, 0x9200, 0xA200};
constexpr Forms del{0x5300, 0x532E, 0x9300, 0xA300};

// An xterm key sequence: CSI [1;m] letter, SS3 letter, or CSI n [;m] ~.
struct XtermKey {
  char final;       // last byte of the sequence
  int number;       // parameter before the modifier (1 for the letters)
  Forms forms;
  bool canonical;   // bound with define_key (the others are alternatives
                    // some terminals send; decode_bytes knows them all)
  bool csi_plain;   // the unmodified key also comes as CSI letter
};
constexpr XtermKey xterm_keys[] = {
    {.final = 'A', .number = 1, .forms = up, .canonical = true, .csi_plain = true},
    {.final = 'B', .number = 1, .forms = down, .canonical = true, .csi_plain = true},
    {.final = 'C', .number = 1, .forms = right, .canonical = true, .csi_plain = true},
    {.final = 'D', .number = 1, .forms = left, .canonical = true, .csi_plain = true},
    {.final = 'E', .number = 1, .forms = centre, .canonical = true, .csi_plain = true},
    {.final = 'H', .number = 1, .forms = home, .canonical = true, .csi_plain = true},
    {.final = 'F', .number = 1, .forms = end, .canonical = true, .csi_plain = true},
    {.final = 'P', .number = 1, .forms = fkey_forms[0], .canonical = true, .csi_plain = false},
    {.final = 'Q', .number = 1, .forms = fkey_forms[1], .canonical = true, .csi_plain = false},
    {.final = 'R', .number = 1, .forms = fkey_forms[2], .canonical = true, .csi_plain = false},
    {.final = 'S', .number = 1, .forms = fkey_forms[3], .canonical = true, .csi_plain = false},
    {.final = '~', .number = 2, .forms = ins, .canonical = true, .csi_plain = false},
    {.final = '~', .number = 3, .forms = del, .canonical = true, .csi_plain = false},
    {.final = '~', .number = 5, .forms = pgup, .canonical = true, .csi_plain = false},
    {.final = '~', .number = 6, .forms = pgdn, .canonical = true, .csi_plain = false},
    {.final = '~', .number = 15, .forms = fkey_forms[4], .canonical = true, .csi_plain = false},
    {.final = '~', .number = 17, .forms = fkey_forms[5], .canonical = true, .csi_plain = false},
    {.final = '~', .number = 18, .forms = fkey_forms[6], .canonical = true, .csi_plain = false},
    {.final = '~', .number = 19, .forms = fkey_forms[7], .canonical = true, .csi_plain = false},
    {.final = '~', .number = 20, .forms = fkey_forms[8], .canonical = true, .csi_plain = false},
    {.final = '~', .number = 21, .forms = fkey_forms[9], .canonical = true, .csi_plain = false},
    {.final = '~', .number = 23, .forms = fkey_forms[10], .canonical = true, .csi_plain = false},
    {.final = '~', .number = 24, .forms = fkey_forms[11], .canonical = true, .csi_plain = false},
    // Alternatives: rxvt and the Linux console number Home/End and F1-F4.
    {.final = '~', .number = 1, .forms = home, .canonical = false, .csi_plain = false},
    {.final = '~', .number = 4, .forms = end, .canonical = false, .csi_plain = false},
    {.final = '~', .number = 7, .forms = home, .canonical = false, .csi_plain = false},
    {.final = '~', .number = 8, .forms = end, .canonical = false, .csi_plain = false},
    {.final = '~', .number = 11, .forms = fkey_forms[0], .canonical = false, .csi_plain = false},
    {.final = '~', .number = 12, .forms = fkey_forms[1], .canonical = false, .csi_plain = false},
    {.final = '~', .number = 13, .forms = fkey_forms[2], .canonical = false, .csi_plain = false},
    {.final = '~', .number = 14, .forms = fkey_forms[3], .canonical = false, .csi_plain = false},
};

// The xterm modifier parameter is 1 + (1 Shift, 2 Alt, 4 Ctrl, 8 Meta).
// The BIOS knows one modifier per key: Ctrl wins over Alt (or Meta), Alt
// over Shift.
int form_of(const Forms &forms, int modifier) {
  const int bits = modifier - 1;
  if (bits & 4) return forms.ctrl;
  if (bits & (2 | 8)) return forms.alt;
  if (bits & 1) return forms.shift;
  return forms.plain;
}

struct CursesRow {
  int code;  // curses key code
  int key;   // BIOS code
};
constexpr CursesRow curses_rows[] = {
    {KEY_UP, up.plain},        {KEY_DOWN, down.plain},     {KEY_LEFT, left.plain},
    {KEY_RIGHT, right.plain},  {KEY_HOME, home.plain},     {KEY_END, end.plain},
    {KEY_PPAGE, pgup.plain},   {KEY_NPAGE, pgdn.plain},    {KEY_IC, ins.plain},
    {KEY_DC, del.plain},       {KEY_SR, up.shift},         {KEY_SF, down.shift},
    {KEY_SLEFT, left.shift},   {KEY_SRIGHT, right.shift},  {KEY_SHOME, home.shift},
    {KEY_SEND, end.shift},     {KEY_SPREVIOUS, pgup.shift}, {KEY_SNEXT, pgdn.shift},
    {KEY_SIC, ins.shift},      {KEY_SDC, del.shift},       {KEY_A1, home.plain},
    {KEY_A3, pgup.plain},      {KEY_B2, centre.plain},     {KEY_C1, end.plain},
    {KEY_C3, pgdn.plain},      {KEY_BACKSPACE, 0x0E08},    {KEY_ENTER, 0x1C0D},
    {KEY_BTAB, 0x0F00},
};

// Where the terminal differs from the keyboard table: Ctrl-2 sends NUL,
// and the Backspace key sends DEL on most terminals.
struct CharRow {
  char32_t ch;
  int key;
};
constexpr CharRow terminal_rows[] = {
    {0x00, 0x0300},  // Ctrl-2 (Ctrl-@)
    {0x7F, 0x0E08},  // Backspace
};

// Alt with a key that is not a letter: the key's scan code, character 0.
constexpr CharRow alt_rows[] = {
    {'1', 0x7800}, {'2', 0x7900}, {'3', 0x7A00}, {'4', 0x7B00}, {'5', 0x7C00},
    {'6', 0x7D00}, {'7', 0x7E00}, {'8', 0x7F00}, {'9', 0x8000}, {'0', 0x8100},
    {'-', 0x8200}, {'=', 0x8300}, {'[', 0x1A00}, {']', 0x1B00}, {';', 0x2700},
    {'\'', 0x2800}, {'`', 0x2900}, {'\\', 0x2B00}, {',', 0x3300}, {'.', 0x3400},
    {'/', 0x3500}, {' ', 0x3920}, {0x0D, 0x1C00}, {0x0A, 0x1C00}, {0x09, 0xA500},
    {0x7F, 0x0E00}, {0x08, 0x0E00},
};

int lookup(std::span<const CharRow> rows, char32_t ch) {
  for (const CharRow &row : rows)
    if (row.ch == ch) return row.key;
  return 0;
}

int scan_of_letter(char32_t ch) {
  const char32_t lower = (ch >= 'A' && ch <= 'Z') ? ch - 'A' + 'a' : ch;
  return kit::bios_code_of_char(static_cast<unsigned char>(lower)) & 0xFF00;
}

std::vector<Sequence> build_sequences() {
  std::vector<Sequence> out;
  for (const XtermKey &k : xterm_keys) {
    if (!k.canonical) continue;
    const std::string number = std::to_string(k.number);
    if (k.final == '~') {
      out.push_back({"\033[" + number + "~", k.forms.plain});
    } else {
      out.push_back({std::string("\033O") + k.final, k.forms.plain});
      if (k.csi_plain) out.push_back({std::string("\033[") + k.final, k.forms.plain});
    }
    for (int m = 2; m <= 8; ++m)
      out.push_back({"\033[" + number + ";" + std::to_string(m) + k.final,
                     form_of(k.forms, m)});
  }
  return out;
}

int key_of_xterm(char final, int number, int modifier) {
  for (const XtermKey &k : xterm_keys)
    if (k.final == final && k.number == number) return form_of(k.forms, modifier);
  return 0;
}

// The terminal's button code (bits 0-1 the button, 3 none; 32 a move; 64
// the wheel) as a report; the action is the caller's.
MouseReport mouse_report(int code, int x, int y, int action) {
  MouseReport r;
  if ((code & 64) || x < 1 || y < 1) return r;  // the wheel; no cell
  static constexpr int button_of_code[4] = {MS_LEFT, MS_MIDDLE, MS_RIGHT, -1};
  r.button = button_of_code[code & 3];
  if (r.button < 0 && action != MS_RELEASE) return r;  // a move with no button held
  r.valid = true;
  r.action = action;
  r.row = y - 1;
  r.col = x - 1;
  return r;
}

// SGR report, the bytes from ESC to the final M or m at `end`.
Decoded decode_sgr_mouse(std::string_view b, std::size_t end) {
  int values[3] = {0, 0, 0};
  int count = 0;
  bool digits = false;
  for (std::size_t j = 3; j < end; ++j) {
    const char c = b[j];
    if (c >= '0' && c <= '9') {
      if (values[count] > 9999) return {0, end + 1};
      values[count] = values[count] * 10 + (c - '0');
      digits = true;
    } else if (c == ';' && count < 2 && digits) {
      ++count;
      digits = false;
    } else {
      return {0, end + 1};
    }
  }
  if (count != 2 || !digits) return {0, end + 1};
  const int code = values[0];
  const int action = b[end] == 'm' ? MS_RELEASE : (code & 32) ? MS_DRAG : MS_PRESS;
  return {0, end + 1, mouse_report(code & ~(4 | 8 | 16), values[1], values[2], action)};
}

// X10 report: ESC [ M and three bytes, each a value plus 32.
Decoded decode_x10_mouse(std::string_view b, bool complete) {
  if (b.size() < 6) return complete ? Decoded{0, b.size()} : Decoded{0, 0};
  const int code = static_cast<unsigned char>(b[3]) - 32;
  const int x = static_cast<unsigned char>(b[4]) - 32;
  const int y = static_cast<unsigned char>(b[5]) - 32;
  if (code < 0) return {0, 6};
  const int plain = code & ~(4 | 8 | 16);
  const int action = (plain & 3) == 3 ? MS_RELEASE : (plain & 32) ? MS_DRAG : MS_PRESS;
  return {0, 6, mouse_report(plain, x, y, action)};
}

// CSI: ESC [ parameters (0x30-0x3F) intermediates (0x20-0x2F) final
// (0x40-0x7E).  A sequence longer than max_csi is nobody's key, and is
// dropped whole up to its final byte, so that none of it arrives as typed
// text; one still without its final byte after max_csi_wait bytes is
// dropped as far as it came, so that endless parameters cannot hold input.
constexpr std::size_t max_csi = 24;
constexpr std::size_t max_csi_wait = 256;

Decoded decode_csi(std::string_view b, bool complete) {
  if (b.size() > 2 && b[2] == 'M') return decode_x10_mouse(b, complete);
  std::size_t i = 2;
  while (i < b.size() && i < max_csi_wait && b[i] >= 0x30 && b[i] <= 0x3F) ++i;
  while (i < b.size() && i < max_csi_wait && b[i] >= 0x20 && b[i] <= 0x2F) ++i;
  if (i >= max_csi_wait) return {0, i};
  if (i == b.size()) {
    if (!complete) return {0, 0};
    // ESC [ alone is Alt-[; a cut-off sequence is dropped.
    return {i == 2 ? key_of_alt('[') : 0, i};
  }
  const char final = b[i];
  if (final < 0x40 || final > 0x7E) return {0, i};  // malformed: drop the lead
  if (i >= max_csi) return {0, i + 1};
  if (b[2] == '<') {
    if (final == 'M' || final == 'm') return decode_sgr_mouse(b, i);
    return {0, i + 1};
  }
  // Parameters "n;m" (n defaults to 1, m to 1); anything else is no key.
  int params[2] = {1, 1};
  int count = 0, value = -1;
  for (std::size_t j = 2; j < i; ++j) {
    const char c = b[j];
    if (c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value) * 10 + (c - '0');
      if (value > 999) return {0, i + 1};
    } else if (c == ';' && count < 1) {
      if (value >= 0) params[count] = value;
      ++count, value = -1;
    } else {
      return {0, i + 1};
    }
  }
  if (value >= 0) params[count] = value;
  return {key_of_xterm(final, params[0], params[1]), i + 1};
}

// SS3: ESC O [modifier digit] final.
Decoded decode_ss3(std::string_view b, bool complete) {
  std::size_t i = 2;
  int modifier = 1;
  if (i < b.size() && b[i] >= '1' && b[i] <= '8') modifier = b[i++] - '0';
  if (i == b.size()) {
    if (!complete) return {0, 0};
    return {i == 2 ? key_of_alt('O') : 0, i};
  }
  const char final = b[i];
  if (final == 'M') return {0x1C0D, i + 1};  // keypad Enter
  if (final == '~') return {0, i + 1};
  return {key_of_xterm(final, 1, modifier), i + 1};
}

// One UTF-8 character; invalid input drops its first byte.
Decoded decode_utf8(std::string_view b, bool complete) {
  const auto lead = static_cast<unsigned char>(b[0]);
  std::size_t length;
  char32_t ch;
  if (lead >= 0xC2 && lead <= 0xDF) length = 2, ch = lead & 0x1F;
  else if (lead >= 0xE0 && lead <= 0xEF) length = 3, ch = lead & 0x0F;
  else if (lead >= 0xF0 && lead <= 0xF4) length = 4, ch = lead & 0x07;
  else return {0, 1};
  for (std::size_t i = 1; i < length; ++i) {
    if (i == b.size()) return complete ? Decoded{0, i} : Decoded{0, 0};
    const auto next = static_cast<unsigned char>(b[i]);
    if ((next & 0xC0) != 0x80) return {0, i};
    ch = (ch << 6) | (next & 0x3F);
  }
  const bool overlong = (length == 3 && ch < 0x800) || (length == 4 && ch < 0x10000);
  if (overlong || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return {0, length};
  return {key_of_char(ch), length};
}

}  // namespace

int key_of_curses(int code) {
  for (const CursesRow &row : curses_rows)
    if (row.code == code) return row.key;
  const int fkey = code - KEY_F0;
  // xterm numbering: F13-F24 Shift, F25-F36 Ctrl, F37-F48 Ctrl-Shift (the
  // BIOS has no such key: Ctrl), F49-F60 Alt.
  if (fkey >= 1 && fkey <= 12) return fkey_forms[fkey - 1].plain;
  if (fkey >= 13 && fkey <= 24) return fkey_forms[fkey - 13].shift;
  if (fkey >= 25 && fkey <= 48) return fkey_forms[(fkey - 25) % 12].ctrl;
  if (fkey >= 49 && fkey <= 60) return fkey_forms[fkey - 49].alt;
  const auto sequences = modified_sequences();
  const int index = code - sequence_code_base;
  if (index >= 0 && static_cast<std::size_t>(index) < sequences.size())
    return sequences[static_cast<std::size_t>(index)].key;
  return 0;
}

int key_of_char(char32_t ch) {
  if (int key = lookup(terminal_rows, ch)) return key;
  if (ch < 0x80) return kit::bios_code_of_char(static_cast<unsigned char>(ch));
  const int byte = cp437_of_unicode(ch);
  if (byte < 0) return 0;
  return kit::bios_code_of_char(static_cast<unsigned char>(byte));
}

int key_of_alt(char32_t ch) {
  if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')) return scan_of_letter(ch);
  if (int key = lookup(alt_rows, ch)) return key;
  return key_of_char(ch);  // no Alt form: the key itself
}

std::span<const Sequence> modified_sequences() {
  static const std::vector<Sequence> sequences = build_sequences();
  return sequences;
}

Decoded decode_bytes(std::string_view b, bool complete) {
  if (b.empty()) return {0, 0};
  const auto first = static_cast<unsigned char>(b[0]);
  if (first >= 0x80) return decode_utf8(b, complete);
  if (first != 0x1B) return {key_of_char(first), 1};
  if (b.size() == 1) return complete ? Decoded{key_esc, 1} : Decoded{0, 0};
  const auto second = static_cast<unsigned char>(b[1]);
  if (second == '[') return decode_csi(b, complete);
  if (second == 'O') return decode_ss3(b, complete);
  // ESC before a control character or a non-ASCII byte is a lone Esc; the
  // rest is decoded on its own.
  if (second == 0x1B || second >= 0x80 || (second < 0x20 && !lookup(alt_rows, second)))
    return {key_esc, 1};
  return {key_of_alt(second), 2};
}

}  // namespace kit::term

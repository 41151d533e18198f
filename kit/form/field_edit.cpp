// field_edit.cpp - the editing rules of one field's text.
#include "form/field_edit.h"

#include <cctype>

#include "form/keycodes.h"
#include "kvkit.h"

namespace kit::form {

namespace {

// Applies single characters and editing keys to a FieldEdit, and shapes the text when the form
// stores it. A typed character gets its case from the flags, then must pass the picture position
// and the number rules before the text or cursor changes. Insertion and deletion build the shifted
// text in a copy and adopt it only if each moved character fits its new position, so a refusal
// never leaves a half-shifted text. All of this relies on the text staying exactly as long as the
// picture's width.
int width(const FieldEdit &f) { return f.pic->width(); }

bool is_separator(const FieldEdit &f, char ch) {
  return ch == ' ' || f.separators.find(ch) != std::string_view::npos;
}

// A blank fits every position: it is how an empty position reads.
bool fits(const FieldEdit &f, int pos, char ch) {
  // The character must come back from take_char unchanged: shifted text is stored as it is, so a
  // position that would convert it counts as not fitting.
  if (ch == ' ') return true;
  auto stored = take_char(f.pic->input(pos), static_cast<unsigned char>(ch));
  return stored && *stored == static_cast<unsigned char>(ch);
}

// Case from the field's flags; FLD_MIX capitalises each word's first letter.
unsigned char field_case(const FieldEdit &f, unsigned char ch) {
  if (f.flags & FLD_UPR) return static_cast<unsigned char>(std::toupper(ch));
  if (f.flags & FLD_LWR) return static_cast<unsigned char>(std::tolower(ch));
  if (f.flags & FLD_MIX) {
    // The cursor must still be on the position being typed, since the character before it decides
    // whether a word starts.
    bool word_start = f.cursor == 0 || is_separator(f, f.text[static_cast<std::size_t>(f.cursor - 1)]);
    return static_cast<unsigned char>(word_start ? std::toupper(ch) : std::tolower(ch));
  }
  return ch;
}

// Decimal and currency numbers: digits, one point, a leading minus, and
// for currency the sign and thousands commas.
bool number_char(const FieldEdit &f, unsigned char ch) {
  if (!(f.flags & (FLD_DEC | FLD_CUR))) return true;
  if (std::isdigit(ch) || ch == ' ') return true;
  if (ch == '.') {
    // A point under the cursor is not counted, so typing a point over the existing one is
    // accepted.
    for (int i = 0; i < width(f); ++i)
      if (i != f.cursor && f.text[static_cast<std::size_t>(i)] == '.') return false;
    return true;
  }
  if (ch == '-') return is_blank(std::string_view(f.text).substr(0, static_cast<std::size_t>(f.cursor)));
  if (f.flags & FLD_CUR) return ch == '$' || ch == ',';
  return false;
}

// Removes the character at pos, pulling the rest left, when every pulled
// character fits its new position; otherwise only blanks it.
void delete_at(FieldEdit &f, int pos) {
  // With digit, letter, digit positions, deleting the 1 of "1A2" would pull A onto a digit
  // position, so the result is " A2".
  std::string pulled = f.text;
  pulled.erase(static_cast<std::size_t>(pos), 1);
  pulled.push_back(' ');
  for (int i = pos; i < width(f); ++i)
    if (!fits(f, i, pulled[static_cast<std::size_t>(i)])) {
      f.text[static_cast<std::size_t>(pos)] = ' ';
      return;
    }
  f.text = pulled;
}

int end_of_text(const FieldEdit &f) {
  int last = width(f);
  while (last > 0 && f.text[static_cast<std::size_t>(last - 1)] == ' ') --last;
  return last;
}

}  // namespace

// Control characters and NUL count as blank too, and so does an empty text.
bool is_blank(std::string_view text) {
  for (char ch : text)
    if (static_cast<unsigned char>(ch) > ' ') return false;
  return true;
}

Typed type_char(FieldEdit &f, unsigned char ch) {
  if (f.offered) {
    // The first character replaces the offered text, if the field takes it.
    FieldEdit fresh = f;
    fresh.text.assign(static_cast<std::size_t>(width(f)), ' ');
    fresh.cursor = 0;
    fresh.offered = false;
    // With the offer cleared in the copy, this call recurses only once. A refusal leaves the
    // offered text and the offer itself untouched.
    Typed t = type_char(fresh, ch);
    if (t != Typed::refused) f = fresh;
    return t;
  }
  if (f.cursor >= width(f)) return Typed::refused;
  ch = field_case(f, ch);
  auto stored = take_char(f.pic->input(f.cursor), ch);
  if (!stored || !number_char(f, *stored)) return Typed::refused;
  auto at = static_cast<std::size_t>(f.cursor);
  if (f.insert) {
    // Nothing is pushed out of a full field, and nothing pushed may land
    // on a position that refuses it.
    if (f.text.back() != ' ') return Typed::refused;
    std::string pushed = f.text;
    pushed.insert(at, 1, static_cast<char>(*stored));
    pushed.pop_back();
    // The typed character has already passed at the cursor, so checking starts one position later.
    // Typing 9 at the start of "12  " gives "912 ".
    for (int i = f.cursor + 1; i < width(f); ++i)
      if (!fits(f, i, pushed[static_cast<std::size_t>(i)])) return Typed::refused;
    f.text = pushed;
  } else {
    f.text[at] = static_cast<char>(*stored);
  }
  ++f.cursor;
  return f.cursor == width(f) ? Typed::filled : Typed::taken;
}

bool edit_key(FieldEdit &f, int key) {
  const int n = width(f);
  switch (key) {
    case keys::left:
      if (f.cursor > 0) --f.cursor;
      break;
    case keys::right:
      if (f.cursor < n) ++f.cursor;
      break;
    case keys::home:
      f.cursor = 0;
      break;
    case keys::end:
      f.cursor = end_of_text(f);
      break;
    case keys::backspace:
      if (f.cursor == 0) break;
      --f.cursor;
      delete_at(f, f.cursor);
      break;
    case keys::del:
      // Behind a full field the cursor equals the width, and there is no character to delete.
      if (f.cursor < n) delete_at(f, f.cursor);
      break;
    case keys::ctrl_end:
      for (int i = f.cursor; i < n; ++i) f.text[static_cast<std::size_t>(i)] = ' ';
      break;
    // Skips the rest of the word, then the separators: in "ab cd" the cursor goes from 0 to 3.
    case keys::ctrl_right: {
      int i = f.cursor;
      while (i < n && !is_separator(f, f.text[static_cast<std::size_t>(i)])) ++i;
      while (i < n && is_separator(f, f.text[static_cast<std::size_t>(i)])) ++i;
      f.cursor = i;
      break;
    }
    // Separators go first here, so from the start of a word the cursor reaches the previous one:
    // in "ab cd", from 3 to 0.
    case keys::ctrl_left: {
      int i = f.cursor;
      while (i > 0 && is_separator(f, f.text[static_cast<std::size_t>(i - 1)])) --i;
      while (i > 0 && !is_separator(f, f.text[static_cast<std::size_t>(i - 1)])) --i;
      f.cursor = i;
      break;
    }
    default:
      // Returning here keeps the offer alive, so the caller can still pass the key to type_char as
      // a character.
      return false;
  }
  f.offered = false;
  return true;
}

std::string leave_text(std::string_view text, int flags) {
  // Right wins when both justify flags are set.
  bool right = (flags & FLD_RJS) || ((flags & (FLD_DEC | FLD_CUR)) && !(flags & FLD_LJS));
  bool left = (flags & FLD_LJS) != 0;
  if (!right && !left) return std::string(text);
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::string(text);
  std::size_t last = text.find_last_not_of(' ');
  std::string_view core = text.substr(first, last - first + 1);
  // Padding restores the original length: "12  " becomes "  12" when right-justified.
  std::string pad(text.size() - core.size(), ' ');
  return right ? pad + std::string(core) : std::string(core) + pad;
}

std::string stored_text(std::string_view text, int flags) {
  if (!(flags & FLD_TRM)) return std::string(text);
  std::size_t last = text.find_last_not_of(' ');
  // An entirely blank text becomes empty; leading and inner blanks stay.
  return last == std::string_view::npos ? std::string() : std::string(text.substr(0, last + 1));
}

}  // namespace kit::form

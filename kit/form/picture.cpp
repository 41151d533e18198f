// picture.cpp - parsing pictures and checking typed characters against
// their input positions.
#include "form/picture.h"

#include <cctype>

namespace kit::form {

namespace {

// Turns a picture string into a row of elements, then uses that row to filter typed characters and
// to build the text to show. parse_picture walks the string once, getting a Take from the table
// below or an expanded set for each input position. take_char and show_picture work on the parsed
// result alone and keep no state between calls. Every refusal, whether of a picture or of a
// character, is an empty optional.
struct PictureChar {
  char ch;
  Take take;
};

// The picture characters that stand for one input position each.
constexpr PictureChar picture_chars[] = {
    {.ch = '9', .take = Take::digit},        {.ch = '#', .take = Take::digit_sign},
    {.ch = '%', .take = Take::digit_space},  {.ch = '$', .take = Take::currency},
    {.ch = '?', .take = Take::any},          {.ch = 'X', .take = Take::any},
    {.ch = '*', .take = Take::any},          {.ch = 'A', .take = Take::letter_space},
    {.ch = 'U', .take = Take::upper},        {.ch = 'L', .take = Take::lower},
    {.ch = 'M', .take = Take::letter},       {.ch = 'H', .take = Take::hex},
    {.ch = 'D', .take = Take::date},         {.ch = 'T', .take = Take::true_false},
    {.ch = 'Y', .take = Take::yes_no},       {.ch = 'F', .take = Take::file},
    {.ch = 'P', .take = Take::path},         {.ch = 'W', .take = Take::word},
};

// Matching is exact, so a small 'x' or 'a' is no picture character and makes parse_picture fail.
std::optional<Take> picture_char(char ch) {
  for (const PictureChar &p : picture_chars)
    if (p.ch == ch) return p.take;
  return std::nullopt;
}

// "[a-z0-9_]": single characters and ranges; a '-' first or last is itself.
std::string expand_range_set(std::string_view body) {
  std::string set;
  for (std::size_t i = 0; i < body.size(); ++i) {
    unsigned char from = static_cast<unsigned char>(body[i]);
    // A range needs a character on both sides of the '-'. For "a-z0-9_" the steps start at 0, 3
    // and 6 and give 26 + 10 + 1 = 37 characters.
    if (i + 2 < body.size() && body[i + 1] == '-') {
      unsigned char to = static_cast<unsigned char>(body[i + 2]);
      // The counter is wider than a char so that a range ending at 255 still stops. A reversed
      // range such as z-a adds nothing.
      for (unsigned c = from; c <= to; ++c) set.push_back(static_cast<char>(c));
      i += 2;
    } else {
      set.push_back(static_cast<char>(from));
    }
  }
  return set;
}

bool printable(unsigned char ch) { return ch >= 32 && ch != 127 && ch != 255; }
bool is_digit(unsigned char ch) { return ch >= '0' && ch <= '9'; }
// isalpha follows the C locale; the bound keeps letters to ASCII, so accented code page 437
// letters are refused.
bool is_letter(unsigned char ch) { return std::isalpha(ch) != 0 && ch < 128; }

// Code page 437 currency signs: cent, pound, yen, florin.
bool currency_sign(unsigned char ch) {
  return ch == '$' || ch == 0x9B || ch == 0x9C || ch == 0x9D || ch == 0x9F;
}

// Characters a Linux file name may hold that are also safe to type in one
// without quoting: no blank, no slash, none of the shell's wildcards.
bool file_char(unsigned char ch) {
  if (!printable(ch) || ch >= 128 || ch == ' ') return false;
  static constexpr std::string_view refused = "/\\:*?\"<>|";
  return refused.find(static_cast<char>(ch)) == std::string_view::npos;
}

unsigned char upper(unsigned char ch) { return static_cast<unsigned char>(std::toupper(ch)); }
unsigned char lower(unsigned char ch) { return static_cast<unsigned char>(std::tolower(ch)); }

}  // namespace

std::optional<Picture> parse_picture(std::string_view text) {
  Picture pic;
  auto add_input = [&](Take take, std::string set) {
    // Must run before the element is added: the size is then the new element's own column. 9"-"9
    // gives input_at {0, 2}, width 2 and display width 3.
    pic.input_at.push_back(static_cast<int>(pic.elements.size()));
    pic.elements.push_back(Element{.input = true, .take = take, .set = std::move(set)});
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    char ch = text[i];
    if (ch == ' ') continue;
    if (ch == '"' || ch == '\'') {
      std::size_t end = text.find(ch, i + 1);
      if (end == std::string_view::npos) return std::nullopt;
      // Text is copied as it stands, blanks and the other kind of quote included; an empty pair of
      // quotes adds no element.
      for (std::size_t k = i + 1; k < end; ++k)
        pic.elements.push_back(Element{.input = false, .literal = text[k], .take = Take::any, .set = {}});
      i = end;
    } else if (ch == '<' || ch == '[') {
      std::size_t end = text.find(ch == '<' ? '>' : ']', i + 1);
      if (end == std::string_view::npos) return std::nullopt;
      std::string_view body = text.substr(i + 1, end - i - 1);
      std::string set = ch == '<' ? std::string(body) : expand_range_set(body);
      if (set.empty()) return std::nullopt;  // a position no key could fill
      add_input(Take::one_of, std::move(set));
      // Tests that a Take was found, not its value, so Take::digit, which is 0, still counts.
      i = end;
    } else if (auto take = picture_char(ch)) {
      add_input(*take, {});
    } else {
      return std::nullopt;  // '.', '!' and every other character
    }
  }
  if (pic.input_at.empty()) return std::nullopt;
  return pic;
}

int picture_width(std::string_view text) {
  auto pic = parse_picture(text);
  // A parsed picture has at least one input position, so 0 can only mean invalid.
  return pic ? pic->width() : 0;
}

std::optional<unsigned char> take_char(const Element &e, unsigned char ch) {
  if (!e.input || !printable(ch)) return std::nullopt;
  auto when = [&](bool ok, unsigned char stored) -> std::optional<unsigned char> {
    if (ok) return stored;
    return std::nullopt;
  };
  switch (e.take) {
    case Take::digit: return when(is_digit(ch), ch);
    case Take::digit_sign: return when(is_digit(ch) || ch == '+' || ch == '-' || ch == ' ', ch);
    case Take::digit_space: return when(is_digit(ch) || ch == ' ', ch);
    case Take::currency: return when(is_digit(ch) || currency_sign(ch) || ch == '.' || ch == ',', ch);
    case Take::any: return ch;
    case Take::letter_space: return when(is_letter(ch) || ch == ' ', ch);
    case Take::upper: return when(is_letter(ch), upper(ch));
    case Take::lower: return when(is_letter(ch), lower(ch));
    case Take::letter: return when(is_letter(ch), ch);
    case Take::hex: return when(std::isxdigit(ch) != 0, ch);
    // Checks one digit at a time; nothing here tests that the digits together form a date.
    case Take::date: return when(is_digit(ch), ch);
    case Take::true_false: return when(upper(ch) == 'T' || upper(ch) == 'F', upper(ch));
    case Take::yes_no: return when(upper(ch) == 'Y' || upper(ch) == 'N', upper(ch));
    case Take::file: return when(file_char(ch), ch);
    // file_char refuses the slash, so it is let in here; the backslash stays refused.
    case Take::path: return when(file_char(ch) || ch == '/', ch);
    case Take::word: return when(is_letter(ch) || is_digit(ch) || ch == '_', ch);
    case Take::one_of:
      // A set of capitals takes a small letter as its capital, and so on.
      if (e.set.find(static_cast<char>(ch)) != std::string::npos) return ch;
      if (e.set.find(static_cast<char>(upper(ch))) != std::string::npos) return upper(ch);
      if (e.set.find(static_cast<char>(lower(ch))) != std::string::npos) return lower(ch);
      return std::nullopt;
  }
  return std::nullopt;
}

std::string show_picture(const Picture &pic, std::string_view text, bool password) {
  std::string shown;
  shown.reserve(pic.elements.size());
  // Counts input positions, not columns, so literals use up no text: 9"-"9 with "12" shows "1-2",
  // and with "1" it shows "1- ".
  std::size_t next = 0;
  for (const Element &e : pic.elements) {
    if (!e.input) {
      shown.push_back(e.literal);
      continue;
    }
    char ch = next < text.size() ? text[next] : ' ';
    ++next;
    // Must come before the password test, or a NUL would show as '*'.
    if (ch == '\0') ch = ' ';
    shown.push_back(password && ch != ' ' ? '*' : ch);
  }
  return shown;
}

}  // namespace kit::form

// picture.h - picture formats of entry fields: parsing, what an input
// position takes, and how a picture shows with its text.
//
// A picture is a row of elements: literal characters (quoted text) and
// input positions, one per picture character, <set> or [set].  Spaces
// between elements are ignored; a space is shown only when quoted.  A
// picture is valid when it parses and has at least one input position; its
// width is the number of input positions, which is the length of the text a
// field holds.  This file knows nothing of windows or keys.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit::form {

// What one input position takes (the picture character that made it).
enum class Take : std::uint8_t {
  digit,        // 9
  digit_sign,   // #  digit, + - or space
  digit_space,  // %  digit or space
  currency,     // $  digit or currency character
  any,          // ? X *  any printable
  letter_space, // A  letter or space
  upper,        // U  letter, shown upper case
  lower,        // L  letter, shown lower case
  letter,       // M  letter of either case
  hex,          // H  hex digit
  date,         // D  date digit
  true_false,   // T  T or F
  yes_no,       // Y  Y or N
  file,         // F  file-name character
  path,         // P  path character
  word,         // W  word character: letter, digit, underscore
  one_of,       // <abc> or [a-z]: one of `set`
};

// One element: a literal character or an input position.
struct Element {
  bool input = false;     // false: literal character `literal`
  char literal = 0;       // the literal's character
  Take take = Take::any;  // input: what it takes
  std::string set;        // Take::one_of: every character it takes, expanded
};

struct Picture {
  std::vector<Element> elements;  // in display order
  std::vector<int> input_at;      // display column of each input position
  int width() const { return static_cast<int>(input_at.size()); }
  int display_width() const { return static_cast<int>(elements.size()); }
  // The element of input position i.
  const Element &input(int i) const { return elements[static_cast<std::size_t>(input_at[static_cast<std::size_t>(i)])]; }
};

// Parses a picture; nothing when it is invalid or has no input position.
std::optional<Picture> parse_picture(std::string_view text);

// Number of input positions; 0 for an invalid picture.
int picture_width(std::string_view text);

// The character that input element `e` stores when `ch` is typed into it
// (U, L, T, Y and the sets may change its case), or nothing when it refuses
// it.  A blank is taken only where the element allows one.
std::optional<unsigned char> take_char(const Element &e, unsigned char ch);

// The picture as shown with `text` (one character per input position,
// blank-padded): literals as they are, input positions from the text, or
// '*' for each non-blank character when `password` is set.
std::string show_picture(const Picture &pic, std::string_view text, bool password);

}  // namespace kit::form

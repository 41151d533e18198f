// codegen/code_text.h - the text operations that the source and header
// generators share: fixed record fields as texts, function names or NULL,
// quote escaping, the picture normaliser, character constants, and the
// constant names of enumerated record values.
//
// Everything here is pure: texts in, texts out.  The colour, flag and key
// expressions come from dialogs/names.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace codegen {

// The one-blank text that every "%4s" and "%8s" of the generated code's
// formats takes, giving four and eight blanks of indentation.
inline constexpr const char* blank = " ";

// The NUL-terminated text of a fixed record field (never past its end).
template <std::size_t N>
std::string_view field(const char (&text)[N])
{
    return std::string_view(text, strnlen(text, N));
}

// The text without trailing characters at or below the space.
std::string trimmed(std::string_view text);

// The right-trimmed name, or NULL when it is blank: the way generated code
// names an optional function.
std::string name_or_null(std::string_view text);

// Right-trimmed, with one trailing double quote removed: users type titles
// and texts as if closing a C string.
std::string unquoted(std::string_view text);

// Text for inside a C comment: every "*/" is written "* /", so that no
// name or path the user typed can end the comment early.
std::string comment_text(std::string_view text);

// The body of a C string literal that means exactly these bytes and
// compiles under any C99 compiler with every warning an error: a backslash,
// a double and a single quote take a backslash, a question mark that
// follows another is written \? (no trigraph can form), and control bytes,
// DEL and bytes above it are three-digit octal escapes (\261).  Printable
// ASCII stays as it is.
std::string literal_body(std::string_view text);

// A stored string for a C string literal: unquoted, then literal_body.
std::string escaped_string(std::string_view text);

// The separators of a form as generated code hands them to the kit: users
// type them as a C string, so one leading and one trailing double quote are
// dropped (after the right trim) and the rest are the separators.
std::string separators_text(std::string_view text);
// The same as a whole C string literal, quotes included.
std::string separators_literal(std::string_view text);

// The picture with blanks and newlines between its parts dropped, looking
// at its first 80 characters; std::nullopt when it is not a valid picture
// (an unclosed literal or group, a second period, a character that is no
// picture character).
std::optional<std::string> normalise_picture(std::string_view picture);

// The picture as generated code writes it inside quotes: normalised, then
// literal_body.  A picture the normaliser refuses is written as stored (right
// trimmed and escaped), so the kit reports it when the program runs.
std::string picture_literal(std::string_view picture);

// Body of a C character constant that means exactly c: '\'' and '\\'
// escaped, control bytes, DEL and bytes above it as three-digit octal
// escapes, printable ASCII as it is.
std::string char_constant(char c);

// The header's character columns: a window's fill character, where one
// below the space is written as a space, and an item's select character,
// where none (0) is written as a space.
std::string fill_constant(char c);
std::string quick_constant(char c);

// Constant names of enumerated values.  Values outside a table take its
// first name (the kit's default for that property).
std::string_view border_name(int box_type);      // BOX_SNG .. BOX_SPA
std::string_view centring_name(int centre);      // 1..3 CNT_HOR .. CNT_CNT, else 0
std::string_view title_position_name(int pos);   // 1..3, others count as 1
std::string_view entry_mode_name(int mode);      // FLD_INI .. FLD_CND
std::string_view menu_type_name(int type);       // MNU_HOR .. MNU_PUL
std::string_view truth_name(int flag);           // FALSE for 0, else TRUE

// The field flag expression, FLD_NUL where the bits have no names at all,
// so that the generated argument is never empty.
std::string field_flags(std::uint32_t options);

}  // namespace codegen

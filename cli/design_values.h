// cli/design_values.h - the values of a design file's "name = value"
// lines: how one field of a stored record is written as text and read back.
//
// Every kind of value names what it holds the way the designer's dialogs
// do, in words a reader understands without the manual (colours "yellow on
// blue", borders "double", flags "upper, required"), and reads the
// dialogs' and generated code's constant names too (YELLOW|_BLUE, BOX_DBL,
// FLD_UPR).  A stored value that has no word (a colour word above 0xFF, a
// border type 9) is written as a number, so every value survives a round
// trip exactly.  Texts are C-style quoted strings in UTF-8: the code page
// 437 bytes above 0x7F are written as their Unicode characters, control
// bytes as escapes.  The layout of the whole file is design_file.h's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace cli::design {

enum class ValueKind : std::uint8_t {
    number,          // signed decimal (a 1-byte field is unsigned)
    counter,         // unsigned 32-bit decimal
    colour,          // attribute: "[blinking] FG on BG"
    shadow,          // a colour, or "none" for -1
    border,          // box type, ", exploding" for bit 0x80
    centring,        // none, horizontal, vertical, both
    title_position,  // left, centre, right (stored 1..3)
    entry_mode,      // blank, change, keep (FLD_INI, FLD_CHG, FLD_CND)
    menu_type,       // horizontal, vertical, omni, pull-down (stored 0..3)
    field_order,     // natural, custom (bit 0 of the form flags)
    yes_no,          // no, yes (0 and 1)
    text,            // quoted text; trailing blanks as "padded to N"
    function_name,   // a text that is a C name, or empty for none
    variable_name,   // the same, for a variable
    buffer_name,     // a text that is a C name, never empty
    picture,         // a text that is a picture with input positions
    name,            // quoted text held padded with blanks to the field's width
    character,       // one character, quoted
    key,             // key name (KEY_F1, ALT_X) or number
    field_flags,     // field option bits: "upper, required"
    item_flags,      // menu item option bits: "not selectable, close after"
    menu_options,    // menu option bits: "keep position, show when empty"
};

// Where a value lies in its record.
struct Place {
    std::uint16_t offset;
    std::uint16_t size;  // bytes; for texts the whole field, NUL included
};

// The value at place in record, as a design file writes it.
std::string format_value(ValueKind kind, std::span<const std::byte> record, Place place);

// Reads text into the value at place in record.  Answers "" or what is
// wrong, as a sentence without the file and line.
std::string parse_value(ValueKind kind, std::string_view text, std::span<std::byte> record,
                        Place place);

// Why the generated code cannot take name (code page 437 bytes, no
// padding) as a C name, by the dialogs' rules (dialogs::c_name_fault): a
// sentence without the file and line, or "" when it can.
std::string c_name_problem(std::string_view name);

// A C-style quoted string of code page 437 bytes, in UTF-8.
std::string quote(std::string_view bytes);

// Code page 437 bytes as UTF-8 text, as a terminal shows them (no quotes,
// no escapes).
std::string utf8_of_cp437(std::string_view bytes);

// UTF-8 text (a name given on the command line) as code page 437 bytes.
// Answers "" or what is wrong.
std::string cp437_of_utf8(std::string_view text, std::string& bytes);

// Reads a quoted string starting at text[pos] (which must be '"') into
// bytes and moves pos past its closing quote.  Answers "" or what is wrong.
std::string unquote(std::string_view text, std::size_t& pos, std::string& bytes);

// Decimal, or hexadecimal after 0x, with an optional minus; false when the
// text is not one whole number.
bool parse_number(std::string_view text, long long& value);

// Lower case with runs of blanks made one, as names and words are compared.
std::string normalised(std::string_view text);

// Text from a file as a message may show it on a terminal: control bytes,
// C1 controls and bytes that are no UTF-8 written as \xHH escapes, so that
// a file cannot move the cursor, set colours or clear the screen.
std::string printable(std::string_view text);

}  // namespace cli::design

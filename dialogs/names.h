// dialogs/names.h - the vocabulary in which the designer shows, takes and
// writes enumerated properties: the name tables, the field and item flag
// names, the key-name table, and the text forms built from them (colour
// expression, flag expressions, key names).  Also the text tests that the
// dialogs and generators share.
//
// Each name table is an array of constant names ending with a NULL entry, the
// shape the kit's pick list and runtime::find_name take; a stored value is
// the index of its name unless noted.  The F2 choice lists that offer these
// tables live elsewhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace names {

// Attribute bits 0-3.
inline constexpr const char* foreground_colours[] = {
    "BLACK", "BLUE",   "GREEN", "CYAN",  "RED",  "MAGENTA",  "BROWN",  "LGREY",
    "DGREY", "LBLUE", "LGREEN", "LCYAN", "LRED", "LMAGENTA", "YELLOW", "WHITE",
    nullptr};

// Attribute bits 4-6.
inline constexpr const char* background_colours[] = {
    "_BLACK", "_BLUE", "_GREEN", "_CYAN", "_RED", "_MAGENTA", "_BROWN", "_LGREY", nullptr};

// Window and menu border type 0-5.
inline constexpr const char* border_types[] = {
    "BOX_SNG", "BOX_DBL", "BOX_VER", "BOX_HOR", "BOX_HVY", "BOX_SPA", nullptr};

// Title positions are stored as 1, 2, 3: the entry is the value - 1.
inline constexpr const char* title_positions[] = {"TTL_LFT", "TTL_CNT", "TTL_RGT", nullptr};

// Window centring 0-3.
inline constexpr const char* centring[] = {"NONE", "CNT_HOR", "CNT_VER", "CNT_CNT", nullptr};

// Form entry mode 0-2.
inline constexpr const char* input_modes[] = {"FLD_INI", "FLD_CHG", "FLD_CND", nullptr};

// A field's case choice; the dialogs map it to flag bits.
inline constexpr const char* case_choices[] = {"NONE", "FLD_LWR", "FLD_MIX", "FLD_UPR", nullptr};

// A field's justification choice.
inline constexpr const char* justify_choices[] = {"NONE", "FLD_LJS", "FLD_RJS", nullptr};

// Option bytes 0 and 1.
inline constexpr const char* yes_no_words[] = {"FALSE", "TRUE", nullptr};

// Menu type 0-3.
inline constexpr const char* menu_types[] = {"MNU_HOR", "MNU_VER", "MNU_OMN", "MNU_PUL", nullptr};

// A menu item's close choice.
inline constexpr const char* close_types[] = {"NONE", "ITM_AFT", "ITM_ALL", "ITM_BEF", nullptr};

// Field flag names by bit of the 16-bit option word; nullptr where a bit has
// no name (6, 7 and 15).
inline constexpr const char* field_flag_names[16] = {
    "FLD_LWR", "FLD_MIX", "FLD_UPR", "FLD_PAS", "FLD_DEC", "FLD_CUR", nullptr,   nullptr,
    "FLD_NWR", "FLD_LJS", "FLD_RJS", "FLD_TRM", "FLD_SUB", "FLD_REQ", "FLD_DIS", nullptr};
inline constexpr const char* no_field_flags = "FLD_NUL";

// Item flag names by bit.
inline constexpr const char* item_flag_names[5] = {
    "ITM_PUL", "ITM_NSL", "ITM_AFT", "ITM_ALL", "ITM_BEF"};
inline constexpr const char* no_item_flags = "ITM_NOR";

// "FOREGROUND|_BACKGROUND", with "|_BLINK" when bit 7 is set: 0x1E gives
// YELLOW|_BLUE, 0x9E YELLOW|_BLUE|_BLINK.  Only the low byte counts.
std::string colour_expression(int attr);

// FLD_NUL for 0; otherwise the names of the set bits that have one, in
// ascending bit order, joined by "|".  Unnamed bits and bits 16-31 add
// nothing, so a word of only such bits gives an empty text.
std::string field_flag_expression(std::uint32_t options);

// ITM_NOR for 0; otherwise the names of the set bits 0-4 joined by "|".
std::string item_flag_expression(std::uint16_t flags);

// One row of the key-name table: a BIOS keyboard code (scan code in the high
// byte, character in the low byte) and its constant name.
struct KeyName {
    std::uint16_t code;
    const char* name;
};

// The 241 rows in ascending order of their codes.  Two names share a code
// with the row before them (SHIFT_BACKSP, SHIFT_ENTER); lookups by code
// answer the earlier row.
inline constexpr std::size_t key_table_size = 241;
std::span<const KeyName, key_table_size> key_table();

// The name written for a code that is not in the table, and for 0.
inline constexpr std::string_view no_key_name = "KEY_NONE";

// Name of the first row with this code, or no_key_name.  The view refers to
// a NUL-terminated constant.
std::string_view key_name(std::uint16_t code);

// Code of the first row whose name equals the right-trimmed text; 0 for an
// empty text and for a name not in the table (KEY_NONE included).
std::uint16_t key_code(std::string_view text);

// A text is blank when it holds no character above the space (code 32).
bool is_blank(std::string_view text);

// The text without trailing characters at or below the space.
std::string_view right_trim(std::string_view text);

// Pads the text with blanks to length, or cuts it there.
void fill_to_length(std::string& text, std::size_t length);

// The same on a NUL-terminated text in a fixed buffer; the result is cut to
// what the buffer holds with its terminating NUL.
void fill_to_length(std::span<char> buffer, std::size_t length);

}  // namespace names

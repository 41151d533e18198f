// dialogs/field_texts.h - reading and writing the field buffers of the
// running dialog in the text forms the property dialogs use: names from a
// name table, colours in two or three fields, Y/N answers, left-justified
// numbers, key names and plain texts.
//
// A buffer is exactly as wide as its field's picture and blank filled;
// every write keeps that width (padding or cutting), so the kit always sees
// a full field.  Positions are field positions within the form (0 = its
// first field).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dialogs {

class FieldTexts {
public:
    // The buffers of a running form (runtime::current_form by default).
    explicit FieldTexts(int form_index = -1);

    // The whole blank-padded text; empty when the form has no such field.
    std::string_view raw(int pos) const;
    // The text without trailing blanks.
    std::string text(int pos) const;
    void put(int pos, std::string_view text);

    bool yes(int pos) const;             // holds 'Y'
    void put_yes(int pos, bool yes);

    long number(int pos) const;          // decimal; 0 when none
    void put_number(int pos, long value);

    // Name at index of a NULL-terminated table (blank when out of range).
    void put_name(int pos, const char* const* table, int index);
    int exact(int pos, const char* const* table) const;   // -1 when none
    int prefix(int pos, const char* const* table) const;  // -1 when none

    // Colour: foreground name at pos, background at pos + 1 and, when
    // with_blink, a Y/N blink field at pos + 2.
    void put_colour(int pos, int attr, bool with_blink);
    int colour(int pos, bool with_blink) const;

    void put_key(int pos, int code);     // key name
    int key(int pos) const;              // key code, 0 for none

private:
    char* buffer(int pos) const;
    int form_;
};

// A fixed record text field as the dialogs show it: up to the NUL.
std::string_view field_text(const char* field, std::size_t size);
template <std::size_t N>
std::string_view field_text(const char (&field)[N]) { return field_text(field, N); }

// Stores text into a fixed record field, cut to fit with its NUL.
void store_text(char* field, std::size_t size, std::string_view text);
template <std::size_t N>
void store_text(char (&field)[N], std::string_view text) { store_text(field, N, text); }

}  // namespace dialogs

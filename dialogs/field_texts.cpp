// dialogs/field_texts.cpp - text forms of values in dialog field buffers.
#include "dialogs/field_texts.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "dialogs/names.h"
#include "runtime/form_runner.h"
#include "runtime/object_list.h"

namespace dialogs {

// A negative index is resolved once, here, so the object stays with that form even if
// runtime::current_form changes later.
FieldTexts::FieldTexts(int form_index)
    : form_(form_index < 0 ? runtime::current_form : form_index)
{
}

char* FieldTexts::buffer(int pos) const
{
    return form_ < 0 ? nullptr : runtime::form_buffer(form_, pos);
}

// The view points into the live buffer, so a later put on the same field changes what it shows;
// text() returns a copy instead.
std::string_view FieldTexts::raw(int pos) const
{
    const char* b = buffer(pos);
    return b ? std::string_view(b) : std::string_view();
}

std::string FieldTexts::text(int pos) const
{
    return std::string(names::right_trim(raw(pos)));
}

void FieldTexts::put(int pos, std::string_view text)
{
    char* b = buffer(pos);
    if (!b)
        return;
    // The buffer's own length is the field width, so the terminating NUL must stay where it is:
    // "AB" put into a field of 4 leaves "AB" and two blanks, and longer text is cut.
    const std::size_t width = std::strlen(b);
    const std::size_t n = std::min(width, text.size());
    std::memcpy(b, text.data(), n);
    std::memset(b + n, ' ', width - n);
}

bool FieldTexts::yes(int pos) const
{
    const std::string_view t = raw(pos);
    return !t.empty() && t[0] == 'Y';
}

void FieldTexts::put_yes(int pos, bool yes) { put(pos, yes ? "Y" : "N"); }

long FieldTexts::number(int pos) const
{
    const std::string t = text(pos);
    return std::strtol(t.c_str(), nullptr, 10);
}

void FieldTexts::put_number(int pos, long value) { put(pos, std::to_string(value)); }

void FieldTexts::put_name(int pos, const char* const* table, int index)
{
    int count = 0;
    while (table[count])
        ++count;
    put(pos, index >= 0 && index < count ? table[index] : "");
}

int FieldTexts::exact(int pos, const char* const* table) const
{
    return runtime::find_name(names::right_trim(raw(pos)), table);
}

int FieldTexts::prefix(int pos, const char* const* table) const
{
    return runtime::find_name_prefix(raw(pos), table);
}

// Attribute 0x9E splits into foreground 14, background 1 and blink Y, so the name tables must be
// in colour number order.
void FieldTexts::put_colour(int pos, int attr, bool with_blink)
{
    put_name(pos, names::foreground_colours, attr & 0x0F);
    put_name(pos + 1, names::background_colours, (attr >> 4) & 0x07);
    if (with_blink)
        put_yes(pos + 2, (attr & 0x80) != 0);
}

int FieldTexts::colour(int pos, bool with_blink) const
{
    // Both fields must hold table names, because prefix answers -1 for a miss; 14 + 16 * 1 + 128
    // gives 0x9E back.
    int attr = prefix(pos, names::foreground_colours) + 16 * prefix(pos + 1, names::background_colours);
    if (with_blink && yes(pos + 2))
        attr += 128;
    return attr;
}

void FieldTexts::put_key(int pos, int code)
{
    // The cast turns a negative code into its 16-bit pattern, -1 into 0xFFFF.
    put(pos, names::key_name(static_cast<std::uint16_t>(code)));
}

int FieldTexts::key(int pos) const { return names::key_code(raw(pos)); }

std::string_view field_text(const char* field, std::size_t size)
{
    return std::string_view(field, strnlen(field, size));
}

void store_text(char* field, std::size_t size, std::string_view text)
{
    // The size must be at least 1; zeroing the whole rest both terminates the text and clears
    // leftovers of a longer one.
    const std::size_t n = std::min(size - 1, text.size());
    std::memcpy(field, text.data(), n);
    std::memset(field + n, 0, size - n);
}

}  // namespace dialogs

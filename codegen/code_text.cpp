// codegen/code_text.cpp - shared text operations of the code generators.
#include "codegen/code_text.h"

#include "dialogs/names.h"

namespace codegen {

namespace {

// The normaliser looks at no more of a stored picture than a field can
// show, and its result is never longer.
constexpr std::size_t picture_span = 80;
// What may stand outside a quoted or bracketed group; blanks, newlines and the period are dealt
// with before this set is consulted.
constexpr std::string_view picture_characters = "#%9$?*ADFHLMPTUWXY";

// A value outside the table falls back to its first name. N counts the closing NULL too: with four
// entries the valid indexes are 0 to 2, and 3 gives table[0]. first is the value that belongs to
// entry 0.
template <std::size_t N>
std::string_view table_name(const char* const (&table)[N], int value, int first = 0)
{
    const int index = value - first;
    if (index < 0 || index >= static_cast<int>(N) - 1)  // the last entry is the NULL end
        return table[0];
    return table[index];
}

// A byte that no C source may hold as it stands: a control byte, DEL, or a
// byte outside ASCII (clang refuses it as invalid source encoding).
bool needs_octal(unsigned char c) { return c < ' ' || c > '~'; }

// Three digits, zeros included, because a C octal escape takes up to three: a newline followed by
// the character 7 becomes \0127, which still reads as \012 and then 7.
void append_octal(std::string& out, unsigned char c)
{
    out += '\\';
    out += static_cast<char>('0' + (c >> 6));
    out += static_cast<char>('0' + ((c >> 3) & 7));
    out += static_cast<char>('0' + (c & 7));
}

}  // namespace

std::string trimmed(std::string_view text) { return std::string(names::right_trim(text)); }

std::string name_or_null(std::string_view text)
{
    return names::is_blank(text) ? std::string("NULL") : trimmed(text);
}

// Trims first, so that a closing quote followed by padding is found; one quote at most goes, and
// an opening one stays.
std::string unquoted(std::string_view text)
{
    std::string result = trimmed(text);
    if (!result.empty() && result.back() == '"')
        result.pop_back();
    return result;
}

std::string literal_body(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    char previous = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (needs_octal(byte)) {
            append_octal(result, byte);
        } else {
            if (c == '"' || c == '\'' || c == '\\' || (c == '?' && previous == '?'))
                result += '\\';
            result += c;
        }
        previous = c;
    }
    return result;
}

// The closing quote must go before escaping, which would otherwise turn it into \" and make it
// part of the text.
std::string escaped_string(std::string_view text) { return literal_body(unquoted(text)); }

std::string comment_text(std::string_view text)
{
    std::string out(text);
    for (std::size_t at = out.find("*/"); at != std::string::npos; at = out.find("*/", at + 2))
        out.insert(at + 1, " ");
    return out;
}

std::string separators_text(std::string_view text)
{
    std::string body = unquoted(text);
    if (!body.empty() && body.front() == '"')
        body.erase(0, 1);
    return body;
}

std::string separators_literal(std::string_view text)
{
    return "\"" + literal_body(separators_text(text)) + "\"";
}

// Drops blanks outside groups and copies groups whole. No value means an unclosed group, a second
// period or a character not in the set; a group that closes beyond the span counts as unclosed.
std::optional<std::string> normalise_picture(std::string_view picture)
{
    const std::string_view text = picture.substr(0, std::min(picture.size(), picture_span));
    std::string result;
    bool period = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ' || c == '\n')
            continue;
        char close = 0;
        if (c == '"' || c == '\'')
            close = c;
        else if (c == '<')
            close = '>';
        else if (c == '[')
            close = ']';
        if (close) {
            const std::size_t end = text.find(close, i + 1);
            if (end == std::string_view::npos)
                return std::nullopt;
            // The delimiters and the blanks between them are kept: for <a b>9, i is 0 and end is
            // 4, so five characters are copied and the loop goes on at the 9.
            result.append(text.substr(i, end - i + 1));
            i = end;
        } else if (c == '.') {
            if (period)
                return std::nullopt;
            period = true;
            result += c;
        } else if (picture_characters.find(c) != std::string_view::npos) {
            result += c;
        } else {
            return std::nullopt;
        }
    }
    return trimmed(result);
}

std::string picture_literal(std::string_view picture)
{
    // A picture that is refused is still written, trimmed but otherwise as stored and not cut to
    // the span.
    const std::optional<std::string> normal = normalise_picture(picture);
    return literal_body(normal ? *normal : trimmed(picture));
}

// Gives the text between the single quotes, not the quotes themselves; a double quote needs no
// escape there.
std::string char_constant(char c)
{
    std::string result;
    if (needs_octal(static_cast<unsigned char>(c)))
        append_octal(result, static_cast<unsigned char>(c));
    else if (c == '\'' || c == '\\')
        result = {'\\', c};
    else
        result = c;
    return result;
}

// The cast keeps bytes above 127 from comparing as negative where char is signed; they come out in
// octal, not as a blank.
std::string fill_constant(char c) { return char_constant(static_cast<unsigned char>(c) < ' ' ? ' ' : c); }

// Only the zero byte becomes a blank here; a tab stays, as \011.
std::string quick_constant(char c) { return char_constant(c == '\0' ? ' ' : c); }

std::string_view border_name(int box_type) { return table_name(names::border_types, box_type); }

std::string_view centring_name(int centre)
{
    return centre >= 1 && centre <= 3 ? std::string_view(names::centring[centre]) : "0";
}

// Positions count from 1, so 1 gives the first name, and so does 0 as out of range.
std::string_view title_position_name(int pos) { return table_name(names::title_positions, pos, 1); }

std::string_view entry_mode_name(int mode) { return table_name(names::input_modes, mode); }

std::string_view menu_type_name(int type) { return table_name(names::menu_types, type); }

std::string_view truth_name(int flag) { return names::yes_no_words[flag != 0 ? 1 : 0]; }

std::string field_flags(std::uint32_t options)
{
    std::string expression = names::field_flag_expression(options);
    return expression.empty() ? std::string(names::no_field_flags) : expression;
}

}  // namespace codegen

// Form source: the form body after its window, the field order, the
// options, and the picture normaliser and quote escaping it uses.
#include <gtest/gtest.h>

#include <optional>

#include "codegen/code_text.h"
#include "codegen/form_source.h"
#include "fixtures.h"
#include "krvnkeys.def"

using namespace fixtures;

namespace {

// Expected opening of a form body, for the window that edit_form() builds: the four coordinates 2,
// 4, 12, 50 come from there, the box and colours from the fixture's defaults. A change to either
// must be repeated here, as the full-body comparisons start with this text.
const std::string window_lines =
    "    ret = Wopen(2, 4, 12, 50, BOX_SNG, WHITE|_BLUE, YELLOW|_BLUE);\n\n"
    "    if (ret == -1)\n        return (ret);  /* Open failed */\n\n";

// Returns a form with a window and a record but no fields. Each test appends its own fields and
// changes the record before asking for the body.
std::unique_ptr<store::FormObject> edit_form()
{
    auto f = std::make_unique<store::FormObject>();
    f->window = window_object(window_record("EDIT", 2, 4, 12, 50, store::type_form_window));
    f->record = std::make_unique<store::FormRecord>(form_record("EDIT"));
    return f;
}

// Three fields entered at (1,5), (1,2), (0,9) with custom order numbers
// 2, 0, 1.
void add_three_fields(store::FormObject& f)
{
    // The rows are listed so that three possible orders all differ: list order gives c, b, a;
    // position gives a, b, c; the order numbers give b, a, c. A test can therefore tell which
    // order the generator used.
    const struct { int row, col, order; const char* buffer; } rows[] = {
        {.row = 1, .col = 5, .order = 2, .buffer = "c"},
        {.row = 1, .col = 2, .order = 0, .buffer = "b"},
        {.row = 0, .col = 9, .order = 1, .buffer = "a"},
    };
    // The sequence number follows the list, so it agrees with neither the positions nor the custom
    // order numbers.
    uint32_t seq = 0;
    for (const auto& r : rows) {
        store::FieldRecord d = field_record("EDIT", seq++, r.row, r.col, r.buffer, "999");
        d.order = static_cast<int16_t>(r.order);
        append(f.fields, d);
    }
}

std::string body_of(store::FormObject& f)
{
    return capture([&](std::FILE* out) { codegen::write_form_body(out, f); });
}

// Cuts the field calls out of a body, so that a test of field order need not repeat the rest. The
// body must hold at least one EntFld: without one, find() gives npos and substr() throws. The cut
// ends at the newline of the blank line before EntGet, so the last field line keeps its own
// newline.
std::string field_lines(const std::string& body)
{
    const std::size_t from = body.find("    EntFld");
    return body.substr(from, body.find("\n    ret = EntGet") - from);
}

}  // namespace

// The order numbers 2, 0, 1 are set but must have no effect here. The sixth EntFld argument counts
// the lines as written, so a, b, c get 0, 1, 2 although they were stored as c, b, a.
TEST(FormSource, FieldsInNaturalOrderAreSortedByRowThenColumn)
{
    auto f = edit_form();
    add_three_fields(*f);
    EXPECT_EQ(body_of(*f),
              window_lines +
                  "    ret = EntDef(YELLOW|_BLUE, BLACK|_LGREY, 3);\n\n"
                  "    if (ret != ERR_NUL)\n        return (ret);\n\n"
                  "    EntDis(LGREY|_BLUE);\n\n"
                  "    EntFld(0, 9, a, \"999\", FLD_NUL, 0, FLD_INI, NULL, 0);\n"
                  "    EntFld(1, 2, b, \"999\", FLD_NUL, 1, FLD_INI, NULL, 0);\n"
                  "    EntFld(1, 5, c, \"999\", FLD_NUL, 2, FLD_INI, NULL, 0);\n"
                  "\n    ret = EntGet(0);\n\n");
}

TEST(FormSource, FieldsInCustomOrderFollowTheirOrderNumbers)
{
    auto f = edit_form();
    add_three_fields(*f);
    // This flag bit switches from positions to order numbers: b has 0, a has 1 and c has 2. It is
    // the only difference in setup from the natural-order test.
    f->record->flags = 0x0001;
    EXPECT_EQ(field_lines(body_of(*f)),
              "    EntFld(1, 2, b, \"999\", FLD_NUL, 0, FLD_INI, NULL, 0);\n"
              "    EntFld(0, 9, a, \"999\", FLD_NUL, 1, FLD_INI, NULL, 0);\n"
              "    EntFld(1, 5, c, \"999\", FLD_NUL, 2, FLD_INI, NULL, 0);\n");
}

// Both fields sit at (1,1), so position cannot decide between them. The sort has to be stable, or
// the generated field numbers could change places.
TEST(FormSource, EqualPositionsKeepTheirListOrder)
{
    auto f = edit_form();
    append(f->fields, field_record("EDIT", 0, 1, 1, "first", "X"));
    append(f->fields, field_record("EDIT", 1, 1, 1, "second", "X"));
    const std::string lines = field_lines(body_of(*f));
    EXPECT_LT(lines.find("first"), lines.find("second"));
}

// Two fields share one form: the plain one shows that unset extras add no lines, the dressed one
// that set extras do. Form-wide settings must show on both.
TEST(FormSource, OptionsAndFieldExtrasOnlyWhenSet)
{
    auto f = edit_form();
    store::FormRecord& r = *f->record;
    // Input mode 1 turns the FLD_INI of the other tests into FLD_CHG on every field line.
    r.input_mode = 1;
    r.global_updown = 1;
    // Ends up as the argument of the closing EntGet call, which is 0 in the natural-order test.
    r.first_field = 1;
    // The trailing blanks of these stored names must not reach the generated call. The terminator
    // is a variable, so it is written with an address operator.
    put(r.get_key_fn, "my_key  ");
    put(r.terminator, "last_key ");
    put(r.separators, "\" ,.\"  ");
    store::FieldRecord plain = field_record("EDIT", 0, 0, 1, "name", "UUUU");
    store::FieldRecord dressed = field_record("EDIT", 1, 1, 1, "age", "99");
    // Two option bits joined by a bar in the output: 0x0004 gives FLD_UPR and 0x2000 gives
    // FLD_REQ.
    dressed.options = 0x2004;
    dressed.help = 7;
    // The hot key and the after function get follow-up lines of their own, while the help number
    // and the validate function are arguments of EntFld itself. With no before function set,
    // FldFun starts with NULL.
    dressed.hot_key = KEY_F3;
    put(dressed.validate_fn, "check_age");
    put(dressed.after_fn, "after_age");
    append(f->fields, plain);
    append(f->fields, dressed);
    EXPECT_EQ(body_of(*f),
              window_lines +
                  "    ret = EntDef(YELLOW|_BLUE, BLACK|_LGREY, 2);\n\n"
                  "    if (ret != ERR_NUL)\n        return (ret);\n\n"
                  "    EntDis(LGREY|_BLUE);\n"
                  "    EntKey(my_key, &last_key);\n"
                  "    EntOpt(FALSE, TRUE);\n"
                  "    EntSep(\" ,.\");\n\n"
                  "    EntFld(0, 1, name, \"UUUU\", FLD_NUL, 0, FLD_CHG, NULL, 0);\n"
                  "    EntFld(1, 1, age, \"99\", FLD_UPR|FLD_REQ, 1, FLD_CHG, check_age, 7);\n"
                  "        FldKey(KEY_F3);\n"
                  "        FldFun(NULL, after_age);\n"
                  "\n    ret = EntGet(1);\n\n");
}

// An empty terminator must become NULL, since an address operator with no name after it would not
// compile. The blank line straight after EntKey also shows that unset options and separators write
// nothing.
TEST(FormSource, GetKeyFunctionWithoutTerminatorVariableStoresNoKey)
{
    auto f = edit_form();
    put(f->record->get_key_fn, "my_key");
    EXPECT_NE(body_of(*f).find("    EntDis(LGREY|_BLUE);\n    EntKey(my_key, NULL);\n\n"),
              std::string::npos);
}

// Bit 0x0040 has no name. Alone it falls back to FLD_NUL, because an empty argument would break
// the call; next to 0x0004 it is dropped and only FLD_UPR remains.
TEST(FormSource, FlagsWithoutNamesStillGiveAnArgument)
{
    EXPECT_EQ(codegen::field_flags(0x0040), "FLD_NUL");
    EXPECT_EQ(codegen::field_flags(0x0044), "FLD_UPR");
}

// A nullopt marks a picture that is refused: a second decimal point, an unclosed quote or bracket,
// or an unknown letter. In valid ones, blanks and newlines are dropped outside quotes and kept
// inside them. Case matters: X is accepted, x is not.
TEST(PictureNormaliser, Cases)
{
    const struct {
        const char* stored;
        std::optional<std::string> normal;
    } cases[] = {
        {.stored = "\"a b\" 9999", .normal = "\"a b\"9999"},
        {.stored = "<abc>999", .normal = "<abc>999"},
        {.stored = "[a-z] 'x y'\n99", .normal = "[a-z]'x y'99"},
        {.stored = "999.99   ", .normal = "999.99"},
        {.stored = "#%9$?*ADFHLMPTUWXY", .normal = "#%9$?*ADFHLMPTUWXY"},
        {.stored = "99.9.9", .normal = std::nullopt},
        {.stored = "\"open 99", .normal = std::nullopt},
        {.stored = "<abc 99", .normal = std::nullopt},
        {.stored = "[a-z", .normal = std::nullopt},
        {.stored = "99Z", .normal = std::nullopt},
        {.stored = "x99", .normal = std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(codegen::normalise_picture(c.stored), c.normal) << c.stored;
}

TEST(PictureNormaliser, LooksAtTheFirstEightyCharactersOnly)
{
    // A literal closed only after position 80 is unclosed; characters past
    // 80 are not examined.
    EXPECT_EQ(codegen::normalise_picture("\"" + std::string(80, 'x') + "\""), std::nullopt);
    // A Z within the limit would make the picture invalid, as "99Z" does above. Here both are
    // characters 81 and 82, so they are cut off and 80 nines remain.
    EXPECT_EQ(codegen::normalise_picture(std::string(80, '9') + "ZZ"), std::string(80, '9'));
}

// Normalising comes before escaping: the blank after the closing quote goes first, then each
// remaining quote gets its backslash. A refused picture keeps its inner blanks and loses only the
// trailing ones.
TEST(PictureNormaliser, GeneratedPictureIsEscaped)
{
    EXPECT_EQ(codegen::picture_literal("\"a b\" 9999"), "\\\"a b\\\"9999");
    EXPECT_EQ(codegen::picture_literal("'it' 99"), "\\'it\\'99");
    // Not a valid picture: written as stored for the kit to refuse.
    EXPECT_EQ(codegen::picture_literal("9 Z \"  "), "9 Z \\\"");
}

// Literals mean exactly the stored bytes: C escapes for what would end or
// change the literal, no trigraph, octal for bytes C source cannot hold.
TEST(Literals, MeanExactlyTheStoredBytes)
{
    // The stored side is a string_view because one case holds a NUL byte, at which a plain C
    // string would end. Octal escapes always have three digits: byte 1 followed by "23" becomes
    // \00123, whereas a short \1 would join the digits and read as \123.
    const struct {
        std::string_view stored;
        const char* body;
    } cases[] = {
        {"a\\b \"c\" 'd'", "a\\\\b \\\"c\\\" \\'d\\'"},
        {"C:\\dir\\", "C:\\\\dir\\\\"},
        {"a\\nb", "a\\\\nb"},
        {"why\?\?! \?\?= \?\?\?", "why?\\?! ?\\?= ?\\?\\?"},  // \? keeps this file free of trigraphs
        {"a?b?", "a?b?"},
        {std::string_view("\x01\x7F\xB1\xFF\x00", 5), "\\001\\177\\261\\377\\000"},
        {"\x01" "23", "\\00123"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(codegen::literal_body(c.stored), c.body) << c.stored;
    // Unlike literal_body, this also drops trailing blanks and then one closing quote, so the text
    // ends after hi and its own quote.
    EXPECT_EQ(codegen::escaped_string("Say \"hi\"\"   "), "Say \\\"hi\\\"");

    // Inside single quotes the roles change: the apostrophe needs a backslash, the double quote
    // and a lone question mark do not.
    const struct {
        char stored;
        const char* body;
    } chars[] = {{'\'', "\\'"}, {'\\', "\\\\"}, {'"', "\""}, {'?', "?"}, {'A', "A"},
                 {'\x01', "\\001"}, {'\xB1', "\\261"}};
    // Widening to int prints a failing control byte as a number.
    for (const auto& c : chars)
        EXPECT_EQ(codegen::char_constant(c.stored), c.body) << int{c.stored};
    // A control byte is no use as a fill, so it turns into a blank where char_constant would write
    // its octal escape. Bytes such as 0xB1 keep their value.
    EXPECT_EQ(codegen::fill_constant('\x05'), " ");
    EXPECT_EQ(codegen::fill_constant('\xB1'), "\\261");
    EXPECT_EQ(codegen::quick_constant('\0'), " ");
}

// Separators are typed as a C string and always written as one.
TEST(Literals, SeparatorsAreOneStringLiteral)
{
    EXPECT_EQ(codegen::separators_literal("\" ,.\"  "), "\" ,.\"");
    EXPECT_EQ(codegen::separators_literal(" ,.;"), "\" ,.;\"");
    // The stored text is one backslash between quotes. It has to be doubled, or it would escape
    // the closing quote and leave the literal open.
    EXPECT_EQ(codegen::separators_literal("\"\\\""), "\"\\\\\"");
    EXPECT_EQ(codegen::separators_literal("\"-\"x\""), "\"-\\\"x\"");
}

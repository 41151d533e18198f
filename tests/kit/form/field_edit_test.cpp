// field_edit_test.cpp - typing and editing keys on one field's text.
#include <gtest/gtest.h>

#include "form/field_edit.h"
#include "form/keycodes.h"
#include "kvkit.h"

namespace kit::form {
namespace {

// Edit sets up the state of a single field without a screen or a form, so that typing and editing
// keys can be tested as plain text changes. Its constructor parses the picture and pads the text
// to the picture's width; type_char and edit_key then work on that state and report what happened.
// The rules for leaving and storing a field need no state and are tested on bare strings.
struct Edit {
  Picture pic;
  FieldEdit f;
  // The picture has to be a valid one, as the parse result is dereferenced at once.
  Edit(const char *picture, std::string text, int flags = 0) : pic(*parse_picture(picture)) {
    f.pic = &pic;
    f.text = std::move(text);
    // Missing positions become blanks, and text longer than the picture is cut.
    f.text.resize(static_cast<std::size_t>(pic.width()), ' ');
    f.flags = flags;
  }
  // f.pic points at the pic member beside it, so a copy would still refer to the original's
  // picture.
  Edit(const Edit &) = delete;
  // Results are dropped, so refused characters are simply missing from the returned text.
  std::string type(std::string_view chars) {
    for (char ch : chars) type_char(f, static_cast<unsigned char>(ch));
    return f.text;
  }
};

TEST(FieldEdit, OverwriteFillsAndReportsTheLastPosition) {
  Edit e("<ABC>99", "");
  EXPECT_EQ(type_char(e.f, 'd'), Typed::refused);
  EXPECT_EQ(type_char(e.f, 'b'), Typed::taken);
  EXPECT_EQ(type_char(e.f, 'x'), Typed::refused);
  EXPECT_EQ(type_char(e.f, '4'), Typed::taken);
  // The last position reports filled instead of taken, and the cursor then stands at 3, one behind
  // the text.
  EXPECT_EQ(type_char(e.f, '2'), Typed::filled);
  EXPECT_EQ(e.f.text, "B42");
  EXPECT_EQ(e.f.cursor, 3);
  EXPECT_EQ(type_char(e.f, '1'), Typed::refused);  // behind a full field
}

TEST(FieldEdit, InsertPushesRightButLosesNothing) {
  Edit e("XXXX", "abc");
  e.f.insert = true;
  e.f.cursor = 1;
  // The blank at the end makes room. Afterwards the last position holds 'c', so the next insert is
  // refused.
  EXPECT_EQ(e.type("Z"), "aZbc");
  EXPECT_EQ(type_char(e.f, 'Y'), Typed::refused);  // 'c' would fall off
  Edit mixed("9X", "5");
  mixed.f.insert = true;
  EXPECT_EQ(type_char(mixed.f, 'a'), Typed::refused);  // '9' refuses 'a'
  // '7' fits the digit position and the pushed '5' fits the 'X' behind it; both have to fit.
  EXPECT_EQ(mixed.type("7"), "75");
}

TEST(FieldEdit, EditingKeys) {
  Edit e("XXXXXX", "ab cd");
  EXPECT_TRUE(edit_key(e.f, keys::end));
  EXPECT_EQ(e.f.cursor, 5);
  EXPECT_TRUE(edit_key(e.f, keys::backspace));
  EXPECT_EQ(e.f.text, "ab c  ");
  // After Backspace the cursor is at 4, so this goes to the start of "c" at 3 and the next one to
  // the start of "ab" at 0.
  EXPECT_TRUE(edit_key(e.f, keys::ctrl_left));
  EXPECT_EQ(e.f.cursor, 3);
  EXPECT_TRUE(edit_key(e.f, keys::ctrl_left));
  EXPECT_EQ(e.f.cursor, 0);
  EXPECT_TRUE(edit_key(e.f, keys::ctrl_right));
  EXPECT_EQ(e.f.cursor, 3);
  EXPECT_TRUE(edit_key(e.f, keys::home));
  EXPECT_TRUE(edit_key(e.f, keys::del));
  EXPECT_EQ(e.f.text, "b c   ");
  EXPECT_TRUE(edit_key(e.f, keys::right));
  // Clears from the cursor to the end; Right had moved it to 1, so just the 'b' stays.
  EXPECT_TRUE(edit_key(e.f, keys::ctrl_end));
  EXPECT_EQ(e.f.text, "b     ");
  // False means that it is no editing key and the text is left alone.
  EXPECT_FALSE(edit_key(e.f, keys::enter));
  // Pulling left stops where a character would not fit: only a blank.
  Edit pic("9X", "5a");
  EXPECT_TRUE(edit_key(pic.f, keys::del));
  EXPECT_EQ(pic.f.text, " a");
}

TEST(FieldEdit, ChangeModeOfferReplacesOnCharacterKeepsOnEditingKey) {
  Edit typed("XXXXX", "HELLO");
  typed.f.offered = true;
  EXPECT_EQ(type_char(typed.f, '1'), Typed::taken);
  EXPECT_EQ(typed.f.text, "1    ");
  Edit edited("XXXXX", "HEL");
  edited.f.offered = true;
  EXPECT_TRUE(edit_key(edited.f, keys::end));
  EXPECT_FALSE(edited.f.offered);
  // End took up the offer and set the cursor to 3, so 'P' is added; without End it would have
  // replaced "HEL".
  EXPECT_EQ(edited.type("P"), "HELP ");
  Edit refused("99", "12");
  refused.f.offered = true;
  EXPECT_EQ(type_char(refused.f, 'a'), Typed::refused);
  EXPECT_EQ(refused.f.text, "12");
  // A refused character does not use up the offer: the next one that fits can still replace the
  // text.
  EXPECT_TRUE(refused.f.offered);
}

TEST(FieldEdit, CaseAndNumberFlags) {
  EXPECT_EQ(Edit("XXX", "", FLD_UPR).type("aB1"), "AB1");
  EXPECT_EQ(Edit("XXX", "", FLD_LWR).type("aB1"), "ab1");
  EXPECT_EQ(Edit("XXXXXXX", "", FLD_MIX).type("jOE doE"), "Joe Doe");
  // The second point and the 'x' are refused. In the next line the minus is refused because it
  // does not come first.
  EXPECT_EQ(Edit("XXXXXX", "", FLD_DEC).type("-1.2.5x"), "-1.25 ");
  EXPECT_EQ(Edit("XXXXX", "", FLD_DEC).type("1-$"), "1    ");
  EXPECT_EQ(Edit("XXXXXX", "", FLD_CUR).type("$1,000"), "$1,000");
}

TEST(FieldEdit, LeavingJustifiesAndTrims) {
  EXPECT_EQ(leave_text(" ab  ", FLD_LJS), "ab   ");
  EXPECT_EQ(leave_text(" ab  ", FLD_RJS), "   ab");
  // A decimal field goes to the right without being told; FLD_LJS overrides that.
  EXPECT_EQ(leave_text("12.5  ", FLD_DEC), "  12.5");
  EXPECT_EQ(leave_text("12.5  ", FLD_DEC | FLD_LJS), "12.5  ");
  EXPECT_EQ(leave_text(" ab  ", 0), " ab  ");
  // Just the blanks at the end are cut, so the leading one stays and an all-blank text becomes
  // empty.
  EXPECT_EQ(stored_text(" ab  ", FLD_TRM), " ab");
  EXPECT_EQ(stored_text("     ", FLD_TRM), "");
  EXPECT_EQ(stored_text(" ab  ", 0), " ab  ");
}

}  // namespace
}  // namespace kit::form

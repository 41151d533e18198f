// entry_test.cpp - entry forms run headless: pictures, moving between
// fields, validate/before/after functions, type-ahead, accept and Esc,
// the field flags, the definition errors.
#include <cstring>
#include <vector>

#include "form_fixture.h"

namespace kit::form::test {
namespace {

// What the C callbacks below record; they cannot capture.
struct Calls {
  // One list for all callbacks, so a test can check their order as well as their arguments.
  std::vector<std::string> log;
};
// Global because field functions are plain function pointers; SetUp replaces it so that entries
// from one test do not reach the next.
Calls calls;

// Fixture for forms in the window that KitTest opens, where interior position (r, c) is screen
// position (3 + r, 3 + c). A test defines the fields, queues keys, may set a script, and then
// calls EntGet, which runs the form until it is accepted or left with Esc. Queued keys are used up
// first; a script step runs when the form waits with nothing queued, so it sees the state those
// keys produced.
class EntryTest : public KitTest {
 protected:
  // The base class goes first: it starts the kit and opens the window in which EntDef needs to
  // work.
  void SetUp() override {
    KitTest::SetUp();
    calls = Calls{};
    std::strcpy(num, "   ");
    std::strcpy(tel, "   ");
    std::strcpy(code, "   ");
  }
  // The three fields of the picture test at rows 0, 1, 2 of the interior,
  // numbered 10, 11, 12.
  void define_three(int mode = FLD_CND, KVVALID validate_num = nullptr) {
    // A failed ASSERT leaves just this helper, not the calling test. After it returns, field 12 is
    // the last one defined, so a following FldFun or FldKey applies to that field.
    ASSERT_EQ(EntDef(0x1E, 0x70, 3), ERR_NUL);
    ASSERT_EQ(EntFld(0, 0, num, "999", FLD_NUL, 10, mode, validate_num, 1), ERR_NUL);
    // The quoted text takes five screen columns but no room in the buffer: tel holds three digits,
    // and the first one shows at screen column 3 + 5 = 8.
    ASSERT_EQ(EntFld(1, 0, tel, "'Tel: '999", FLD_NUL, 11, mode, nullptr, 2), ERR_NUL);
    ASSERT_EQ(EntFld(2, 0, code, "<ABC>99", FLD_NUL, 12, mode, nullptr, 3), ERR_NUL);
  }
  // Three picture positions and the NUL. The form works directly in these buffers, so they have to
  // outlive EntGet.
  char num[4], tel[4], code[4];
};

TEST_F(EntryTest, PicturesTakeAndRefuseKeys) {
  define_three();
  // 'a' and 'x' are refused by digits, 'D' by <ABC>; full fields go on.
  headless::push_text("1a23");
  // '4' and '5' are taken, 'x' is dropped without moving the cursor, and '6' fills the field. The
  // form then goes on by itself, so no Enter is queued between the fields.
  headless::push_text("45x6");
  headless::push_text("Db12");
  headless::push_key(kEnter);
  // The result is the number of the field on which the form was accepted, as given to EntFld, not
  // its index.
  EXPECT_EQ(EntGet(10), 12);
  EXPECT_STREQ(num, "123");
  EXPECT_STREQ(tel, "456");
  EXPECT_STREQ(code, "B12");
  EXPECT_EQ(screen(3, 3, 3), "123");
  EXPECT_EQ(screen(4, 3, 8), "Tel: 456");
  EXPECT_EQ(screen(5, 3, 3), "B12");
  EXPECT_EQ(headless::cell(4, 3).attr, 0x1E);  // literal text: window colour
  EXPECT_EQ(headless::cell(4, 8).attr, 0x70);  // input positions: field colour
}

TEST_F(EntryTest, MovingBetweenFields) {
  define_three();
  // Tab, Down, Up, Shift-Tab (wrapping), then Ctrl-Enter on the last one.
  std::vector<int> seen;
  // One key per step, so the following step records where that key led. Down on 12 wraps to 10,
  // and Shift-Tab on 10 wraps back to 12.
  script({
      [&] { seen.push_back(FldCur()); headless::push_key(kTab); },
      [&] { seen.push_back(FldCur()); headless::push_key(kDown); },
      [&] { seen.push_back(FldCur()); headless::push_key(kDown); },
      [&] { seen.push_back(FldCur()); headless::push_key(kUp); },
      [&] { seen.push_back(FldCur()); headless::push_key(kShiftTab); },
      [&] { seen.push_back(FldCur()); headless::push_key(kShiftTab); },
      [&] { seen.push_back(FldCur()); headless::push_key(kCtrlEnter); },
  });
  // The argument is the number of the field to start on, hence the first 11 in the list.
  EXPECT_EQ(EntGet(11), 11);
  EXPECT_EQ(seen, (std::vector<int>{11, 12, 10, 11, 10, 12, 11}));
  // Outside a running form there is no current field.
  EXPECT_EQ(FldCur(), -1);
}

TEST_F(EntryTest, CursorStandsOnTheInputPosition) {
  define_three();
  script({[&] {
    int r = -1, c = -1;
    CurGet(&r, &c);
    EXPECT_EQ(r, 4);
    EXPECT_EQ(c, 3 + 5 + 1);  // after "Tel: " and one digit
    headless::push_key(kEsc);
  }});
  // Both keys are read before the script step runs, so by then the cursor is in field 11 behind
  // the '7'.
  headless::push_keys({kTab, '7'});
  EXPECT_EQ(EntGet(10), -1);
}

// A nonzero result refuses the text and zero lets the field go: "012" gives 1, "512" gives 0.
int refuse_zero_start(char *text) {
  calls.log.push_back(std::string("validate ") + text);
  return text[0] == '0';
}

TEST_F(EntryTest, ValidateFunctionKeepsTheCursorInTheField) {
  define_three(FLD_CND, refuse_zero_start);
  std::vector<int> seen;
  // "012" fills the field; leaving it is refused, the cursor stays.
  headless::push_text("012");
  script({
      [&] {
        seen.push_back(FldCur());
        // Home brings the cursor back to the '0', the '5' overwrites it to make "512", and Enter
        // tries to leave again.
        headless::push_keys({kHome, '5', kEnter});
      },
      [&] {
        seen.push_back(FldCur());
        headless::push_key(kCtrlEnter);
      },
  });
  EXPECT_EQ(EntGet(10), 11);
  EXPECT_EQ(seen, (std::vector<int>{10, 11}));
  // One call when the field fills and one on Enter. Accepting from field 11 does not validate
  // field 10 a third time.
  EXPECT_EQ(calls.log, (std::vector<std::string>{"validate 012", "validate 512"}));
  EXPECT_STREQ(num, "512");
}

// FldCur already names the field being entered. Three digits are exactly what its picture holds,
// so they fill it and the form moves on without another key.
void type_ahead_into_field() {
  calls.log.push_back("before " + std::to_string(FldCur()));
  KeyPutStr("777");
}
// Runs while FldCur still names the field being left.
void after_field() { calls.log.push_back("after " + std::to_string(FldCur())); }

TEST_F(EntryTest, BeforeFunctionTypesAheadIntoItsField) {
  ASSERT_EQ(EntDef(0x1E, 0x70, 3), ERR_NUL);
  ASSERT_EQ(EntFld(0, 0, num, "999", FLD_NUL, 10, FLD_CND, nullptr, 0), ERR_NUL);
  // FldFun applies to the field defined last, so it has to stand between its own EntFld and the
  // next one.
  ASSERT_EQ(FldFun(nullptr, after_field), ERR_NUL);
  ASSERT_EQ(EntFld(1, 0, tel, "'Tel: '999", FLD_NUL, 11, FLD_CND, nullptr, 0), ERR_NUL);
  ASSERT_EQ(FldFun(type_ahead_into_field, after_field), ERR_NUL);
  ASSERT_EQ(EntFld(2, 0, code, "<ABC>99", FLD_NUL, 12, FLD_CND, nullptr, 0), ERR_NUL);
  headless::push_key(kEnter);
  script({[] { headless::push_key(kCtrlEnter); }});
  // The typed-ahead "777" fills field 11, which then goes on to 12.
  EXPECT_EQ(EntGet(10), 12);
  EXPECT_STREQ(tel, "777");
  // Field 10 was given no before function, so the list starts with its after call.
  EXPECT_EQ(calls.log, (std::vector<std::string>{"after 10", "before 11", "after 11"}));
}

// The choice-list way: a padded name typed ahead over an offered text.
void choose_white() { KeyPutStr("WHITE   "); }

TEST_F(EntryTest, ChangeModeTypedAheadNameReplacesTheText) {
  char colour[9] = "LGREY   ";
  char other[4] = "abc";
  ASSERT_EQ(EntDef(0x1E, 0x70, 2), ERR_NUL);
  ASSERT_EQ(EntFld(0, 0, colour, "XXXXXXXX", FLD_UPR, 0, FLD_CHG, nullptr, 0), ERR_NUL);
  ASSERT_EQ(FldFun(choose_white, nullptr), ERR_NUL);
  ASSERT_EQ(EntFld(1, 0, other, "XXX", FLD_NUL, 1, FLD_CHG, nullptr, 0), ERR_NUL);
  // In field 1, End keeps "abc" for editing: Backspace and 'z' change it.
  headless::push_keys({kEnd, kBackspace, 'z', kCtrlEnter});
  EXPECT_EQ(EntGet(0), 1);
  EXPECT_STREQ(colour, "WHITE   ");
  EXPECT_STREQ(other, "abz");
}

TEST_F(EntryTest, ChangeModeFirstCharacterReplaces) {
  char name[6] = "HELLO";
  ASSERT_EQ(EntDef(0x1E, 0x70, 1), ERR_NUL);
  ASSERT_EQ(EntFld(0, 0, name, "XXXXX", FLD_NUL, 0, FLD_CHG, nullptr, 0), ERR_NUL);
  headless::push_keys({'J', 'o', kEnter});
  EXPECT_EQ(EntGet(0), 0);
  // 'J' clears all of "HELLO" before it is placed, 'o' just follows it, and the rest of the
  // picture width stays blank.
  EXPECT_STREQ(name, "Jo   ");
}

TEST_F(EntryTest, EscGivesMinusOneAndLeavesTheBuffersAsTheyWere) {
  std::strcpy(num, "42");  // a NUL inside: exactly this comes back
  std::strcpy(tel, "555");
  define_three(FLD_INI);
  int terminator = 0;
  // EntKey belongs to the form just defined, so it comes after EntDef. With no reader given, keys
  // come from the kit as usual; the int receives the key that ended the form.
  ASSERT_EQ(EntKey(nullptr, &terminator), ERR_NUL);
  script({[&] {
    // FLD_INI started them blank; typed text is in the live buffers.
    EXPECT_STREQ(tel, "   ");
    EXPECT_STREQ(num, "9  ");
    headless::push_key(kEsc);
  }});
  headless::push_key('9');
  // Esc undoes what the script saw in the live buffer: "9  " becomes "42" again, including the
  // shorter length.
  EXPECT_EQ(EntGet(10), -1);
  EXPECT_STREQ(num, "42");
  EXPECT_STREQ(tel, "555");
  EXPECT_EQ(terminator, kEsc);
}

// The "Add Shadow: N" way: Esc and Ctrl-Enter typed ahead by a validate
// function; the next field's before function reads one key and puts it
// back, so the form sees Ctrl-Enter first.
int answer_no(char *) {
  KeyPut(kEsc);
  KeyPut(kCtrlEnter);
  return 0;
}
// Counts on a key already waiting; here that is the Esc from answer_no.
void prompt_one_key() { KeyPut(KeyGet()); }

TEST_F(EntryTest, KeysTypedAheadByFunctionsReadAsTyped) {
  char shadow[2] = "Y", fg[6] = "WHITE";
  ASSERT_EQ(EntDef(0x1E, 0x70, 2), ERR_NUL);
  ASSERT_EQ(EntFld(0, 0, shadow, "Y", FLD_NUL, 0, FLD_CHG, answer_no, 0), ERR_NUL);
  ASSERT_EQ(EntFld(1, 0, fg, "UUUUU", FLD_NUL, 1, FLD_CHG, nullptr, 0), ERR_NUL);
  ASSERT_EQ(FldFun(prompt_one_key, nullptr), ERR_NUL);
  // The picture turns 'n' into 'N', and as it is one position wide this key also fills the field,
  // which runs the validate function.
  headless::push_key('n');
  EXPECT_EQ(EntGet(0), 1);
  EXPECT_STREQ(shadow, "N");
  EXPECT_STREQ(fg, "WHITE");
  EXPECT_EQ(KeyGet(), kEsc);  // what the prompt put back is still waiting
}

// Both the next index and the number of keys read; it is global, so the test sets it to 0 before
// the form runs.
int keys_given = 0;
// The form has to end on the fourth key, the last in the list: '8' goes into field 10, two Enters
// lead to 11 and 12, and the third accepts.
int scripted_keys() {
  static const int keys[] = {'8', kEnter, kEnter, kEnter};
  return keys[keys_given++];
}

TEST_F(EntryTest, OwnKeyReaderAndTerminator) {
  define_three();
  int terminator = 0;
  keys_given = 0;
  ASSERT_EQ(EntKey(scripted_keys, &terminator), ERR_NUL);
  EXPECT_EQ(EntGet(10), 12);
  EXPECT_EQ(keys_given, 4);
  EXPECT_STREQ(num, "8  ");
  EXPECT_EQ(terminator, kEnter);
}

TEST_F(EntryTest, HotKeyMovesToItsField) {
  define_three();
  // Like FldFun, FldKey binds to the field defined last. F2 pressed on field 10 therefore jumps
  // over 11.
  ASSERT_EQ(FldKey(kF2), ERR_NUL);  // on field 12
  std::vector<int> seen;
  script({[&] {
    seen.push_back(FldCur());
    headless::push_key(kEsc);
  }});
  headless::push_key(kF2);
  EntGet(10);
  EXPECT_EQ(seen, std::vector<int>{12});
}

char fill[2] = " ";
// Writing to the buffer goes past the form's own typing, so FldUpd is needed to show the new
// character. The Enter typed ahead then leaves the field without a key from the user.
void write_fill_directly() {
  fill[0] = static_cast<char>(0xB1);
  FldUpd(FldCur());
  KeyPut(kEnter);
}

TEST_F(EntryTest, DirectBufferWriteWithFldUpdShowsAndMovesOn) {
  // The buffer is global, since the before function has to reach it, and is blanked here for a
  // clean start.
  std::strcpy(fill, " ");
  char after[3] = "  ";
  ASSERT_EQ(EntDef(0x1E, 0x70, 2), ERR_NUL);
  ASSERT_EQ(EntFld(0, 0, fill, "?", FLD_NUL, 0, FLD_CHG, nullptr, 0), ERR_NUL);
  ASSERT_EQ(FldFun(write_fill_directly, nullptr), ERR_NUL);
  ASSERT_EQ(EntFld(1, 0, after, "XX", FLD_NUL, 1, FLD_CHG, nullptr, 0), ERR_NUL);
  std::vector<int> seen;
  // The first wait for a key is already in field 1, because field 0 was written, shown and left by
  // its before function.
  script({[&] {
    seen.push_back(FldCur());
    EXPECT_EQ(headless::cell(3, 3).ch, 0xB1);
    headless::push_key(kCtrlEnter);
  }});
  EXPECT_EQ(EntGet(0), 1);
  EXPECT_EQ(seen, std::vector<int>{1});
  EXPECT_EQ(static_cast<unsigned char>(fill[0]), 0xB1);
}

TEST_F(EntryTest, FlagsActAsNamed) {
  char req[3] = "  ", dis[3] = "ab", pas[4] = "   ", trm[6] = "     ", rjs[5] = "    ";
  ASSERT_EQ(EntDef(0x1E, 0x70, 5), ERR_NUL);
  // The colour for disabled fields; the second step finds it on field 1.
  ASSERT_EQ(EntDis(0x17), ERR_NUL);
  ASSERT_EQ(EntFld(0, 0, req, "XX", FLD_REQ, 0, FLD_CND, nullptr, 0), ERR_NUL);
  ASSERT_EQ(EntFld(1, 0, dis, "XX", FLD_DIS, 1, FLD_CND, nullptr, 0), ERR_NUL);
  ASSERT_EQ(EntFld(2, 0, pas, "XXX", FLD_PAS, 2, FLD_CND, nullptr, 0), ERR_NUL);
  ASSERT_EQ(EntFld(3, 0, trm, "XXXXX", FLD_TRM | FLD_NWR, 3, FLD_CND, nullptr, 0), ERR_NUL);
  ASSERT_EQ(EntFld(4, 0, rjs, "XXXX", FLD_RJS, 4, FLD_CND, nullptr, 0), ERR_NUL);
  std::vector<int> seen;
  // Four steps but three recorded numbers: the third step is still in field 2 and just checks the
  // stars. Its Enter goes on to field 3, where "abcde" fits and 'f' and 'g' are refused.
  script({
      // Enter on the blank required field is refused.
      [&] { seen.push_back(FldCur()); headless::push_text("r"); headless::push_key(kEnter); },
      // The disabled field is skipped; the password shows stars.
      [&] {
        seen.push_back(FldCur());
        EXPECT_EQ(headless::cell(4, 3).attr, 0x17);
        headless::push_text("pw");
      },
      [&] {
        EXPECT_EQ(screen(5, 3, 3), "** ");
        headless::push_key(kEnter);
        headless::push_text("abcdefg");  // no wrap: the cursor stays
      },
      [&] {
        seen.push_back(FldCur());
        headless::push_key(kEnter);
        headless::push_text("xy");
        headless::push_key(kEnter);
      },
  });
  // Read before the first step runs, so that step finding field 0 shows that the blank required
  // field was not left.
  headless::push_key(kEnter);
  EXPECT_EQ(EntGet(0), 4);
  EXPECT_EQ(seen, (std::vector<int>{0, 2, 3}));
  EXPECT_STREQ(req, "r ");
  EXPECT_STREQ(dis, "ab");
  EXPECT_STREQ(pas, "pw ");
  EXPECT_STREQ(trm, "abcde");
  // Typed as "xy" from the left and pushed to the right edge when the field is left.
  EXPECT_STREQ(rjs, "  xy");
}

TEST_F(EntryTest, AcceptRefusedWhileARequiredFieldIsBlank) {
  char a[3] = "  ", b[3] = "  ";
  ASSERT_EQ(EntDef(0x1E, 0x70, 2), ERR_NUL);
  ASSERT_EQ(EntFld(0, 0, a, "XX", FLD_NUL, 0, FLD_CND, nullptr, 0), ERR_NUL);
  ASSERT_EQ(EntFld(1, 0, b, "XX", FLD_REQ, 1, FLD_CND, nullptr, 0), ERR_NUL);
  std::vector<int> seen;
  script({[&] {
    seen.push_back(FldCur());
    headless::push_text("q");
    headless::push_key(kCtrlEnter);
  }});
  // Pressed on field 0, which is not required itself. The form looks at the other fields too and,
  // instead of ending, moves to the blank required field 1.
  headless::push_key(kCtrlEnter);
  EXPECT_EQ(EntGet(0), 1);
  EXPECT_EQ(seen, std::vector<int>{1});
  EXPECT_STREQ(b, "q ");
}

// HlpCat sets a category and returns the one before it, so reading means setting 0 and putting the
// old value straight back.
void note_help_category() {
  int c = HlpCat(0);
  HlpCat(c);
  calls.log.push_back("help " + std::to_string(c));
}

TEST_F(EntryTest, HelpCategoryFollowsTheField) {
  // Stands for the caller's own category, which the form has to give back after using 41 and 42.
  HlpCat(99);
  ASSERT_EQ(EntDef(0x1E, 0x70, 2), ERR_NUL);
  ASSERT_EQ(EntFld(0, 0, num, "999", FLD_NUL, 0, FLD_CND, nullptr, 41), ERR_NUL);
  ASSERT_EQ(FldFun(note_help_category, nullptr), ERR_NUL);
  ASSERT_EQ(EntFld(1, 0, tel, "999", FLD_NUL, 1, FLD_CND, nullptr, 42), ERR_NUL);
  ASSERT_EQ(FldFun(note_help_category, nullptr), ERR_NUL);
  // Field 0 has its before function run at the start and Tab runs that of field 1, so two keys are
  // enough for both entries.
  headless::push_keys({kTab, kEsc});
  EntGet(0);
  EXPECT_EQ(calls.log, (std::vector<std::string>{"help 41", "help 42"}));
  EXPECT_EQ(HlpCat(0), 99);  // put back when the form ends
}

TEST_F(EntryTest, UpDownByRows) {
  char a[3] = "  ", b[3] = "  ", c[3] = "  ";
  ASSERT_EQ(EntDef(0x1E, 0x70, 3), ERR_NUL);
  // The second argument makes Up and Down go by screen rows; the first is the insert option, used
  // in the test below.
  ASSERT_EQ(EntOpt(FALSE, TRUE), ERR_NUL);
  ASSERT_EQ(EntFld(0, 0, a, "XX", FLD_NUL, 0, FLD_CND, nullptr, 0), ERR_NUL);
  ASSERT_EQ(EntFld(0, 10, b, "XX", FLD_NUL, 1, FLD_CND, nullptr, 0), ERR_NUL);
  ASSERT_EQ(EntFld(2, 9, c, "XX", FLD_NUL, 2, FLD_CND, nullptr, 0), ERR_NUL);
  std::vector<int> seen;
  script({
      [&] { seen.push_back(FldCur()); headless::push_key(kDown); },  // nothing below row 2
      [&] { seen.push_back(FldCur()); headless::push_key(kUp); },    // nearest column: 1
      [&] { seen.push_back(FldCur()); headless::push_key(kEsc); },
  });
  headless::push_keys({kTab, kTab});  // Tab still follows the order
  EntGet(0);
  // In field order Down on the last field would wrap to 0; by rows it stays on 2. Up from column 9
  // then picks column 10 at distance 1 over column 0 at distance 9.
  EXPECT_EQ(seen, (std::vector<int>{2, 2, 1}));
}

TEST_F(EntryTest, InsertOptionAndWordSeparators) {
  char t[9] = "ab,cd   ";
  ASSERT_EQ(EntDef(0x1E, 0x70, 1), ERR_NUL);
  ASSERT_EQ(EntOpt(TRUE, FALSE), ERR_NUL);
  ASSERT_EQ(EntSep(","), ERR_NUL);
  ASSERT_EQ(EntFld(0, 0, t, "XXXXXXXX", FLD_NUL, 0, FLD_CND, nullptr, 0), ERR_NUL);
  // Ctrl-Right stops after the comma; insert pushes "cd" right.
  headless::push_keys({0x7400, 'X', kEnter});
  EXPECT_EQ(EntGet(0), 0);
  EXPECT_STREQ(t, "ab,Xcd  ");
}

// The key-binding way: the after function of one field fills the next two
// and has them redrawn.
char key_name[9] = "        ", pass_name[9] = "        ", fn_name[9] = "        ";
// During the after function FldCur still gives 20, so adding 1 and 2 reaches the fields numbered
// 21 and 22; the numbers have to follow one another. Copying eight bytes leaves the NUL in place.
void fill_next_two() {
  calls.log.push_back("after " + std::to_string(FldCur()));
  std::memcpy(pass_name, "KEY_NONE", 8);
  std::memcpy(fn_name, "save    ", 8);
  FldUpd(FldCur() + 1);
  FldUpd(FldCur() + 2);
}

TEST_F(EntryTest, AfterFunctionFillsLaterFields) {
  ASSERT_EQ(EntDef(0x1E, 0x70, 3), ERR_NUL);
  ASSERT_EQ(EntFld(0, 0, key_name, "XXXXXXXX", FLD_UPR, 20, FLD_CHG, nullptr, 0), ERR_NUL);
  ASSERT_EQ(FldFun(nullptr, fill_next_two), ERR_NUL);
  ASSERT_EQ(EntFld(1, 0, pass_name, "XXXXXXXX", FLD_UPR, 21, FLD_CHG, nullptr, 0), ERR_NUL);
  ASSERT_EQ(EntFld(2, 0, fn_name, "XXXXXXXX", FLD_NUL, 22, FLD_CHG, nullptr, 0), ERR_NUL);
  script({[&] {
    EXPECT_EQ(screen(4, 3, 8), "KEY_NONE");
    EXPECT_EQ(screen(5, 3, 8), "save    ");
    headless::push_key(kCtrlEnter);
  }});
  headless::push_text("key_f2");
  headless::push_key(kEnter);
  EXPECT_EQ(EntGet(20), 21);
  EXPECT_EQ(calls.log, std::vector<std::string>{"after 20"});
  // FLD_UPR raised the typed letters and the text was padded to eight, while "save" keeps its
  // small letters because field 22 has no such flag.
  EXPECT_STREQ(key_name, "KEY_F2  ");
  EXPECT_STREQ(fn_name, "save    ");
}

// A form run from a field function of another form.
char inner_text[3] = "  ";
// EntDef uses the active window, so the inner form opens its own first. Wclose makes the outer
// window active again before the function returns, and the second log entry checks that FldCur is
// back on the outer field.
void run_inner_form() {
  Wopen(14, 10, 18, 40, BOX_SNG, 0x30, 0x30);
  EntDef(0x30, 0x70, 1);
  EntFld(0, 0, inner_text, "XX", FLD_NUL, 7, FLD_CND, nullptr, 0);
  headless::push_text("in");
  headless::push_key(kEnter);
  calls.log.push_back("inner " + std::to_string(EntGet(7)));
  Wclose();
  calls.log.push_back("outer " + std::to_string(FldCur()));
}

TEST_F(EntryTest, NestedFormLeavesTheOuterOneCurrent) {
  define_three();
  ASSERT_EQ(FldFun(run_inner_form, nullptr), ERR_NUL);  // on field 12
  // Shift-Tab on the first field wraps to 12 and so starts the inner form. No other outer key is
  // queued, so the inner form reads just the keys it pushes itself.
  headless::push_keys({kShiftTab});
  script({[] { headless::push_text("c9"); headless::push_key(kEnter); }});
  EXPECT_EQ(EntGet(10), 12);
  EXPECT_EQ(calls.log, (std::vector<std::string>{"inner 7", "outer 12"}));
  EXPECT_STREQ(inner_text, "in");
  EXPECT_STREQ(code, "C9 ");
  EXPECT_EQ(screen(5, 3, 3), "C9 ");  // drawn again in the outer window
}

TEST_F(EntryTest, ClickOnAFieldInMouseModeTwo) {
  define_three();
  ASSERT_EQ(MsMode(MS_FORM, 2), 0);
  std::vector<int> seen;
  script({[&] {
    seen.push_back(FldCur());
    EXPECT_STREQ(tel, " 4 ");  // typed where the click was
    headless::push_key(kEsc);
  }});
  // Screen column 9 is one past the first digit at 8, so the click selects field 11 and also sets
  // the cursor to index 1. The '4' lands there and leaves a blank before it.
  headless::push_click(4, 3 + 5 + 1, MS_LEFT);  // second digit of "Tel: "
  headless::push_key('4');
  EXPECT_EQ(EntGet(10), -1);
  EXPECT_EQ(seen, std::vector<int>{11});
}

TEST_F(EntryTest, DefinitionErrors) {
  char b[4] = "   ";
  EXPECT_EQ(EntFld(0, 0, b, "999", FLD_NUL, 0, FLD_CND, nullptr, 0), ERR_SEQ);
  EXPECT_EQ(FldFun(nullptr, nullptr), ERR_SEQ);
  EXPECT_EQ(EntSep(" "), ERR_SEQ);
  // EntGet returns a field number, so it reports failure as -1 and leaves the code in KitError;
  // the definition calls return the code itself.
  EXPECT_EQ(EntGet(0), -1);
  EXPECT_EQ(KitError(), ERR_SEQ);
  ASSERT_EQ(EntDef(0x1E, 0x70, 2), ERR_NUL);
  EXPECT_EQ(FldKey(kF2), ERR_SEQ);  // no field yet
  // '.' is no picture character, and a picture of literal text alone has no input position.
  EXPECT_EQ(EntFld(0, 0, b, "99.9", FLD_NUL, 0, FLD_CND, nullptr, 0), ERR_PIC);
  EXPECT_EQ(EntFld(0, 0, b, "'text'", FLD_NUL, 0, FLD_CND, nullptr, 0), ERR_PIC);
  EXPECT_EQ(EntFld(0, 0, b, nullptr, FLD_NUL, 0, FLD_CND, nullptr, 0), ERR_PIC);
  EXPECT_EQ(EntFld(0, 0, nullptr, "999", FLD_NUL, 0, FLD_CND, nullptr, 0), ERR_ARG);
  // The interior is 9 rows by 57 columns.
  EXPECT_EQ(EntFld(9, 0, b, "999", FLD_NUL, 0, FLD_CND, nullptr, 0), ERR_POS);
  // Columns 55 to 57 would be needed and the last one is 56. Starting at 54 in row 8, as below,
  // fits exactly into the corner.
  EXPECT_EQ(EntFld(0, 55, b, "999", FLD_NUL, 0, FLD_CND, nullptr, 0), ERR_POS);
  EXPECT_EQ(EntFld(0, -1, b, "999", FLD_NUL, 0, FLD_CND, nullptr, 0), ERR_POS);
  EXPECT_EQ(KitError(), ERR_POS);
  EXPECT_EQ(EntFld(8, 54, b, "999", FLD_NUL, 0, FLD_CND, nullptr, 0), ERR_NUL);
  EXPECT_EQ(EntFld(0, 0, b, "999", FLD_NUL, 1, FLD_CND, nullptr, 0), ERR_NUL);
  // EntDef announced two fields and the two accepted ones use them up. The definitions refused
  // before did not count.
  EXPECT_EQ(EntFld(1, 0, b, "999", FLD_NUL, 2, FLD_CND, nullptr, 0), ERR_CNT);
  // A colour has to fit in one byte.
  EXPECT_EQ(EntDis(0x100), ERR_ARG);
  Wclose();
  EXPECT_EQ(EntDef(0x1E, 0x70, 1), ERR_WIN);
}

}  // namespace
}  // namespace kit::form::test

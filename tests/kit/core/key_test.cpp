// Keys on the headless backend: type-ahead, key source, Esc forbidding,
// bindings and their lists, the help hook, waits.
#include <vector>

#include "fixture.h"
#include "core/keymap.h"

using kit::headless::push_key;
using kit::headless::push_keys;
using kit_test::Kit;

namespace {

TEST(Keymap, CharactersHaveTheirUsKeyboardCodes) {
  struct Case {
    unsigned char ch;
    int code;
  };
  const Case cases[] = {
      {.ch = 'p', .code = 0x1970}, {.ch = '/', .code = 0x352F}, {.ch = 'P', .code = 0x1950},
      {.ch = ' ', .code = 0x3920}, {.ch = '\r', .code = 0x1C0D}, {.ch = '\n', .code = 0x1C0A},
      {.ch = 0x1B, .code = 0x011B}, {.ch = '\t', .code = 0x0F09}, {.ch = '\b', .code = 0x0E08},
      {.ch = '1', .code = 0x0231}, {.ch = '0', .code = 0x0B30}, {.ch = '_', .code = 0x0C5F},
      {.ch = 'K', .code = 0x254B}, {.ch = 'z', .code = 0x2C7A}, {.ch = '?', .code = 0x353F},
      {.ch = '"', .code = 0x2822}, {.ch = '~', .code = 0x297E}, {.ch = '|', .code = 0x2B7C},
      {.ch = 0x01, .code = 0x1E01}, {.ch = 0xB1, .code = 0x00B1},
  };
  for (const Case &c : cases) EXPECT_EQ(kit::bios_code_of_char(c.ch), c.code) << int(c.ch);
}

TEST_F(Kit, TypeAheadComesBeforeTheKeyboardWithItsSource) {
  push_key(0x4800);                  // typed: Up
  ASSERT_EQ(KeyPut(0x3B00), 0);      // ahead: F1
  ASSERT_EQ(KeyPutStr("/p"), 0);
  struct Expect {
    int key, source;
  };
  const Expect order[] = {
      {.key = 0x3B00, .source = KEY_SRC_AHEAD},
      {.key = 0x352F, .source = KEY_SRC_AHEAD},
      {.key = 0x1970, .source = KEY_SRC_AHEAD},
      {.key = 0x4800, .source = KEY_SRC_KBD},
  };
  for (const Expect &e : order) {
    EXPECT_EQ(KeyGet(), e.key);
    EXPECT_EQ(KeySource(), e.source);
  }
}

TEST_F(Kit, TypeAheadThatDoesNotFitIsRefusedWhole) {
  std::string big(300, 'a');
  EXPECT_EQ(KeyPutStr(big.c_str()), -1);
  EXPECT_EQ(KitError(), ERR_FUL);
  EXPECT_EQ(KeyReady(), 0);
}

TEST_F(Kit, FlushDropsTypeAheadAndWaitingKeys) {
  KeyPutStr("abc");
  push_keys({0x1C0D, 0x011B});
  KeyFlush();
  EXPECT_EQ(KeyReady(), 0);
  EXPECT_EQ(kit::headless::keys_queued(), 0);
}

TEST_F(Kit, ForbiddenEscIsDroppedWhereverKeysAreRead) {
  KeyEsc(0);
  KeyPut(0x011B);
  push_keys({0x011B, 0x1579});
  EXPECT_EQ(KeyGet(), 0x1579);
  push_key(0x011B);
  EXPECT_EQ(KeyReady(), 0);
  KeyEsc(1);
  push_key(0x011B);
  EXPECT_EQ(KeyGet(), 0x011B);
}

int calls = 0;
void count_call() { ++calls; }

TEST_F(Kit, BoundKeyCallsItsFunctionThenPassesOrReadsOn) {
  calls = 0;
  ASSERT_EQ(KbndSet(0x3C00, count_call, 0), 0);       // F2: call, read on
  ASSERT_EQ(KbndSet(0x3D00, count_call, 0x1C0D), 0);  // F3: call, answer Enter
  push_keys({0x3C00, 0x1E61, 0x3D00});
  EXPECT_EQ(KeyGet(), 0x1E61);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(KeyGet(), 0x1C0D);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(KeySource(), KEY_SRC_KBD);
}

// KeyUnget gives the last key back as it came: before the type-ahead that
// followed it, with its source, a click with its cell, a bound key without
// calling its function again; one key at a time.
TEST_F(Kit, AKeyGivenBackIsReadNextAsItCame) {
  EXPECT_EQ(KeyUnget(), -1) << "nothing read yet";
  EXPECT_EQ(KitError(), ERR_SEQ);
  ASSERT_EQ(KeyPutStr("ab"), 0);
  EXPECT_EQ(KeyGet(), 0x1E61);
  ASSERT_EQ(KeyUnget(), 0);
  EXPECT_EQ(KeyUnget(), -1) << "one at a time";
  EXPECT_EQ(KeyGet(), 0x1E61);
  EXPECT_EQ(KeySource(), KEY_SRC_AHEAD);
  EXPECT_EQ(KeyGet(), 0x3062);

  kit::headless::push_click(7, 33, MS_LEFT);
  EXPECT_EQ(KeyGet(), 0x1C0D);
  ASSERT_EQ(CurSet(0, 0), 0);
  ASSERT_EQ(KeyUnget(), 0);
  EXPECT_EQ(KeyGet(), 0x1C0D);
  EXPECT_EQ(KeySource(), KEY_SRC_MOUSE);
  int row = -1, col = -1;
  CurGet(&row, &col);
  EXPECT_EQ(row, 7);
  EXPECT_EQ(col, 33) << "the click moves the cursor again";

  calls = 0;
  ASSERT_EQ(KbndSet(0x3D00, count_call, 0x1C0D), 0);  // F3: call, answer Enter
  push_key(0x3D00);
  EXPECT_EQ(KeyGet(), 0x1C0D);
  ASSERT_EQ(KeyUnget(), 0);
  EXPECT_EQ(KeyGet(), 0x1C0D);
  EXPECT_EQ(calls, 1);
}

// A binding without function turns one key into another (the generated
// windows bind Alt-X to Esc so); one with neither function nor pass key is
// removed.
TEST_F(Kit, BindingWithoutFunctionMapsAKeyAndAnEmptyOneRemovesIt) {
  ASSERT_EQ(KbndSet(0x2D00, nullptr, 0x011B), 0);  // Alt-X gives Esc
  push_key(0x2D00);
  EXPECT_EQ(KeyGet(), 0x011B);
  ASSERT_EQ(KbndSet(0x2D00, nullptr, 0), 0);
  push_key(0x2D00);
  EXPECT_EQ(KeyGet(), 0x2D00);
  EXPECT_EQ(KbndSet(0x10000, nullptr, 0), -1);
  EXPECT_EQ(KitError(), ERR_ARG);
}

TEST_F(Kit, BindingListsAreSwappedAndRestored) {
  calls = 0;
  KbndSet(0x3C00, count_call, 0x1111);
  KBND *outer = KbndExchange(nullptr);  // a window's own, empty list
  ASSERT_NE(outer, nullptr);
  KbndSet(0x3D00, count_call, 0x2222);
  push_keys({0x3C00, 0x3D00});
  EXPECT_EQ(KeyGet(), 0x3C00);          // not bound in the new list
  EXPECT_EQ(KeyGet(), 0x2222);
  KBND *inner = KbndExchange(outer);
  push_keys({0x3C00, 0x3D00});
  EXPECT_EQ(KeyGet(), 0x1111);
  EXPECT_EQ(KeyGet(), 0x3D00);
  EXPECT_EQ(calls, 2);
  KbndFree(inner);
}

TEST_F(Kit, KeyWaitTimesOutOnTheClock) {
  long long t0 = kit::headless::clock_ms();
  EXPECT_EQ(KeyWait(18), 0);
  EXPECT_GE(kit::headless::clock_ms() - t0, 980);
  push_key(0x1C0D);
  EXPECT_EQ(KeyWait(18), 1);
  EXPECT_EQ(KeyGet(), 0x1C0D);
}

TEST_F(Kit, KitWaitSleepsInClockTicks) {
  long long t0 = kit::headless::clock_ms();
  KitWait(91);
  EXPECT_EQ(kit::headless::clock_ms() - t0, 5000);
}

}  // namespace

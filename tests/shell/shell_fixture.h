// shell_fixture.h - the shell's tables on the kit's headless backend, with
// the designer state reset around every test, and helpers that read the
// screen.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "headless.h"
#include "kvkit.h"

namespace shell_test {

namespace hl = kit::headless;

constexpr int key_enter = 0x1C0D, key_esc = 0x011B, key_down = 0x5000, key_up = 0x4800;
constexpr int key_left = 0x4B00, key_right = 0x4D00, key_home = 0x4700, key_end = 0x4F00;
constexpr int key_pgdn = 0x5100, key_f2 = 0x3C00, key_f4 = 0x3E00, key_f5 = 0x3F00;
constexpr int key_f9 = 0x4300;
constexpr int key_slash = 0x352F, key_alt_p = 0x1900, key_alt_c = 0x2E00;

// The kit on the headless backend with the designer's seven tables
// registered, as start-up registers them, and a fresh designer state.
class Shell : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    virtual hl::Options options() const { return {}; }
};

// The screen as text, one line per row.
std::string screen();
// Row that holds text, or -1.
int find_row(const std::string &text);
// Column of text in row, or -1.
int find_in_row(int row, const std::string &text);

}  // namespace shell_test

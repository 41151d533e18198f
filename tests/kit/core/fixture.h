// fixture.h - a test fixture that runs the kit on the headless backend.
#pragma once

#include <gtest/gtest.h>

#include "headless.h"
#include "kvkit.h"

namespace kit_test {

class Kit : public ::testing::Test {
 protected:
  void SetUp() override { kit::headless::start(options()); }
  void TearDown() override { kit::headless::stop(); }
  virtual kit::headless::Options options() const { return {}; }
};

// The cp437 bytes of a row from column `col`, `n` characters long.
inline std::string text_at(int row, int col, int n) {
  return kit::headless::row_text(row).substr(static_cast<std::size_t>(col), static_cast<std::size_t>(n));
}

}  // namespace kit_test

// form_fixture.h - a headless kit with one framed window for the form,
// pick list, line reader and help tests, and a script of idle steps that
// look at the screen while the kit waits for keys.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>

#include "headless.h"
#include "kvkit.h"

namespace kit::form::test {

// Key codes the tests type.
inline constexpr int kEsc = 0x011B, kEnter = 0x1C0D, kCtrlEnter = 0x1C0A, kTab = 0x0F09,
                     kShiftTab = 0x0F00, kUp = 0x4800, kDown = 0x5000, kLeft = 0x4B00,
                     kHome = 0x4700, kEnd = 0x4F00, kPgDn = 0x5100, kBackspace = 0x0E08,
                     kF1 = 0x3B00, kF2 = 0x3C00;

class KitTest : public ::testing::Test {
 protected:
  // The form window: rows 2-12, columns 2-60, interior from (3, 3).
  static constexpr int kTop = 2, kLeft = 2, kBottom = 12, kRight = 60;

  void SetUp() override {
    headless::start();
    window_ = Wopen(kTop, kLeft, kBottom, kRight, BOX_SNG, 0x1F, 0x1E);
    ASSERT_GT(window_, 0);
  }
  void TearDown() override {
    headless::on_idle({});
    headless::stop();
  }

  // Each time the kit waits with no key queued, the next step runs; it may
  // look at the screen and queue keys.
  void script(std::deque<std::function<void()>> steps) {
    steps_ = std::move(steps);
    headless::on_idle([this] {
      if (steps_.empty()) return;
      auto step = std::move(steps_.front());
      steps_.pop_front();
      step();
    });
  }

  // Text of the screen at a row from a column on, `n` characters.
  static std::string screen(int row, int col, int n) {
    return headless::row_text(row).substr(static_cast<std::size_t>(col), static_cast<std::size_t>(n));
  }

  int window_ = -1;
  std::deque<std::function<void()>> steps_;
};

}  // namespace kit::form::test

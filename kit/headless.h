// headless.h - the kit without a terminal, for tests.
//
// start() runs the real kit code over a backend that takes keys from a queue
// and lets a test read every composed cell and the cursor.  When the kit
// waits for a key and the queue is empty, the idle hook runs (a test can look
// at the screen there and queue more keys); if the queue is still empty the
// backend answers Esc, and after 1000 such answers in a row it aborts the
// test with a message instead of hanging.  Time is virtual: waits return at
// once and advance the clock.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "backend.h"

namespace kit::headless {

struct Options {
  int rows = 25;          // initial screen lines
  int max_rows = 50;      // rows the fake display offers (decides VidAdapter)
  int colours = 16;       // 0 = monochrome display
};

void start(const Options &options = {});  // KitInit on the headless backend
void stop();                               // KitEnd

void push_key(int key);
void push_keys(std::initializer_list<int> keys);
void push_text(std::string_view text);     // one key per character
void push_click(int row, int col, int button);  // a press, as a click gives it
// A mouse event as a terminal reports it: MS_PRESS, MS_DRAG or MS_RELEASE.
void push_mouse(int action, int row, int col, int button);
void on_idle(std::function<void()> hook);  // empty function clears it

Frame frame();                             // the screen as composed now
Cell cell(int row, int col);
std::string row_text(int row);             // the cp437 bytes of a row
std::string dump();                        // all rows, '\n' after each
long long clock_ms();                      // the virtual clock
int presents();                            // frames shown so far
int keys_queued();

}  // namespace kit::headless

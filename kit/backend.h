// backend.h - what the kit asks of a display and keyboard.
//
// The kit composes a Frame (every cell of the screen plus the cursor) and
// hands it to the backend, which shows it; the backend delivers input
// events.  The terminal backend (ncursesw) and the headless backend of the
// tests implement this; the kit code above it is the same for both.
#pragma once

#include <cstdint>
#include <vector>

namespace kit {

// One screen cell: a code page 437 character and a text-mode attribute.
struct Cell {
  std::uint8_t ch = ' ';    // code page 437 byte
  std::uint8_t attr = 0x07; // fg bits 0-3, bg bits 4-6, blink bit 7
  friend bool operator==(const Cell &, const Cell &) = default;
};

// The composed screen as the backend must show it.
struct Frame {
  int rows = 25;            // 25, 43 or 50
  int cols = 80;
  std::vector<Cell> cells;  // rows * cols, row-major
  int cursor_row = 0;
  int cursor_col = 0;
  bool cursor_visible = true;
  int cursor_shape = 0;     // CUR_LINE, CUR_HALF, CUR_BLOCK
  bool mono = false;        // show attributes as normal/bright/underline/reverse
  const Cell &at(int r, int c) const { return cells[static_cast<std::size_t>(r * cols + c)]; }
};

// An input event.  Keys are already BIOS codes.
struct Event {
  enum class Kind { none, key, mouse, resize };
  Kind kind = Kind::none;
  int key = 0;              // Kind::key: BIOS code
  int row = 0, col = 0;     // Kind::mouse: screen cell of the event
  int button = 0;           // Kind::mouse: MS_LEFT, MS_RIGHT, MS_MIDDLE
  int action = 0;           // Kind::mouse: MS_PRESS, MS_DRAG, MS_RELEASE
};

class Backend {
 public:
  virtual ~Backend() = default;
  // Shows the frame; only what differs from the last frame need be sent.
  virtual void present(const Frame &frame) = 0;
  // Next event; timeout_ms < 0 waits for ever, 0 only looks.  Answers
  // Kind::none on timeout.
  virtual Event read(int timeout_ms) = 0;
  // Drops input that is waiting.
  virtual void flush_input() = 0;
  // Rows and colours the display offers (for the adapter code and VidLines).
  virtual int max_rows() const = 0;
  virtual int colours() const = 0;
  // Milliseconds since some fixed moment; the headless clock is virtual.
  virtual long long now_ms() = 0;
  // Sleeps (the headless backend only advances its clock).
  virtual void sleep_ms(int ms) = 0;
  // Hands the terminal back for a child process, and takes it again.
  virtual void suspend() = 0;
  virtual void resume() = 0;
};

}  // namespace kit

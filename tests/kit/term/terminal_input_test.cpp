// terminal_input_test.cpp - keys through the whole input path: bytes
// written to a pseudo-terminal, read by curses and the backend, out as
// BIOS codes.  This is where ESC handling, sequences curses does not know
// and the bytes left over after a sequence meet.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <atomic>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "term/terminal_backend.h"

namespace kit::term {
namespace {

// A pseudo-terminal of a given size; curses takes the size from it, as it
// does from a real terminal, and sees it change on SIGWINCH.
class Pty {
 public:
  explicit Pty(unsigned short rows = 25, unsigned short cols = 80) {
    winsize size{};
    size.ws_row = rows;
    size.ws_col = cols;
    unsetenv("LINES");
    unsetenv("COLUMNS");
    setenv("LC_ALL", "C.UTF-8", 1);
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
    fcntl(master_, F_SETFL, O_NONBLOCK);
    in_ = fdopen(dup(slave_), "r");
    out_ = fdopen(dup(slave_), "w");
    backend_ = open_terminal(out_, in_, "xterm-256color", error_);
  }
  ~Pty() {
    backend_.reset();
    if (in_) std::fclose(in_);
    if (out_) std::fclose(out_);
    close(slave_);
    if (master_ >= 0) close(master_);
  }
  TerminalBackend *backend() { return backend_.get(); }
  const std::string &error() const { return error_; }
  void resize(unsigned short rows, unsigned short cols) {
    winsize size{};
    size.ws_row = rows;
    size.ws_col = cols;
    ioctl(master_, TIOCSWINSZ, &size);
  }
  // What the program sent to the terminal since the last look.
  std::string screen_output() {
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = read(master_, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    return out;
  }
  void hang_up() {
    close(master_);
    master_ = -1;
  }
  void type(const std::string &bytes) {
    drain();
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Keys until none comes for a while (the screen output is thrown away so
  // that the terminal never blocks).
  std::vector<int> keys() {
    std::vector<int> out;
    for (;;) {
      const Event e = backend_->read(150);
      drain();
      if (e.kind == Event::Kind::none) return out;
      if (e.kind == Event::Kind::key) out.push_back(e.key);
    }
  }

 private:
  void drain() {
    char buf[4096];
    while (read(master_, buf, sizeof buf) > 0) {
    }
  }
  int master_ = -1, slave_ = -1;
  std::FILE *in_ = nullptr;
  std::FILE *out_ = nullptr;
  std::string error_;
  std::unique_ptr<TerminalBackend> backend_;
};

TEST(TerminalInput, BytesBecomeKeys) {
  const struct {
    std::string bytes;
    std::vector<int> keys;
  } cases[] = {
      {"\033[1;2R", {0x5600}},                        // Shift-F3
      {"\033[20;5~", {0x6600}},                       // Ctrl-F9
      {"\033[1;5D\033[1;5C", {0x7300, 0x7400}},       // Ctrl-Left, Ctrl-Right
      {"\033OA\033[B", {0x4800, 0x5000}},             // both cursor modes
      {"\033x", {0x2D00}},                            // Alt-X
      {"\033", {0x011B}},                             // Esc alone
      {"\033\033[A", {0x011B, 0x4800}},               // Esc, then Up
      {"\033[1;9Pq", {0x6800, 0x1071}},               // unknown to curses
      {"a\033[99~b", {0x1E61, 0x3062}},               // no key: dropped
      {"\r\n\x7f\x08\x03\t", {0x1C0D, 0x1C0A, 0x0E08, 0x0E08, 0x2E03, 0x0F09}},
      {"\033[Z", {0x0F00}},                           // Shift-Tab
      {"\xe2\x96\x92\xc3\xa9", {0x00B1, 0x0082}},     // UTF-8 to code page 437
  };
  Pty pty;
  ASSERT_NE(pty.backend(), nullptr) << pty.error();
  for (const auto &c : cases) {
    pty.type(c.bytes);
    EXPECT_EQ(pty.keys(), c.keys) << testing::PrintToString(c.bytes);
  }
}

TEST(TerminalInput, FlushDropsWaitingInput) {
  Pty pty;
  ASSERT_NE(pty.backend(), nullptr) << pty.error();
  pty.type("abc");
  usleep(50 * 1000);
  pty.backend()->flush_input();
  pty.type("d");
  EXPECT_EQ(pty.keys(), std::vector<int>{0x2064});
}

// Start-up on a terminal below 80 x 25: the notice is up and the backend
// waits; a resize to full size ends the wait, Esc gives up with the reason.
TEST(TerminalInput, SmallTerminalWaitsForARoomyResize) {
  Pty pty(20, 70);
  ASSERT_NE(pty.backend(), nullptr) << pty.error();
  bool fitted = false;
  std::atomic<bool> finished = false;
  std::string error;
  std::thread waiter([&] {
    fitted = pty.backend()->wait_for_room(error);
    finished = true;
  });
  std::string shown;
  for (int i = 0; i < 100 && shown.find("needs 80 x 25") == std::string::npos; ++i) {
    usleep(20 * 1000);
    shown += pty.screen_output();
  }
  EXPECT_NE(shown.find("Terminal too small: 70 x 20, needs 80 x 25. Enlarge it or press Esc."),
            std::string::npos)
      << testing::PrintToString(shown);
  pty.type("x");  // dropped
  pty.resize(25, 79);  // still too narrow: the wait goes on
  pthread_kill(waiter.native_handle(), SIGWINCH);
  usleep(100 * 1000);
  EXPECT_FALSE(finished) << "the wait ended on 79 columns, or on a key";
  pty.resize(25, 80);
  pthread_kill(waiter.native_handle(), SIGWINCH);
  waiter.join();
  EXPECT_TRUE(fitted) << error;
  EXPECT_EQ(pty.backend()->max_rows(), 25);
  EXPECT_EQ(pty.keys(), std::vector<int>{}) << "a key typed while waiting";
}

TEST(TerminalInput, EscGivesUpWaitingForRoom) {
  Pty pty(20, 70);
  ASSERT_NE(pty.backend(), nullptr) << pty.error();
  pty.type("\033");
  std::string error;
  EXPECT_FALSE(pty.backend()->wait_for_room(error));
  EXPECT_EQ(error, "the terminal is 70 x 20; it must be at least 80 x 25");
}

// A terminal that goes away while the kit waits for a key ends the program
// with a message instead of leaving it spinning on failed reads.
TEST(TerminalInputDeathTest, LostTerminalEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        Pty pty;
        if (!pty.backend()) std::exit(2);
        pty.hang_up();
        pty.backend()->read(-1);
        std::exit(3);
      },
      testing::ExitedWithCode(1), "the terminal input was closed");
  // So does one that goes while start-up waits for a resize.
  EXPECT_EXIT(
      {
        Pty pty(20, 70);
        if (!pty.backend()) std::exit(2);
        pty.hang_up();
        std::string error;
        pty.backend()->wait_for_room(error);
        std::exit(3);
      },
      testing::ExitedWithCode(1), "the terminal input was closed");
}

}  // namespace
}  // namespace kit::term

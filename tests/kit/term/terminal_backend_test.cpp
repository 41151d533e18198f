// terminal_backend_test.cpp - what the ncursesw backend sends to a
// terminal, captured in a file: only changed cells, the colour mapping,
// mono mode, the start-up checks and the too-small notice.
#include "term/terminal_backend.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace kit::term {
namespace {

// A terminal of a given type and size whose output goes to a file.
class Captured {
 public:
  Captured(const char *type, int rows, std::string &error) {
    setenv("LINES", std::to_string(rows).c_str(), 1);
    setenv("COLUMNS", "80", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    out_ = std::tmpfile();
    in_ = std::fopen("/dev/null", "r");
    backend_ = open_terminal(out_, in_, type, error);
  }
  ~Captured() {
    backend_.reset();
    std::fclose(out_);
    std::fclose(in_);
  }
  TerminalBackend *backend() { return backend_.get(); }
  // What was written since the last call.
  std::string sent() {
    std::fflush(out_);
    struct stat st {};
    fstat(fileno(out_), &st);
    std::string bytes(static_cast<std::size_t>(st.st_size - offset_), '\0');
    pread(fileno(out_), bytes.data(), bytes.size(), offset_);
    offset_ = st.st_size;
    return bytes;
  }

 private:
  std::FILE *out_ = nullptr;
  std::FILE *in_ = nullptr;
  std::unique_ptr<TerminalBackend> backend_;
  off_t offset_ = 0;
};

Frame filled(std::uint8_t ch, std::uint8_t attr) {
  Frame f;
  f.cells.assign(25 * 80, Cell{ch, attr});
  f.cursor_visible = false;
  return f;
}

TEST(TerminalBackend, SendsOnlyChangedCells) {
  std::string error;
  Captured t("xterm-256color", 25, error);
  ASSERT_NE(t.backend(), nullptr) << error;
  t.sent();
  Frame f = filled(0xB1, 0x07);
  t.backend()->present(f);
  const std::string first = t.sent();
  EXPECT_GE(first.size(), 2000u * 3);  // every cell, 3 bytes of UTF-8 each
  EXPECT_NE(first.find("\u2592"), std::string::npos);

  t.backend()->present(f);
  EXPECT_EQ(t.sent(), "");  // nothing changed, nothing sent

  f.cells[10 * 80 + 40] = Cell{0xDB, 0x07};
  t.backend()->present(f);
  const std::string one = t.sent();
  EXPECT_NE(one.find("\u2588"), std::string::npos);
  // The cursor move, the attributes and the character: tens of bytes.
  EXPECT_LT(one.size(), 64u) << testing::PrintToString(one);

  t.backend()->redraw();  // a full repaint sends everything again
  EXPECT_GE(t.sent().size(), 2000u * 3);
}

struct ColourCase {
  const char *type;       // terminal type
  bool mono;              // Frame::mono
  std::uint8_t attr;      // text-mode attribute
  const char *expected[3];  // SGR sequences that must be sent
};

TEST(TerminalBackend, MapsAttributes) {
  const ColourCase cases[] = {
      // 16 colours: bright yellow on blue, black on cyan, bright white blinking
      {"xterm-256color", false, 0x1E, {"\033[93m", "\033[44m", nullptr}},
      {"xterm-256color", false, 0x30, {"\033[30m", "\033[46m", nullptr}},
      {"xterm-256color", false, 0x8F, {"\033[97m", "\033[40m", ";5m"}},
      {"xterm-256color", false, 0x64, {"\033[31m", "\033[43m", nullptr}},  // red on brown
      // 8 colours: a bright foreground is bold
      {"xterm", false, 0x1E, {";1m", "\033[33m", "\033[44m"}},
      // mono: reverse, underline, bold only, in the plain grey on black
      {"xterm-256color", true, 0x70, {";7m", nullptr, nullptr}},
      {"xterm-256color", true, 0x30, {";7m", nullptr, nullptr}},
      {"xterm-256color", true, 0x01, {";4m", nullptr, nullptr}},
      {"xterm-256color", true, 0x1E, {";1m", nullptr, nullptr}},
  };
  for (const ColourCase &c : cases) {
    std::string error;
    Captured t(c.type, 25, error);
    ASSERT_NE(t.backend(), nullptr) << error;
    Frame f = filled(' ', 0x07);
    f.mono = c.mono;
    t.backend()->present(f);
    t.sent();
    f.cells[0] = Cell{'X', c.attr};
    t.backend()->present(f);
    const std::string out = t.sent();
    for (const char *sgr : c.expected)
      if (sgr) {
        EXPECT_NE(out.find(sgr), std::string::npos)
            << c.type << (c.mono ? " mono" : "") << " attr " << std::hex << int{c.attr}
            << ": " << testing::PrintToString(out);
      }
    if (c.mono) {
      for (const char *colour : {"\033[34m", "\033[93m", "\033[44m", "\033[46m"})
        EXPECT_EQ(out.find(colour), std::string::npos) << "colour in mono: "
                                                       << testing::PrintToString(out);
    }
  }
}

// NO_COLOR set to anything non-empty gives the mono mapping to a colour
// frame; set but empty it asks for nothing.
TEST(TerminalBackend, NoColorShowsTheMonoMapping) {
  const struct {
    const char *value;  // NO_COLOR, nullptr = unset
    bool colours;       // colour sequences expected
  } cases[] = {{nullptr, true}, {"", true}, {"1", false}, {"no", false}};
  for (const auto &c : cases) {
    if (c.value) setenv("NO_COLOR", c.value, 1);
    else unsetenv("NO_COLOR");
    std::string error;
    Captured t("xterm-256color", 25, error);
    ASSERT_NE(t.backend(), nullptr) << error;
    Frame f = filled(' ', 0x07);
    t.backend()->present(f);
    t.sent();
    f.cells[0] = Cell{'X', 0x1E};
    f.cells[1] = Cell{'Y', 0x30};
    t.backend()->present(f);
    const std::string out = t.sent();
    const std::string what = std::string("NO_COLOR=") + (c.value ? c.value : "(unset)") +
                             ": " + testing::PrintToString(out);
    EXPECT_EQ(out.find("\033[93m") != std::string::npos, c.colours) << what;
    EXPECT_EQ(out.find("\033[44m") != std::string::npos, c.colours) << what;
    if (!c.colours) {
      EXPECT_NE(out.find(";1m"), std::string::npos) << what;  // bright: bold
      EXPECT_NE(out.find(";7m"), std::string::npos) << what;  // black on cyan: reverse
    }
  }
  unsetenv("NO_COLOR");
}

TEST(TerminalBackend, RefusesWhatItCannotShow) {
  const struct {
    const char *type;
    const char *message;
  } cases[] = {
      {"no-such-terminal", "unknown terminal type 'no-such-terminal'"},
      {"dumb", "terminal type 'dumb' cannot place the cursor"},
  };
  for (const auto &c : cases) {
    std::string error;
    Captured t(c.type, 25, error);
    EXPECT_EQ(t.backend(), nullptr) << c.type;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

// Too small is no reason to refuse: the backend opens, and a frame it
// cannot show is replaced by the notice (the wait at start-up is KitInit's,
// tested on a pseudo-terminal).
TEST(TerminalBackend, TooSmallTerminalShowsTheNoticeInsteadOfTheFrame) {
  std::string error;
  Captured t("xterm-256color", 24, error);
  ASSERT_NE(t.backend(), nullptr) << error;
  t.sent();
  t.backend()->present(filled(0xB1, 0x07));
  const std::string out = t.sent();
  EXPECT_NE(out.find("Terminal too small: 80 x 24, needs 80 x 25. Please enlarge it."),
            std::string::npos)
      << testing::PrintToString(out);
  EXPECT_EQ(out.find("\u2592"), std::string::npos);
}

TEST(TerminalBackend, OffersTheTerminalsRows) {
  std::string error;
  Captured t("xterm-256color", 50, error);
  ASSERT_NE(t.backend(), nullptr) << error;
  EXPECT_EQ(t.backend()->max_rows(), 50);
  EXPECT_EQ(t.backend()->colours(), 256);
}

}  // namespace
}  // namespace kit::term

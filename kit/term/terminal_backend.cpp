// terminal_backend.cpp - shows the kit's frames on an ncursesw terminal and
// reads its keys and mouse clicks.
//
// Output: the last frame shown is kept; present() hands curses only the
// cells that changed and ends with one doupdate(), so the terminal gets only
// the difference.  The 80-column screen sits in the terminal's top-left
// corner.  Input: curses decodes what terminfo knows; term_keys turns the
// result into BIOS codes and decodes what curses left undecoded after ESC.
// The mouse is ours, not curses': on a terminal whose terminfo knows a
// mouse (kmous), button-event tracking with SGR reports is switched on, so
// that presses, drags and releases arrive with their cells; curses is told
// to leave those reports to us.
#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include "term/terminal_backend.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "term/cp437.h"
#include "term/term_keys.h"
#include "term/terminal_restore.h"

// term.h defines macros for every capability name; these collide with ours.
#undef lines
#undef columns
#undef cursor_visible

#include "kvkit.h"  // the MS_ values of mouse events

namespace kit::term {
namespace {

constexpr int screen_cols = 80;
constexpr int min_rows = 25;
constexpr int esc_delay_ms = 25;   // Alt-letter is ESC + letter within this
constexpr char32_t ctrl_z = 0x1A;  // suspends, as in a shell

// Mouse reporting: xterm's button-event tracking (1002: presses, releases
// and moves with a button held) in SGR form (1006: any cell, releases
// that name their button).  A terminal without 1006 reports in X10 form,
// which term_keys decodes as well.
constexpr const char *mouse_on_sequence = "\033[?1002h\033[?1006h";
constexpr const char *mouse_off_sequence = "\033[?1006l\033[?1002l\033[?1000l";

// Text-mode palette order (black, blue, green, cyan, red, magenta, brown,
// light grey) to curses' colour numbers.
constexpr short curses_colour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN, COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

void append_utf8(std::string &out, char32_t ch) {
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (ch >> 18));
    out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
}

// The sequences that undo what curses did to the terminal, for the signal
// handlers (which cannot call curses).
std::string reset_sequences(bool mouse_on) {
  std::string out;
  auto cap = [&](const char *name) {
    const char *s = tigetstr(name);
    if (s != nullptr && s != reinterpret_cast<const char *>(-1)) out += s;
    return s != nullptr && s != reinterpret_cast<const char *>(-1);
  };
  cap("sgr0");
  cap("cnorm");
  cap("rmkx");
  if (mouse_on) out += mouse_off_sequence;
  if (!cap("rmcup")) out += "\r\n";
  return out;
}

class Curses final : public TerminalBackend {
 public:
  // shell_modes: the terminal modes from before newterm, which already
  // changes some of them.
  Curses(SCREEN *screen, std::FILE *out, std::FILE *in, const termios *shell_modes)
      : screen_(screen), out_(out), in_(in), have_shell_modes_(shell_modes != nullptr) {
    if (shell_modes) shell_modes_ = *shell_modes;
  }
  ~Curses() override {
    set_term(screen_);
    mouse_reporting(false);
    endwin();
    disarm_restore();
    delscreen(screen_);
  }

  void start();

  void present(const Frame &frame) override;
  Event read(int timeout_ms) override;
  void flush_input() override;
  int max_rows() const override { return getmaxy(stdscr); }
  int colours() const override { return colours_; }
  long long now_ms() override;
  void sleep_ms(int ms) override;
  void suspend() override;
  void resume() override;
  void redraw() override;
  bool wait_for_room(std::string &error) override;

 private:
  bool fits() const;
  void check_size();
  void show_size_notice(const char *what_to_do);
  void check_input_alive();
  void draw(bool everything);
  void draw_cell(int row, int col, Cell cell);
  attr_t attributes_of(std::uint8_t attr, short &pair);
  short pair_of(short fg, short bg);
  void show_cursor();
  Event key_event(int key);
  Event from_escape();
  Event event_of(const Decoded &d);
  void mouse_reporting(bool on);
  void stop_for_shell();
  [[noreturn]] void input_lost();

  SCREEN *screen_;
  std::FILE *out_;
  std::FILE *in_;
  bool utf8_ = false;            // the locale is UTF-8: cells go out as Unicode
  int colours_ = 0;              // colours the terminal has (0: none)
  bool mouse_ = false;           // the terminal reports the mouse to us
  int mouse_button_ = 0;         // the button of the last press (an X10
                                 // release does not name its button)
  bool no_colour_ = false;       // NO_COLOR is set: always the mono mapping
  Frame frame_;                  // the last frame the kit presented
  std::vector<Cell> shown_;      // what the terminal shows (valid when shown_rows_ > 0)
  int shown_rows_ = 0;           // rows of shown_; 0 forces a full draw
  bool shown_mono_ = false;      // the mono mode shown_ was drawn in
  int cursor_state_ = -1;        // the last curs_set() value
  bool too_small_ = false;       // the size message is up, keys are dropped
  std::array<short, 16 * 8> pairs_{};  // colour pair of (fg, bg), 0 = none yet
  short next_pair_ = 1;
  std::string pending_;          // bytes read after ESC, not decoded yet
  int pending_code_ = -1;        // a curses key read while collecting them
  int failed_reads_ = 0;         // reads that failed in a row
  bool have_shell_modes_;        // shell_modes_ holds the modes before curses
  termios shell_modes_{};
};

void Curses::start() {
  utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  raw();  // Ctrl-C, Ctrl-Z, Ctrl-S and Ctrl-Q arrive as keys
  noecho();
  nonl();  // Enter (CR) and Ctrl-J (LF) stay apart
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  set_escdelay(esc_delay_ms);
  if (has_colors() && start_color() == OK) colours_ = COLORS;
  // The common convention for programs that colour their output: NO_COLOR
  // set to anything non-empty asks for none.
  const char *no_colour = std::getenv("NO_COLOR");
  no_colour_ = no_colour != nullptr && *no_colour != '\0';
  const auto sequences = modified_sequences();
  for (std::size_t i = 0; i < sequences.size(); ++i) {
    define_key(sequences[i].bytes.c_str(), 0);  // drop terminfo's own binding
    define_key(sequences[i].bytes.c_str(), sequence_code_base + static_cast<int>(i));
  }
  const char *kmous = tigetstr("kmous");
  mouse_ = kmous != nullptr && kmous != reinterpret_cast<const char *>(-1) && *kmous != '\0';
  // Curses would take the reports as its own KEY_MOUSE; they are ours.
  keyok(KEY_MOUSE, FALSE);
  mouse_reporting(true);
  arm_restore(fileno(out_), fileno(in_), have_shell_modes_ ? &shell_modes_ : nullptr,
              reset_sequences(mouse_));
  erase();
}

void Curses::mouse_reporting(bool on) {
  if (!mouse_) return;
  putp(on ? mouse_on_sequence : mouse_off_sequence);
  std::fflush(out_);
}

// ---- output ----------------------------------------------------------------

// Pairs are made as colours first appear.  Pair 0 is curses' fixed white
// on black, so a terminal with 64 pairs still has one for each of the 64
// combinations of 8 colours.
short Curses::pair_of(short fg, short bg) {
  if (fg == COLOR_WHITE && bg == COLOR_BLACK) return 0;
  short &pair = pairs_[static_cast<std::size_t>(fg * 8 + bg)];
  if (pair == 0 && next_pair_ < COLOR_PAIRS) {
    // A colour a terminal with 8 colours lacks is shown as its dark form.
    init_pair(next_pair_, fg < colours_ ? fg : static_cast<short>(fg & 7), bg);
    pair = next_pair_++;
  }
  return pair;
}

// Mono (the frame's mono mode, NO_COLOR, or a terminal without colours):
// reverse for dark text on a background and for a light grey background,
// underline for blue on black (the underline colour of the monochrome
// adapter), bold for bright, blink for bit 7.
attr_t Curses::attributes_of(std::uint8_t attr, short &pair) {
  const int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
  attr_t out = (attr & 0x80) ? A_BLINK : A_NORMAL;
  pair = 0;
  if (frame_.mono || no_colour_ || colours_ < 8) {
    if (bg != 0 && (fg & 7) == 0) out |= A_REVERSE;
    else if (bg == 7) out |= A_REVERSE;
    else if (bg == 0 && (fg & 7) == 1) out |= A_UNDERLINE;
    if (fg & 8) out |= A_BOLD;
    return out;
  }
  short fg_colour = curses_colour[fg & 7];
  if (fg & 8) {
    if (colours_ >= 16) fg_colour = static_cast<short>(fg_colour + 8);
    else out |= A_BOLD;
  }
  pair = pair_of(fg_colour, curses_colour[bg]);
  return out;
}

void Curses::draw_cell(int row, int col, Cell cell) {
  short pair;
  const attr_t attrs = attributes_of(cell.attr, pair);
  if (utf8_) {
    const wchar_t text[2] = {static_cast<wchar_t>(unicode_of_cp437(cell.ch)), 0};
    cchar_t cc;
    setcchar(&cc, text, attrs, pair, nullptr);
    mvwadd_wch(stdscr, row, col, &cc);
  } else {
    const Narrow n = narrow_of_cp437(cell.ch);
    const chtype ch = n.acs ? NCURSES_ACS(n.ch) : static_cast<chtype>(static_cast<unsigned char>(n.ch));
    mvwaddch(stdscr, row, col, ch | attrs | COLOR_PAIR(pair));
  }
}

void Curses::show_cursor() {
  const bool on = frame_.cursor_visible && frame_.cursor_row >= 0 &&
                  frame_.cursor_row < frame_.rows && frame_.cursor_col >= 0 &&
                  frame_.cursor_col < frame_.cols;
  const int state = !on ? 0 : frame_.cursor_shape == 0 ? 1 : 2;
  if (state != cursor_state_) {
    // The block shape is the "very visible" sequence, which in some
    // terminal descriptions (tmux, screen) only changes the shape and
    // leaves a hidden cursor hidden: show it the normal way first.
    if (state == 2 && cursor_state_ != 1) curs_set(1);
    curs_set(state);
    cursor_state_ = state;
  }
  if (on) wmove(stdscr, frame_.cursor_row, frame_.cursor_col);
  leaveok(stdscr, on ? FALSE : TRUE);
}

void Curses::draw(bool everything) {
  if (frame_.cells.empty()) return;
  const bool full = everything || shown_rows_ != frame_.rows || shown_mono_ != frame_.mono;
  if (full) {
    erase();
    shown_ = frame_.cells;
    shown_rows_ = frame_.rows;
    shown_mono_ = frame_.mono;
  }
  const int cols = std::min(frame_.cols, screen_cols);
  for (int r = 0; r < frame_.rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const auto i = static_cast<std::size_t>(r * frame_.cols + c);
      if (!full && shown_[i] == frame_.cells[i]) continue;
      shown_[i] = frame_.cells[i];
      draw_cell(r, c, frame_.cells[i]);
    }
  show_cursor();
  wnoutrefresh(stdscr);
  doupdate();
}

void Curses::present(const Frame &frame) {
  frame_ = frame;
  check_size();
  if (!too_small_) draw(false);
}

void Curses::redraw() {
  clearok(curscr, TRUE);
  check_size();
  if (!too_small_) draw(true);
}

bool Curses::fits() const {
  int rows, cols;
  getmaxyx(stdscr, rows, cols);
  return cols >= screen_cols && rows >= std::max(min_rows, frame_.rows);
}

// Too small: one line saying so, and the keys are dropped until a resize
// makes room; then everything is drawn again.
void Curses::check_size() {
  if (fits()) {
    if (too_small_) {
      too_small_ = false;
      shown_rows_ = 0;
    }
    return;
  }
  show_size_notice("Please enlarge it.");
}

void Curses::show_size_notice(const char *what_to_do) {
  too_small_ = true;
  shown_rows_ = 0;
  int rows, cols;
  getmaxyx(stdscr, rows, cols);
  const std::string message = "Terminal too small: " + std::to_string(cols) + " x " +
                              std::to_string(rows) + ", needs 80 x " +
                              std::to_string(std::max(min_rows, frame_.rows)) + ". " +
                              what_to_do;
  erase();
  mvwaddnstr(stdscr, 0, 0, message.c_str(), cols);
  curs_set(0);
  cursor_state_ = 0;
  wnoutrefresh(stdscr);
  doupdate();
}

// ---- input -----------------------------------------------------------------

Event Curses::key_event(int key) {
  Event e;
  if (key != 0 && !too_small_) {
    e.kind = Event::Kind::key;
    e.key = key;
  }
  return e;
}

// ESC came: gather what follows at once and decode it as a sequence, an
// Alt key or a lone Esc.  Whatever follows the key stays for the next read.
Event Curses::from_escape() {
  std::string bytes = "\033";
  Decoded d{};
  for (;;) {
    d = decode_bytes(bytes, false);
    if (d.used > 0) break;
    wtimeout(stdscr, 0);
    wint_t wc;
    const int r = wget_wch(stdscr, &wc);
    if (r == OK) {
      append_utf8(bytes, static_cast<char32_t>(wc));
      continue;
    }
    if (r == KEY_CODE_YES) pending_code_ = static_cast<int>(wc);
    d = decode_bytes(bytes, true);
    break;
  }
  pending_ = bytes.substr(d.used);
  return event_of(d);
}

// A decoded key or mouse report as an event; nothing while the size
// notice is up.
Event Curses::event_of(const Decoded &d) {
  if (!d.mouse.valid) return key_event(d.key);
  Event e;
  if (too_small_) return e;
  int button = d.mouse.button;
  if (button < 0) button = mouse_button_;
  if (d.mouse.action == MS_PRESS) mouse_button_ = button;
  e.kind = Event::Kind::mouse;
  e.action = d.mouse.action;
  e.button = button;
  e.row = d.mouse.row;
  e.col = d.mouse.col;
  return e;
}

// Ctrl-Z: the terminal goes back to the shell, the process group stops as
// the terminal driver would stop it, and on SIGCONT the screen comes back.
// A parent that set SIGTSTP to be ignored does not want the program
// stopped: then Ctrl-Z does nothing.
void Curses::stop_for_shell() {
  struct sigaction old {}, dfl {};
  sigaction(SIGTSTP, nullptr, &old);
  if (old.sa_handler == SIG_IGN) return;
  suspend();
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(SIGTSTP, &dfl, nullptr);
  kill(0, SIGTSTP);
  sigaction(SIGTSTP, &old, nullptr);
  resume();
}

void Curses::input_lost() {
  endwin();
  disarm_restore();
  std::fprintf(stderr, "%s: the terminal input was closed\n", program_invocation_short_name);
  std::exit(1);
}

// A read that fails early was cut short by a signal, or the terminal is
// gone: hung up, or failing every time.
void Curses::check_input_alive() {
  pollfd p{.fd = fileno(in_), .events = POLLIN, .revents = 0};
  if ((poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) ||
      ++failed_reads_ > 100)
    input_lost();
}

// Start-up on a terminal too small for the screen: the notice stays up and
// the program waits for a resize.  Esc or Ctrl-C gives up, so that a
// terminal that cannot grow does not hold the user; other keys are dropped.
bool Curses::wait_for_room(std::string &error) {
  for (;;) {
    if (fits()) {
      too_small_ = false;
      shown_rows_ = 0;
      return true;
    }
    show_size_notice("Enlarge it or press Esc.");
    wtimeout(stdscr, -1);
    wint_t wc;
    errno = 0;
    const int r = wget_wch(stdscr, &wc);
    if (r == ERR) {
      if (errno != EINTR) check_input_alive();
      continue;
    }
    failed_reads_ = 0;
    if (r == OK && (wc == 0x1B || wc == 0x03)) {
      int rows, cols;
      getmaxyx(stdscr, rows, cols);
      error = "the terminal is " + std::to_string(cols) + " x " + std::to_string(rows) +
              "; it must be at least 80 x " + std::to_string(min_rows);
      return false;
    }
  }
}

Event Curses::read(int timeout_ms) {
  const long long deadline = timeout_ms < 0 ? -1 : now_ms() + timeout_ms;
  for (;;) {
    if (!pending_.empty()) {
      const Decoded d = decode_bytes(pending_, true);
      pending_.erase(0, d.used);
      if (Event e = event_of(d); e.kind != Event::Kind::none) return e;
      continue;
    }
    int r;
    wint_t wc;
    if (pending_code_ >= 0) {
      r = KEY_CODE_YES;
      wc = static_cast<wint_t>(pending_code_);
      pending_code_ = -1;
    } else {
      const long long left = deadline < 0 ? -1 : deadline - now_ms();
      if (deadline >= 0 && left < 0) return {};
      wtimeout(stdscr, static_cast<int>(left));
      errno = 0;
      r = wget_wch(stdscr, &wc);
    }
    if (r == ERR) {
      if (deadline >= 0 && now_ms() >= deadline) return {};
      if (errno != EINTR) check_input_alive();
      continue;
    }
    failed_reads_ = 0;
    if (r == KEY_CODE_YES) {
      if (wc == KEY_RESIZE) {
        redraw();
        if (!too_small_) return {.kind = Event::Kind::resize};
        continue;
      }
      if (Event e = key_event(key_of_curses(static_cast<int>(wc))); e.kind != Event::Kind::none)
        return e;
      continue;
    }
    if (wc == ctrl_z) {
      stop_for_shell();
      continue;
    }
    if (wc == 0x1B) {
      if (Event e = from_escape(); e.kind != Event::Kind::none) return e;
      continue;
    }
    if (Event e = key_event(key_of_char(static_cast<char32_t>(wc))); e.kind != Event::Kind::none)
      return e;
  }
}

void Curses::flush_input() {
  flushinp();
  pending_.clear();
  pending_code_ = -1;
}

long long Curses::now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void Curses::sleep_ms(int ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void Curses::suspend() {
  mouse_reporting(false);
  endwin();
  std::fflush(out_);
}

void Curses::resume() {
  reset_prog_mode();
  mouse_reporting(true);
  cursor_state_ = -1;
  redraw();
}

}  // namespace

std::unique_ptr<TerminalBackend> open_terminal(std::FILE *out, std::FILE *in,
                                               const char *term_type, std::string &error) {
  std::setlocale(LC_ALL, "");
  const char *type = term_type ? term_type : std::getenv("TERM");
  if (type == nullptr || *type == '\0') {
    error = "TERM is not set: the terminal type is unknown";
    return nullptr;
  }
  int status = 0;
  if (setupterm(type, fileno(out), &status) != OK) {
    error = std::string("unknown terminal type '") + type + "' (no terminfo entry)";
    return nullptr;
  }
  // A terminal that cannot place the cursor (dumb, a printing terminal)
  // would show the screen as one long garbled line.
  const char *cup = tigetstr("cup");
  const bool addressable = cup != nullptr && cup != reinterpret_cast<const char *>(-1);
  del_curterm(cur_term);
  if (!addressable) {
    error = std::string("terminal type '") + type + "' cannot place the cursor; a full-screen terminal is needed";
    return nullptr;
  }
  termios shell_modes{};
  const bool have_modes = tcgetattr(fileno(in), &shell_modes) == 0;
  SCREEN *screen = newterm(type, out, in);
  if (screen == nullptr) {
    error = std::string("cannot open the terminal of type '") + type + "'";
    return nullptr;
  }
  set_term(screen);
  auto backend = std::make_unique<Curses>(screen, out, in, have_modes ? &shell_modes : nullptr);
  backend->start();
  return backend;
}

std::string check_standard_streams() {
  if (!isatty(STDIN_FILENO)) return "the standard input is not a terminal";
  if (!isatty(STDOUT_FILENO)) return "the standard output is not a terminal";
  return {};
}

}  // namespace kit::term

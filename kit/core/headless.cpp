// headless.cpp - the kit over a backend without a terminal, for tests.
//
// Keys and clicks come from a queue that the test fills; every composed
// cell and the cursor can be read back.  Time is virtual.  The backend
// object is owned by the kit state like the terminal backend; the functions
// here reach it through that state.
#include "headless.h"

#include <cstdio>
#include <cstdlib>
#include <deque>

#include "keymap.h"
#include "kit_state.h"

namespace kit::headless {
namespace {

constexpr int key_esc = 0x011B;
// Esc answers in a row, with nothing queued, before a test is taken to hang.
constexpr int max_idle_answers = 1000;

class HeadlessBackend final : public Backend {
 public:
  explicit HeadlessBackend(const Options &o) : max_rows_(o.max_rows), colours_(o.colours) {}

  void present(const Frame &) override { ++presents_; }

  Event read(int timeout_ms) override {
    if (events_.empty() && idle_ && !in_idle_) {
      in_idle_ = true;
      std::function<void()> hook = idle_;  // the hook may replace itself
      hook();
      in_idle_ = false;
    }
    if (!events_.empty()) {
      idle_answers_ = 0;
      Event e = events_.front();
      events_.pop_front();
      return e;
    }
    if (timeout_ms >= 0) {
      clock_ms_ += timeout_ms;
      return Event{};
    }
    if (++idle_answers_ >= max_idle_answers) {
      std::fprintf(stderr,
                   "headless kit: the program kept waiting for keys that the test never "
                   "queued (%d Esc answers in a row)\n",
                   idle_answers_);
      std::abort();
    }
    return Event{.kind = Event::Kind::key, .key = key_esc};
  }

  void flush_input() override { events_.clear(); }
  int max_rows() const override { return max_rows_; }
  int colours() const override { return colours_; }
  long long now_ms() override { return clock_ms_; }
  void sleep_ms(int ms) override { clock_ms_ += ms > 0 ? ms : 0; }
  void suspend() override {}
  void resume() override {}

  std::deque<Event> events_;
  std::function<void()> idle_;
  bool in_idle_ = false;
  int idle_answers_ = 0;
  int presents_ = 0;
  long long clock_ms_ = 0;
  int max_rows_;
  int colours_;
};

HeadlessBackend &backend() {
  auto *b = dynamic_cast<HeadlessBackend *>(kit::state().backend.get());
  if (!b) {
    std::fprintf(stderr, "headless kit: used before kit::headless::start()\n");
    std::abort();
  }
  return *b;
}

}  // namespace

void start(const Options &options) {
  if (kit::start(std::make_unique<HeadlessBackend>(options), options.rows) < 0) {
    std::fprintf(stderr, "headless kit: cannot start with %d rows on a display of %d rows\n",
                 options.rows, options.max_rows);
    std::abort();
  }
}

void stop() { kit::stop(); }

void push_key(int key) {
  backend().events_.push_back(Event{.kind = Event::Kind::key, .key = key});
}

void push_keys(std::initializer_list<int> keys) {
  for (int k : keys) push_key(k);
}

void push_text(std::string_view text) {
  for (char c : text) push_key(bios_code_of_char(static_cast<unsigned char>(c)));
}

void push_click(int row, int col, int button) {
  backend().events_.push_back(
      Event{.kind = Event::Kind::mouse, .row = row, .col = col, .button = button});
}

void push_mouse(int action, int row, int col, int button) {
  backend().events_.push_back(Event{
      .kind = Event::Kind::mouse, .row = row, .col = col, .button = button, .action = action});
}

void on_idle(std::function<void()> hook) { backend().idle_ = std::move(hook); }

Frame frame() {
  backend();
  return kit::compose();
}

Cell cell(int row, int col) {
  Frame f = frame();
  if (row < 0 || row >= f.rows || col < 0 || col >= f.cols) return Cell{};
  return f.at(row, col);
}

std::string row_text(int row) {
  Frame f = frame();
  std::string s;
  if (row < 0 || row >= f.rows) return s;
  for (int c = 0; c < f.cols; ++c) s.push_back(static_cast<char>(f.at(row, c).ch));
  return s;
}

std::string dump() {
  Frame f = frame();
  std::string s;
  for (int r = 0; r < f.rows; ++r) {
    for (int c = 0; c < f.cols; ++c) s.push_back(static_cast<char>(f.at(r, c).ch));
    s.push_back('\n');
  }
  return s;
}

long long clock_ms() { return backend().clock_ms_; }
int presents() { return backend().presents_; }
int keys_queued() { return static_cast<int>(backend().events_.size()); }

}  // namespace kit::headless

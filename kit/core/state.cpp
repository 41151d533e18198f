// state.cpp - the kit's program-wide state, start and end, errors, waits,
// and the composition of the visible screen from base layer and windows.
//
// The screen is shown only when the kit is about to wait (keys, KitWait, the
// frames of an exploding window): present() composes the frame and hands it
// to the backend when it differs from the one shown last.
#include <cstdlib>

#include "kit_state.h"

namespace kit {

KitState &state() {
  static KitState kit_state;
  return kit_state;
}

bool running() { return state().backend != nullptr; }

int fail(int code) {
  state().error = code;
  return -1;
}

int need_running() { return running() ? 0 : fail(ERR_INI); }

namespace {

bool valid_lines(int rows) { return rows == 25 || rows == 43 || rows == 50; }

void at_exit_stop() { stop(); }

}  // namespace

int start(std::unique_ptr<Backend> backend, int rows) {
  stop();
  KitState &st = state();
  if (!backend) return fail(ERR_ARG);
  if (!valid_lines(rows)) return fail(ERR_ARG);
  if (backend->max_rows() < rows) return fail(ERR_TRM);
  static bool exit_hook = false;  // registered once for the whole program
  if (!exit_hook) {
    std::atexit(at_exit_stop);
    exit_hook = true;
  }
  st.backend = std::move(backend);
  st.rows = rows;
  st.cols = 80;
  st.base.assign(static_cast<std::size_t>(st.rows * st.cols), Cell{});
  st.error = ERR_NUL;
  return 0;
}

void stop() {
  KitState &st = state();
  if (!st.backend) return;
  // What the program drew last (a cleared screen, say) stays on terminals
  // that have no alternate screen to leave, so it must reach them.
  present();
  // The backend goes last so that it restores the terminal after the kit's
  // own state is gone; a fresh state is ready for the next start.
  std::unique_ptr<Backend> backend = std::move(st.backend);
  int error = st.error;
  st = KitState{};
  st.error = error;
  backend.reset();
}

Window *find_window(int handle) {
  for (Window &w : state().windows)
    if (w.handle == handle) return &w;
  return nullptr;
}

Window *active_window() {
  auto &ws = state().windows;
  for (auto it = ws.rbegin(); it != ws.rend(); ++it)
    if (!it->hidden) return &*it;
  return nullptr;
}

namespace {

// Shadow: the window's rectangle shifted one row down and two columns
// right, less the window itself.  Its cells keep what is composed below and
// take the shadow attribute.
void draw_shadow(Frame &f, const Window &w) {
  auto shade = [&](int r, int c) {
    if (r < 0 || r >= f.rows || c < 0 || c >= f.cols) return;
    f.cells[static_cast<std::size_t>(r * f.cols + c)].attr = static_cast<std::uint8_t>(w.shadow_attr);
  };
  for (int r = w.top + 1; r <= w.bottom; ++r) {
    shade(r, w.right + 1);
    shade(r, w.right + 2);
  }
  for (int c = w.left + 2; c <= w.right + 2; ++c) shade(w.bottom + 1, c);
}

void draw_window(Frame &f, const Window &w) {
  if (w.shadow_attr >= 0) draw_shadow(f, w);
  for (int r = 0; r < w.height(); ++r) {
    int sr = w.top + r;
    if (sr < 0 || sr >= f.rows) continue;
    for (int c = 0; c < w.width(); ++c) {
      int sc = w.left + c;
      if (sc < 0 || sc >= f.cols) continue;
      f.cells[static_cast<std::size_t>(sr * f.cols + sc)] = w.at(r, c);
    }
  }
}

}  // namespace

Frame compose(const Window *extra) {
  const KitState &st = state();
  Frame f;
  f.rows = st.rows;
  f.cols = st.cols;
  f.cells = st.base;
  for (const Window &w : st.windows)
    if (!w.hidden) draw_window(f, w);
  if (extra) draw_window(f, *extra);
  f.cursor_row = st.cursor.row;
  f.cursor_col = st.cursor.col;
  f.cursor_visible = st.cursor.visible;
  f.cursor_shape = st.cursor.shape;
  f.mono = (st.video_flags & VID_MONO) == VID_MONO;
  return f;
}

namespace {

bool same_frame(const Frame &a, const Frame &b) {
  return a.rows == b.rows && a.cols == b.cols && a.cursor_row == b.cursor_row &&
         a.cursor_col == b.cursor_col && a.cursor_visible == b.cursor_visible &&
         a.cursor_shape == b.cursor_shape && a.mono == b.mono && a.cells == b.cells;
}

}  // namespace

void present(bool force) {
  KitState &st = state();
  if (!st.backend) return;
  Frame f = compose();
  if (!force && st.shown && same_frame(*st.shown, f)) return;
  st.backend->present(f);
  st.shown = std::move(f);
}

}  // namespace kit

using namespace kit;

extern "C" {

int KitError(void) { return state().error; }

void KitEnd(void) { stop(); }

void KitSuspend(void) {
  if (running()) state().backend->suspend();
}

void KitResume(void) {
  if (!running()) return;
  state().backend->resume();
  present(true);
}

void KitWait(int ticks) {
  if (!running()) return;
  present();
  if (ticks > 0) state().backend->sleep_ms(ticks * 10000 / 182);
}

}  // extern "C"

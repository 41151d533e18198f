// video.cpp - the display: its size, adapter code, line count, monochrome
// mapping, filling the base screen and whole-screen save and restore.
#include <algorithm>
#include <new>

#include "kit_state.h"

namespace kit {
namespace {

// A saved screen as VidSave hands it out: its size, then its cells.
struct SavedScreen {
  static constexpr unsigned magic_value = 0x4B565344;  // marks a live save
  unsigned magic = magic_value;
  int rows = 0, cols = 0;
  std::vector<Cell> cells;
};

}  // namespace
}  // namespace kit

using namespace kit;

extern "C" {

int VidRows(void) { return running() ? state().rows : fail(ERR_INI); }

int VidCols(void) { return running() ? state().cols : fail(ERR_INI); }

int VidAdapter(void) {
  if (need_running() < 0) return -1;
  const Backend &b = *state().backend;
  if (b.colours() == 0) return b.max_rows() >= 43 ? 6 : 1;
  if (b.max_rows() >= 50) return 11;
  return b.max_rows() >= 43 ? 9 : 7;
}

int VidLines(int lines) {
  if (need_running() < 0) return -1;
  if (lines != 25 && lines != 43 && lines != 50) return fail(ERR_ARG);
  KitState &st = state();
  if (st.backend->max_rows() < lines) return fail(ERR_TRM);
  // The base keeps the rows that still fit; new rows are blank.
  std::vector<Cell> base(static_cast<std::size_t>(lines * st.cols), Cell{});
  int keep = std::min(lines, st.rows);
  std::copy_n(st.base.begin(), keep * st.cols, base.begin());
  st.base = std::move(base);
  st.rows = lines;
  if (st.cursor.row >= lines) st.cursor.row = lines - 1;
  return 0;
}

int VidFlags(void) { return running() ? state().video_flags : fail(ERR_INI); }

int VidSetFlags(int flags) {
  if (need_running() < 0) return -1;
  if (flags < 0 || flags > 0xFF) return fail(ERR_ARG);
  state().video_flags = flags;
  return 0;
}

int VidFill(int ch, int attr) {
  if (need_running() < 0) return -1;
  if (ch < 0 || ch > 0xFF || attr < 0 || attr > 0xFF) return fail(ERR_ARG);
  std::fill(state().base.begin(), state().base.end(),
            Cell{.ch = static_cast<std::uint8_t>(ch), .attr = static_cast<std::uint8_t>(attr)});
  return 0;
}

void *VidSave(void) {
  if (need_running() < 0) return nullptr;
  Frame f = compose();
  auto *saved = new (std::nothrow) SavedScreen;
  if (!saved) {
    fail(ERR_MEM);
    return nullptr;
  }
  saved->rows = f.rows;
  saved->cols = f.cols;
  saved->cells = std::move(f.cells);
  return saved;
}

int VidRestore(const void *saved) {
  if (need_running() < 0) return -1;
  const auto *s = static_cast<const SavedScreen *>(saved);
  if (!s || s->magic != SavedScreen::magic_value) return fail(ERR_ARG);
  KitState &st = state();
  // A save from another line count gives the rows both screens have.
  int rows = std::min(s->rows, st.rows), cols = std::min(s->cols, st.cols);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c)
      st.base[static_cast<std::size_t>(r * st.cols + c)] = s->cells[static_cast<std::size_t>(r * s->cols + c)];
  return 0;
}

void VidFree(void *saved) {
  auto *s = static_cast<SavedScreen *>(saved);
  if (!s || s->magic != SavedScreen::magic_value) return;
  s->magic = 0;
  delete s;
}

}  // extern "C"

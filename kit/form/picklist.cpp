// picklist.cpp - PickList: a scrolling list of texts in a pop-up window
// with a bar, and LinRead: one line of text typed at the cursor.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "core/kit_state.h"
#include "form/keycodes.h"

namespace kit::form {
namespace {

// The list's window and where its bar stands.
struct ListView {
  const char *const *texts = nullptr;
  int count = 0;
  int rows = 1;        // interior rows
  int cols = 1;        // interior columns
  int first = 0;       // index shown on the first row
  int cur = 0;         // index under the bar
  int bar_attr = 0x70;
  int text_attr = 0x07;

  void keep_visible() {
    cur = std::clamp(cur, 0, count - 1);
    if (cur < first) first = cur;
    if (cur >= first + rows) first = cur - rows + 1;
    first = std::clamp(first, 0, std::max(0, count - rows));
  }
  void draw() const {
    for (int r = 0; r < rows; ++r) {
      int i = first + r;
      std::string line = i < count ? " " + std::string(texts[i]) : std::string();
      line.resize(static_cast<std::size_t>(cols), ' ');
      Wprts(r, 0, i == cur ? bar_attr : text_attr, line.c_str());
    }
  }
  // The next entry after the bar whose first non-blank character is ch.
  void jump(unsigned char ch) {
    for (int n = 1; n <= count; ++n) {
      int i = (cur + n) % count;
      const char *t = texts[i];
      while (*t == ' ') ++t;
      if (std::tolower(static_cast<unsigned char>(*t)) == std::tolower(ch)) {
        cur = i;
        return;
      }
    }
  }
};

}  // namespace
}  // namespace kit::form

using namespace kit;

extern "C" {

int PickList(int top, int left, int bottom, int right, int box, int border_attr, int text_attr,
             int bar_attr, const char *const *texts, int start, KVFN open_fn) {
  if (need_running() < 0) return -1;
  if (!texts || !texts[0] || bar_attr < 0 || bar_attr > 0xFF) return fail(ERR_ARG);
  const KitState &st = state();
  int count = 0;
  std::size_t longest = 0;
  for (; texts[count]; ++count) longest = std::max(longest, std::strlen(texts[count]));
  const int frame = (box & ~BOX_EXP) == BOX_SPA ? 0 : 1;
  if (right == -1) {
    // One blank each side of the longest text; the list moves left
    // rather than leave the screen.
    int width = std::min(static_cast<int>(longest) + 2 + 2 * frame, st.cols);
    left = std::clamp(left, 0, st.cols - width);
    right = left + width - 1;
  }
  bottom = std::min(bottom, st.rows - 1);
  if (Wopen(top, left, bottom, right, box, border_attr, text_attr) < 0) return -1;
  const int handle = Wactive();
  if (open_fn) open_fn();

  form::ListView list{.texts = texts, .count = count,
                      .rows = bottom - top + 1 - 2 * frame, .cols = right - left + 1 - 2 * frame,
                      .cur = start, .bar_attr = bar_attr, .text_attr = text_attr};
  list.keep_visible();
  CurPush();
  CurHide();
  int result = -1;
  for (bool done = false; !done;) {
    if (Wactive() != handle) Wactivate(handle);
    list.draw();
    int raw = KeyGet();
    if (raw < 0) break;
    if (KeySource() == KEY_SRC_MOUSE) {
      // A click on an entry puts the bar there before its key acts.
      int r = state().mouse.last_row - top - frame;
      int c = state().mouse.last_col - left - frame;
      if (r >= 0 && r < list.rows && c >= 0 && c < list.cols && list.first + r < count) list.cur = list.first + r;
    }
    switch (int key = form::keys::normal(raw)) {
      case form::keys::up: --list.cur; break;
      case form::keys::down: ++list.cur; break;
      case form::keys::pgup: list.cur -= list.rows; break;
      case form::keys::pgdn: list.cur += list.rows; break;
      case form::keys::home: list.cur = 0; break;
      case form::keys::end: list.cur = count - 1; break;
      case form::keys::enter: result = list.cur; done = true; break;
      case form::keys::esc: done = true; break;
      default:
        if (unsigned char ch = form::keys::typed_char(key)) list.jump(ch);
        break;
    }
    list.keep_visible();
  }
  if (Wactive() != handle) Wactivate(handle);
  Wclose();
  CurPop();
  return result;
}

int LinRead(char *buffer, int length) {
  if (need_running() < 0) return -1;
  if (!buffer || length < 0) return fail(ERR_ARG);
  const Window *w = active_window();
  if (!w) return fail(ERR_WIN);
  const int handle = w->handle, attr = w->text_attr;
  int row = 0, col = 0;
  Wwhere(&row, &col);
  std::string text;
  for (;;) {
    if (Wactive() != handle && Wactivate(handle) < 0) return -1;
    Wgoto(row, col + static_cast<int>(text.size()));
    int raw = KeyGet();
    if (raw < 0) return -1;
    int key = form::keys::normal(raw);
    if (key == form::keys::esc) return -1;
    if (key == form::keys::enter) {
      std::memcpy(buffer, text.data(), text.size());
      buffer[text.size()] = '\0';
      return static_cast<int>(text.size());
    }
    if (key == form::keys::backspace) {
      if (text.empty()) continue;
      text.pop_back();
      Wprtc(row, col + static_cast<int>(text.size()), attr, ' ');
      continue;
    }
    int ch = raw & 0xFF;
    if (ch < 32 || ch > 126 || static_cast<int>(text.size()) >= length) continue;
    Wprtc(row, col + static_cast<int>(text.size()), attr, ch);
    text.push_back(static_cast<char>(ch));
  }
}

}  // extern "C"

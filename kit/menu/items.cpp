// items.cpp - drawing a menu's items and moving the bar between them.
#include "menu/items.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <tuple>

#include "core/kit_state.h"

namespace kit::menu {
namespace {

bool has(const Menu &m, int bits) { return (m.type & bits) != 0; }

// Where the quick character shows in the text: its first occurrence in the
// same case, else in the other case (so 'B' in "sub1 opt B" is the B).
int quick_position(const Item &it) {
  if (it.quick == 0) return -1;
  auto pos = it.text.find(static_cast<char>(it.quick));
  if (pos != std::string::npos) return static_cast<int>(pos);
  int lower = std::tolower(it.quick);
  for (std::size_t i = 0; i < it.text.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(it.text[i])) == lower) return static_cast<int>(i);
  return -1;
}

}  // namespace

bool any_enabled(const Menu &m) {
  return std::any_of(m.items.begin(), m.items.end(), [](const Item &it) { return it.enabled; });
}

// An item's field: `width` columns from its column, or the text with `gap`
// blanks on each side when the width is 0; the text starts `gap` columns in.
int field_length(const Menu &m, const Item &it) {
  return m.width > 0 ? m.width : 2 * m.gap + static_cast<int>(it.text.size());
}

bool quick_matches(const Item &it, int key) {
  int ch = key & 0xFF;
  if (it.quick == 0 || ch < 0x20 || ch == 0xE0) return false;
  return std::tolower(ch) == std::tolower(it.quick);
}

// The help category follows the highlighted item (the kit state's current
// category, which HlpCat sets too).
int set_help_category(int category) {
  int old = state().help.category;
  state().help.category = category;
  return old;
}

void activate(const Menu &m) {
  if (m.handle > 0 && Wactive() != m.handle) Wactivate(m.handle);
}

void draw_item(const Menu &m, int i) {
  const Item &it = m.items[static_cast<std::size_t>(i)];
  bool bar = i == m.current && it.enabled;
  int attr = !it.enabled ? m.dim_attr : bar ? m.bar_attr : m.normal_attr;
  int length = field_length(m, it);
  std::string field(static_cast<std::size_t>(length), ' ');
  for (std::size_t k = 0; k < it.text.size() && m.gap + static_cast<int>(k) < length; ++k)
    field[static_cast<std::size_t>(m.gap) + k] = it.text[k];
  Wprts(it.row, it.col, attr, field.c_str());
  if (!it.enabled || bar || has(m, MNU_NQS)) return;
  int q = quick_position(it);
  if (q >= 0 && m.gap + q < length)
    Wprtc(it.row, it.col + m.gap + q, m.quick_attr, static_cast<unsigned char>(it.text[static_cast<std::size_t>(q)]));
}

void draw_items(Menu &m) {
  for (int i = 0; i < static_cast<int>(m.items.size()); ++i) draw_item(m, i);
  m.dirty = false;
}

void close_description(Menu &m) {
  if (m.desc_handle > 0 && Wactivate(m.desc_handle) == 0) Wclose();
  m.desc_handle = -1;
}

// The description is shown at a screen position, over whatever is there:
// in a borderless one-row window as long as the text (cut at the screen's
// right edge), just below the menu's window, which stays active.  Closing
// it puts back what it covered.  A place off the screen shows nothing.
void show_description(Menu &m) {
  if (!m.has_desc) return;
  close_description(m);
  const std::string *d = m.current < 0 ? nullptr : &m.items[static_cast<std::size_t>(m.current)].description;
  if (d && !d->empty() && m.desc_row < VidRows() && m.desc_col < VidCols()) {
    const int right = std::min(m.desc_col + static_cast<int>(d->size()), VidCols()) - 1;
    const int handle = Wopen(m.desc_row, m.desc_col, m.desc_row, right, BOX_SPA, m.desc_attr, m.desc_attr);
    if (handle > 0) {
      m.desc_handle = handle;
      Wprts(0, 0, m.desc_attr, d->c_str());
    }
  }
  activate(m);
}

// The bar reaches the current item: bar, description, help category and
// the item's before function.
void enter(Menu &m) {
  if (m.current < 0 || m.entered) return;
  Item &it = m.items[static_cast<std::size_t>(m.current)];
  draw_item(m, m.current);
  show_description(m);
  set_help_category(it.help);
  m.entered = true;
  if (it.before) {
    it.before();
    activate(m);
  }
}

// The bar leaves the current item: its after function.
void leave(Menu &m) {
  if (m.current < 0 || !m.entered) return;
  m.entered = false;
  Item &it = m.items[static_cast<std::size_t>(m.current)];
  if (it.after) {
    it.after();
    activate(m);
  }
}

void move_to(Menu &m, int i) {
  if (i < 0 || i == m.current) return;
  int old = m.current;
  leave(m);
  m.current = i;
  if (old >= 0) draw_item(m, old);
  enter(m);
}

// The next enabled item from `from` in item order, wrapping; `from` itself
// only when it is the only one; -1 when none is enabled.
int step(const Menu &m, int from, int dir) {
  int n = static_cast<int>(m.items.size());
  if (n == 0) return -1;
  for (int k = 1; k <= n; ++k) {
    int j = ((from + dir * k) % n + n) % n;
    if (m.items[static_cast<std::size_t>(j)].enabled) return j;
  }
  return -1;
}

// The enabled item at `start` or the first one after it.
int settle(const Menu &m, int start) {
  if (start >= 0 && start < static_cast<int>(m.items.size()) &&
      m.items[static_cast<std::size_t>(start)].enabled)
    return start;
  return step(m, start < 0 ? -1 : start, +1);
}

// Omni menus: the nearest enabled item in the direction (dr, dc), nearest
// row first, then nearest column; none: -1.
int nearest(const Menu &m, int dr, int dc) {
  if (m.current < 0) return -1;
  const Item &cur = m.items[static_cast<std::size_t>(m.current)];
  int best = -1;
  std::tuple<int, int> best_score;
  for (int j = 0; j < static_cast<int>(m.items.size()); ++j) {
    const Item &it = m.items[static_cast<std::size_t>(j)];
    if (j == m.current || !it.enabled) continue;
    int drow = it.row - cur.row, dcol = it.col - cur.col;
    if ((dr != 0 && drow * dr <= 0) || (dc != 0 && dcol * dc <= 0)) continue;
    std::tuple<int, int> score{std::abs(drow), std::abs(dcol)};
    if (best < 0 || score < best_score) {
      best = j;
      best_score = score;
    }
  }
  return best;
}

int index_of_tag(const Menu &m, int tag) {
  for (int i = 0; i < static_cast<int>(m.items.size()); ++i)
    if (m.items[static_cast<std::size_t>(i)].tag == tag) return i;
  return -1;
}

}  // namespace kit::menu

// window.cpp - the window services: open, pop up, close, stacking, hiding,
// shadows, border texts, printing, clearing, scrolling, moving, resizing.
//
// A window holds its own cells, frame included; what lies below it is never
// touched, so closing, hiding or moving it shows exactly that again (the
// composition is in state.cpp).  The active window is always the topmost
// visible one.
#include <algorithm>
#include <string_view>

#include "kit_state.h"

namespace kit {
namespace {

// Line characters of a frame in code page 437, indexed by box type
// (BOX_SNG, BOX_DBL, BOX_VER, BOX_HOR, BOX_HVY).
struct BoxChars {
  std::uint8_t top_left, top_right, bottom_left, bottom_right, horizontal, vertical;
};

// BOX_SPA has no entry here, so a window without a frame must never reach this table; draw_frame
// returns before indexing for it. The index is the bare box type, with the BOX_EXP bit already
// taken off.
constexpr BoxChars box_chars[] = {
    {.top_left = 0xDA, .top_right = 0xBF, .bottom_left = 0xC0,
     .bottom_right = 0xD9, .horizontal = 0xC4, .vertical = 0xB3},
    {.top_left = 0xC9, .top_right = 0xBB, .bottom_left = 0xC8,
     .bottom_right = 0xBC, .horizontal = 0xCD, .vertical = 0xBA},
    {.top_left = 0xD6, .top_right = 0xB7, .bottom_left = 0xD3,
     .bottom_right = 0xBD, .horizontal = 0xC4, .vertical = 0xBA},
    {.top_left = 0xD5, .top_right = 0xB8, .bottom_left = 0xD4,
     .bottom_right = 0xBE, .horizontal = 0xCD, .vertical = 0xB3},
    {.top_left = 0xDB, .top_right = 0xDB, .bottom_left = 0xDB,
     .bottom_right = 0xDB, .horizontal = 0xDB, .vertical = 0xDB},
};

// A null text becomes an empty one, so Wprts and WprtCen given null print nothing and still answer
// 0.
std::string_view text_of(const char *text) { return text ? std::string_view(text) : std::string_view(); }

Cell cell_of(int ch, int attr) {
  return Cell{.ch = static_cast<std::uint8_t>(ch), .attr = static_cast<std::uint8_t>(attr)};
}

bool valid_attr(int attr) { return attr >= 0 && attr <= 0xFF; }

// Column of the title on the top border for its position.  A title longer
// than the border starts at column 1 and is cut at the right corner.
int title_offset(const Window &w, int pos, int length) {
  switch (pos) {
    // In a window 20 wide, a text of 5 starts at 10 - 2 = 8 when centred and at 20 - 1 - 5 = 14 on
    // the right, where it ends at column 18, just before the corner.
    case TTL_CNT: return std::max(1, w.width() / 2 - length / 2);
    case TTL_RGT: return std::max(1, w.width() - 1 - length);
    default: return 1;
  }
}

// Border texts keep the frame's corners: what would cover one is cut.
void put_border_text(Window &w, const BorderText &t) {
  int row = t.border == BRD_TOP ? 0 : w.height() - 1;
  for (std::size_t i = 0; i < t.text.size(); ++i) {
    int c = t.offset + static_cast<int>(i);
    // Wlabel accepts offset 0, so the first character can fall on the left corner; it is skipped
    // and the rest still appears from column 1.
    if (c < 1) continue;
    if (c >= w.width() - 1) break;
    w.at(row, c) = cell_of(static_cast<unsigned char>(t.text[i]), t.attr);
  }
}

// Draws the frame line and the border texts over the window's edge cells.
void draw_frame(Window &w) {
  if (!w.framed()) return;
  const BoxChars &b = box_chars[w.box];
  int h = w.height(), wd = w.width();
  // The whole line is drawn before any text, which wipes titles and labels that were removed or
  // replaced. The texts follow, title first, so a label covers the title where they overlap.
  for (int c = 1; c < wd - 1; ++c) {
    w.at(0, c) = cell_of(b.horizontal, w.border_attr);
    w.at(h - 1, c) = cell_of(b.horizontal, w.border_attr);
  }
  for (int r = 1; r < h - 1; ++r) {
    w.at(r, 0) = cell_of(b.vertical, w.border_attr);
    w.at(r, wd - 1) = cell_of(b.vertical, w.border_attr);
  }
  w.at(0, 0) = cell_of(b.top_left, w.border_attr);
  w.at(0, wd - 1) = cell_of(b.top_right, w.border_attr);
  w.at(h - 1, 0) = cell_of(b.bottom_left, w.border_attr);
  w.at(h - 1, wd - 1) = cell_of(b.bottom_right, w.border_attr);
  if (w.title) {
    // The offset is worked out on every draw because it depends on the width, which Wresize can
    // change.
    w.title->offset = title_offset(w, w.title_pos, static_cast<int>(w.title->text.size()));
    put_border_text(w, *w.title);
  }
  for (const BorderText &t : w.labels) put_border_text(w, t);
}

// Sets the window's size, keeping the interior cells that still fit.
void reshape(Window &w, int bottom, int right) {
  // at() finds a cell through the current width, so the old cells can only be read with the old
  // corners. The copy keeps both together while w takes its new size.
  Window old = w;
  w.bottom = bottom;
  w.right = right;
  w.cells.assign(static_cast<std::size_t>(w.height() * w.width()), cell_of(' ', w.text_attr));
  // A window being opened has no cells yet: nothing to keep.
  bool had_cells = !old.cells.empty();
  // A framed window going from 10 by 20 to 6 by 30 has its interior go from 8 by 18 to 4 by 28, so
  // 4 rows of 18 cells are kept, counted from the top left.
  int rows = had_cells ? std::min(old.in_height(), w.in_height()) : 0;
  int cols = had_cells ? std::min(old.in_width(), w.in_width()) : 0;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c)
      w.at(w.in_top() + r, w.in_left() + c) = old.at(old.in_top() + r, old.in_left() + c);
  // The new cells start blank, edges included, so the frame has to be drawn again after each
  // change of size.
  draw_frame(w);
}

bool on_screen(int top, int left, int bottom, int right) {
  const KitState &st = state();
  return top >= 0 && left >= 0 && top <= bottom && left <= right && bottom < st.rows &&
         right < st.cols;
}

// A framed window needs two rows and two columns for its frame.
bool big_enough(int box, int top, int left, int bottom, int right) {
  // The corners are inclusive, so a difference of 1 means two rows or columns. Such a framed
  // window has an empty interior, and interior_cell then refuses every position.
  return box == BOX_SPA || (bottom - top >= 1 && right - left >= 1);
}

// The window growing from its centre: a few frames, each shown with a short
// pause, before the window itself is placed.
void explode(const Window &w) {
  constexpr int steps = 4;
  constexpr int pause_ms = 12;
  int mid_r = (w.top + w.bottom) / 2, mid_c = (w.left + w.right) / 2;
  // Steps 1 to 3 are drawn here; the full size appears once the window is on the stack. A window
  // 11 high and 41 wide gets half sizes 1, 2, 3 and 5, 10, 15, so it grows through 3 by 11, 5 by
  // 21 and 7 by 31.
  for (int i = 1; i < steps; ++i) {
    int half_h = (w.height() - 1) * i / (2 * steps);
    int half_w = (w.width() - 1) * i / (2 * steps);
    Window g;
    g.box = w.box;
    g.border_attr = w.border_attr;
    g.text_attr = w.text_attr;
    g.top = mid_r - half_h;
    g.left = mid_c - half_w;
    // Half sizes round down to 0 for small windows: with height 3, the first step gives 2 * 1 / 8
    // = 0. A framed step is then widened to two rows or columns, because draw_frame writes to both
    // edges.
    g.bottom = std::max(mid_r + half_h, g.top + (w.framed() ? 1 : 0));
    g.right = std::max(mid_c + half_w, g.left + (w.framed() ? 1 : 0));
    g.cells.assign(static_cast<std::size_t>(g.height() * g.width()), cell_of(' ', w.text_attr));
    draw_frame(g);
    KitState &st = state();
    // The growing window is not on the stack, so present() would leave it out; it goes to the
    // backend directly as the extra window. Forgetting the last shown frame makes the next
    // present() draw, whatever was shown before.
    st.backend->present(compose(&g));
    st.shown.reset();
    st.backend->sleep_ms(pause_ms);
  }
}

// On null the error is already recorded, ERR_INI or ERR_WIN, so callers just answer -1. The
// pointer leads into the window vector and holds only until a window is added, removed or raised.
Window *need_active() {
  if (need_running() < 0) return nullptr;
  Window *w = active_window();
  if (!w) fail(ERR_WIN);
  return w;
}

// Moves the window at index i to the top of the stack, visible.
void raise(std::size_t i) {
  auto &ws = state().windows;
  // The window is taken out before the erase, which shifts the later ones down by one. The others
  // keep their order among themselves.
  Window w = std::move(ws[i]);
  w.hidden = false;
  ws.erase(ws.begin() + static_cast<std::ptrdiff_t>(i));
  ws.push_back(std::move(w));
}

// Answers the stack's size when no window has the handle, which callers must check before using it
// as an index.
std::size_t index_of(int handle) {
  auto &ws = state().windows;
  for (std::size_t i = 0; i < ws.size(); ++i)
    if (ws[i].handle == handle) return i;
  return ws.size();
}

// Top-left corner that centring gives a window of that size.
void centre_corner(int centre, int box, int height_diff, int width_diff, int &top, int &left) {
  const KitState &st = state();
  // The differences are one less than the sizes. On 25 by 80, a framed window of 10 by 40 gets top
  // 12 - 9 / 2 = 8 and left 40 - 39 / 2 - 1 = 20. An axis without its bit keeps the value the
  // caller passed in.
  if (centre & CNT_VER) top = st.rows / 2 - height_diff / 2;
  if (centre & CNT_HOR) left = st.cols / 2 - width_diff / 2 - (box != BOX_SPA ? 1 : 0);
}

bool interior_cell(const Window &w, int row, int col) {
  return row >= 0 && row < w.in_height() && col >= 0 && col < w.in_width();
}

void print(Window &w, int row, int col, int attr, std::string_view text) {
  // The text is cut at the right edge of the interior and does not wrap. Callers must have checked
  // that row lies in the interior and that col is not negative.
  for (std::size_t i = 0; i < text.size() && col + static_cast<int>(i) < w.in_width(); ++i)
    w.at(w.in_top() + row, w.in_left() + col + static_cast<int>(i)) =
        cell_of(static_cast<unsigned char>(text[i]), attr);
}

}  // namespace
}  // namespace kit

using namespace kit;

extern "C" {

int Wopen(int top, int left, int bottom, int right, int box, int border_attr, int text_attr) {
  if (need_running() < 0) return -1;
  // BOX_EXP is a flag on top of the box type. It is removed before the range check, and the stored
  // box must stay without it because draw_frame uses it as an index.
  bool exploding = (box & BOX_EXP) != 0;
  box &= ~BOX_EXP;
  if (box < BOX_SNG || box > BOX_SPA || !valid_attr(border_attr) || !valid_attr(text_attr))
    return fail(ERR_ARG);
  if (!on_screen(top, left, bottom, right)) return fail(ERR_POS);
  if (!big_enough(box, top, left, bottom, right)) return fail(ERR_ARG);
  KitState &st = state();
  Window w;
  // The handle is taken only after all checks have passed, so a refused call uses none up.
  w.handle = st.next_handle++;
  w.top = top;
  w.left = left;
  w.box = box;
  w.border_attr = border_attr;
  w.text_attr = text_attr;
  // top, left, box and the attributes must be set by now, since reshape computes the size from
  // them and draws the frame.
  reshape(w, bottom, right);
  if (exploding) explode(w);
  st.windows.push_back(std::move(w));
  return st.windows.back().handle;
}

int WpopUp(int centre, int top, int left, int bottom, int right, int box, int border_attr,
           int text_attr) {
  if (need_running() < 0) return -1;
  if (centre < 0 || centre > CNT_CNT) return fail(ERR_ARG);
  // These are differences between corners, not sizes; adding them to the new top and left keeps
  // the window's size. A result that does not fit the screen is refused by Wopen.
  int h = bottom - top, w = right - left;
  centre_corner(centre, box & ~BOX_EXP, h, w, top, left);
  return Wopen(top, left, top + h, left + w, box, border_attr, text_attr);
}

int Wclose(void) {
  Window *w = need_active();
  if (!w) return -1;
  // The active window need not be the last on the stack, because hidden ones may lie above it, so
  // its index is looked up.
  state().windows.erase(state().windows.begin() + static_cast<std::ptrdiff_t>(index_of(w->handle)));
  return 0;
}

int Wactivate(int handle) {
  if (need_running() < 0) return -1;
  std::size_t i = index_of(handle);
  if (i == state().windows.size()) return fail(ERR_WIN);
  raise(i);
  return 0;
}

int Wactive(void) {
  Window *w = need_active();
  return w ? w->handle : -1;
}

int Whide(void) {
  Window *w = need_active();
  if (!w) return -1;
  // The window keeps its place on the stack and its cells. The next visible one below becomes
  // active, and the handle answered here is what Wunhide needs to bring this one back.
  w->hidden = true;
  return w->handle;
}

// raise() also clears the hidden flag, so the window returns on top of the stack and not at its
// former place.
int Wunhide(int handle) { return Wactivate(handle); }

int Wshadow(int attr) {
  Window *w = need_active();
  if (!w) return -1;
  if (!valid_attr(attr)) return fail(ERR_ARG);
  // Only the attribute is stored; the shadow is drawn during composition and does not touch the
  // cells of any window.
  w->shadow_attr = attr;
  return 0;
}

int Wunshadow(void) {
  Window *w = need_active();
  if (!w) return -1;
  w->shadow_attr = -1;
  return 0;
}

int Wtitle(const char *title, int pos, int attr) {
  Window *w = need_active();
  if (!w) return -1;
  if (pos < TTL_LFT || pos > TTL_RGT || !valid_attr(attr)) return fail(ERR_ARG);
  if (!w->framed()) return fail(ERR_ARG);
  if (title) {
    // The offset 0 is a placeholder that draw_frame fills in below from the position and the
    // text's length.
    w->title = BorderText{.border = BRD_TOP, .offset = 0, .attr = attr, .text = title};
    w->title_pos = pos;
  } else {
    w->title.reset();
  }
  draw_frame(*w);
  return 0;
}

int Wlabel(int border, int offset, int attr, const char *text) {
  Window *w = need_active();
  if (!w) return -1;
  if ((border != BRD_TOP && border != BRD_BOT) || !valid_attr(attr) || !text) return fail(ERR_ARG);
  if (!w->framed()) return fail(ERR_ARG);
  if (offset < 0 || offset >= w->width()) return fail(ERR_POS);
  // A new text at the same place replaces the old one.
  std::erase_if(w->labels, [&](const BorderText &t) { return t.border == border && t.offset == offset; });
  // The text is stored whole and cut only when drawn, so a label hidden by a narrower width shows
  // again when the window is widened. An empty text leaves just the frame line at its place.
  w->labels.push_back(BorderText{.border = border, .offset = offset, .attr = attr, .text = text});
  draw_frame(*w);
  return 0;
}

int Wprts(int row, int col, int attr, const char *text) {
  Window *w = need_active();
  if (!w) return -1;
  if (!valid_attr(attr)) return fail(ERR_ARG);
  if (!interior_cell(*w, row, col)) return fail(ERR_POS);
  print(*w, row, col, attr, text_of(text));
  return 0;
}

int WprtCen(int row, int attr, const char *text) {
  Window *w = need_active();
  if (!w) return -1;
  if (!valid_attr(attr)) return fail(ERR_ARG);
  if (row < 0 || row >= w->in_height() || w->in_width() < 1) return fail(ERR_POS);
  std::string_view t = text_of(text);
  // With an interior 38 wide, a text of 5 starts at 19 - 2 = 17. A text wider than the interior
  // starts at column 0 and loses its end.
  int col = std::max(0, w->in_width() / 2 - static_cast<int>(t.size()) / 2);
  print(*w, row, col, attr, t);
  return 0;
}

int Wprtc(int row, int col, int attr, int ch) {
  Window *w = need_active();
  if (!w) return -1;
  if (!valid_attr(attr) || ch < 0 || ch > 0xFF) return fail(ERR_ARG);
  if (!interior_cell(*w, row, col)) return fail(ERR_POS);
  w->at(w->in_top() + row, w->in_left() + col) = cell_of(ch, attr);
  return 0;
}

int Wclear(void) {
  Window *w = need_active();
  if (!w) return -1;
  for (int r = 0; r < w->in_height(); ++r)
    for (int c = 0; c < w->in_width(); ++c)
      w->at(w->in_top() + r, w->in_left() + c) = cell_of(' ', w->text_attr);
  return 0;
}

int Wscroll(int lines, int direction) {
  Window *w = need_active();
  if (!w) return -1;
  if (lines < 0 || (direction != SCR_UP && direction != SCR_DN)) return fail(ERR_ARG);
  int h = w->in_height(), wd = w->in_width();
  // Scrolling by the full height or more blanks the interior; the limit also keeps r + lines from
  // overflowing.
  lines = std::min(lines, h);
  // Rows are copied in place, so the order must read each row before it is overwritten: from the
  // top for up, from the bottom for down. With 5 rows scrolled down by 2, row 4 takes 2, row 3
  // takes 1, row 2 takes 0, and rows 1 and 0 become blank.
  for (int i = 0; i < h; ++i) {
    // Up: row r takes row r + lines; down: row r takes row r - lines.
    int r = direction == SCR_UP ? i : h - 1 - i;
    int from = direction == SCR_UP ? r + lines : r - lines;
    for (int c = 0; c < wd; ++c) {
      Cell &dst = w->at(w->in_top() + r, w->in_left() + c);
      dst = (from >= 0 && from < h) ? w->at(w->in_top() + from, w->in_left() + c)
                                    : cell_of(' ', w->text_attr);
    }
  }
  return 0;
}

int Wmove(int top, int left) {
  Window *w = need_active();
  if (!w) return -1;
  // The size stays the same, so the cells need no change. The cursor is a screen position and does
  // not move along with the window.
  int bottom = top + w->height() - 1, right = left + w->width() - 1;
  if (!on_screen(top, left, bottom, right)) return fail(ERR_POS);
  w->top = top;
  w->left = left;
  w->bottom = bottom;
  w->right = right;
  return 0;
}

int Wresize(int bottom, int right) {
  Window *w = need_active();
  if (!w) return -1;
  if (!on_screen(w->top, w->left, bottom, right)) return fail(ERR_POS);
  if (!big_enough(w->box, w->top, w->left, bottom, right)) return fail(ERR_ARG);
  reshape(*w, bottom, right);
  return 0;
}

int Wcenter(int centre) {
  Window *w = need_active();
  if (!w) return -1;
  if (centre < 0 || centre > CNT_CNT) return fail(ERR_ARG);
  // Starting from the present corner leaves an axis that is not being centred where it is.
  int top = w->top, left = w->left;
  centre_corner(centre, w->box, w->bottom - w->top, w->right - w->left, top, left);
  return Wmove(top, left);
}

int Wcorners(int handle, int *top, int *left, int *bottom, int *right) {
  if (need_running() < 0) return -1;
  const Window *w = find_window(handle);
  if (!w) return fail(ERR_WIN);
  // Each pointer may be null when the caller does not want that corner. Hidden windows are
  // answered too.
  if (top) *top = w->top;
  if (left) *left = w->left;
  if (bottom) *bottom = w->bottom;
  if (right) *right = w->right;
  return 0;
}

int Wfind(int row, int col) {
  if (need_running() < 0) return -1;
  const KitState &st = state();
  if (row < 0 || row >= st.rows || col < 0 || col >= st.cols) return fail(ERR_POS);
  // The search runs from the top of the stack, so the window seen at that cell wins. The frame
  // counts as part of the window, its shadow does not.
  for (auto it = st.windows.rbegin(); it != st.windows.rend(); ++it)
    if (!it->hidden && row >= it->top && row <= it->bottom && col >= it->left && col <= it->right)
      return it->handle;
  return fail(ERR_WIN);
}

int Wgoto(int row, int col) {
  Window *w = need_active();
  if (!w) return -1;
  if (!interior_cell(*w, row, col)) return fail(ERR_POS);
  // The cursor is kept in screen cells: in a framed window at top 5, interior row 2 becomes 5 + 1
  // + 2 = 8.
  state().cursor.row = w->top + w->in_top() + row;
  state().cursor.col = w->left + w->in_left() + col;
  return 0;
}

int Wwhere(int *row, int *col) {
  Window *w = need_active();
  if (!w) return -1;
  // The cursor may lie outside the active window, so the answer can be negative or past the
  // interior: screen row 3 with a framed window at top 5 gives 3 - 5 - 1 = -3.
  if (row) *row = state().cursor.row - w->top - w->in_top();
  if (col) *col = state().cursor.col - w->left - w->in_left();
  return 0;
}

}  // extern "C"

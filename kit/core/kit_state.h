// kit_state.h - the program-wide state of the text-window kit.
//
// Everything the kit remembers between calls lives in one KitState reached
// through kit::state(): the base screen, the window stack, the cursor and its
// push stack, keys, mouse, video flags, the help hook and the last error.
// The menu and form parts keep their own state in one member each at the end
// of the struct.  Every member must be default-constructible and movable:
// start() and stop() reset the whole struct to a fresh one.
//
// start() and stop() are what KitInit (terminal) and the headless start of
// the tests call; stop() destroys the backend, which restores the terminal.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend.h"
#include "form/form_state.h"
#include "kvkit.h"
#include "menu/menu_state.h"

namespace kit {

// One key binding: the key, the function it calls and the key KeyGet
// answers afterwards (0: KeyGet reads on).
struct Binding {
  int key = 0;
  KVFN fn = nullptr;
  int pass = 0;
};

}  // namespace kit

// The opaque binding list of the C interface.
struct KvBindList {
  std::vector<kit::Binding> items;
};

namespace kit {

// Text on the top or bottom border of a window.
struct BorderText {
  int border = BRD_TOP;  // BRD_TOP or BRD_BOT
  int offset = 0;        // column from the window's left edge
  int attr = 0x07;
  std::string text;      // cp437 bytes
};

// One open window: its corners, look and its own cells (frame + interior).
struct Window {
  int handle = 0;                  // 1 and up, never reused while the kit runs
  int top = 0, left = 0;           // outer corners on the screen
  int bottom = 0, right = 0;
  int box = BOX_SNG;               // BOX_SNG..BOX_SPA, without BOX_EXP
  int border_attr = 0x07;
  int text_attr = 0x07;
  int shadow_attr = -1;            // -1: no shadow
  bool hidden = false;
  std::vector<Cell> cells;         // height() * width(), row-major
  std::optional<BorderText> title; // Wtitle: top border
  int title_pos = TTL_LFT;         // how the title's offset was chosen
  std::vector<BorderText> labels;  // Wlabel texts, in the order given

  int height() const { return bottom - top + 1; }
  int width() const { return right - left + 1; }
  bool framed() const { return box != BOX_SPA; }
  // The interior in window-local coordinates.
  int in_top() const { return framed() ? 1 : 0; }
  int in_left() const { return framed() ? 1 : 0; }
  int in_height() const { return framed() ? height() - 2 : height(); }
  int in_width() const { return framed() ? width() - 2 : width(); }
  Cell &at(int r, int c) { return cells[static_cast<std::size_t>(r * width() + c)]; }
  const Cell &at(int r, int c) const { return cells[static_cast<std::size_t>(r * width() + c)]; }
};

struct CursorState {
  int row = 0, col = 0;    // screen cell
  int shape = CUR_LINE;
  bool visible = true;
};

// A key taken from the backend but not yet given by KeyGet.  A mouse
// event waits as it came (mouse set, key 0): what it becomes (MS_EVENT, the
// button's key, or nothing) is decided when it is given, by the mouse
// settings in force then.
struct PendingKey {
  int key = 0;
  int source = KEY_SRC_KBD;
  bool click = false;      // from the mouse: move the cursor first
  int row = 0, col = 0;    // the event's cell
  bool mouse = false;      // a mouse event not yet turned into a key
  int action = MS_PRESS;   // mouse: MS_PRESS, MS_DRAG, MS_RELEASE
  int button = MS_LEFT;    // mouse: MS_LEFT, MS_RIGHT, MS_MIDDLE
  bool given = false;      // KeyGet gave it once (KeyUnget): no binding again
};

struct KeyState {
  std::deque<int> ahead;               // type-ahead buffer, read first
  std::deque<PendingKey> pending;      // read from the backend, not yet given
  int last_source = KEY_SRC_KBD;       // source of the last key KeyGet gave
  std::optional<PendingKey> last;      // that key as given, for KeyUnget
  std::optional<PendingKey> ungot;     // given back by KeyUnget: read first
  bool esc_allowed = true;             // KeyEsc
  std::unique_ptr<KvBindList> bindings = std::make_unique<KvBindList>();
};

struct MouseState {
  int button_key[3] = {0x1C0D, 0x011B, 0x3B00};  // MS_LEFT, MS_RIGHT, MS_MIDDLE
  int options = 0;                               // MS_OPT_ bits
  int mode[3] = {1, 1, 1};                       // per MS_APP, MS_MENU, MS_FORM
  int context = MS_APP;        // where keys are being read now; menus and forms set it
  int last_row = -1, last_col = -1;  // cell of the last click KeyGet gave
  bool events = false;         // MsEvents: buttons come as MS_EVENT keys
  bool held[3] = {};           // the button's press was given as MS_EVENT,
                               // so its drags and release are given too
  bool have_last = false;      // an MS_EVENT was given
  MSEVENT last{};              // the last MS_EVENT given (MsLast)
};

// The help facility's hook into key reading: KeyGet calls show when it reads
// key, then reads on.
struct HelpHook {
  int key = 0;                  // 0: no help key
  std::function<void()> show;   // empty: no help
  bool showing = false;         // the help key inside help does nothing
  int category = 0;             // current help category: HlpCat, and menus
                                // and forms for their items and fields
};

struct KitState {
  std::unique_ptr<Backend> backend;    // null: the kit is not started
  int rows = 25, cols = 80;
  std::vector<Cell> base;              // rows * cols, the layer below all windows
  std::vector<Window> windows;         // stacking order, bottom first
  int next_handle = 1;
  CursorState cursor;
  std::vector<CursorState> cursor_stack;  // CurPush / CurPop
  KeyState keys;
  MouseState mouse;
  int video_flags = 0;                 // VidFlags; VID_MONO bits
  HelpHook help;
  int error = ERR_NUL;                 // KitError
  std::optional<Frame> shown;          // the last frame given to the backend
  // Menu and form state go below, one member each.
  form::State form;                    // entry forms, pick list, help (kit/form)
  menu::MenuState menus;               // menu trees being defined and run
};

KitState &state();
bool running();

// Starts the kit on a backend with the given screen lines (25, 43 or 50);
// an already running kit is stopped first.  Answers 0 or -1 (ERR_ARG for a
// bad line count, ERR_TRM when the display has too few rows).
int start(std::unique_ptr<Backend> backend, int rows);
// Ends the kit and destroys the backend; safe to call when not running.
void stop();

// Records an error and answers -1, for `return fail(ERR_WIN);`.
int fail(int code);
// Answers -1 with ERR_INI when the kit is not started, else 0.
int need_running();

// The visible screen: base, then every visible window bottom to top with its
// shadow; `extra` (the exploding animation) is drawn last.
Frame compose(const Window *extra = nullptr);
// Composes and shows the screen when it differs from what was last shown.
void present(bool force = false);

// The window with that handle, or null.
Window *find_window(int handle);
// The active window: the topmost visible one, or null.
Window *active_window();

}  // namespace kit

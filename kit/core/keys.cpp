// keys.cpp - key reading: the type-ahead buffer, keys waiting from the
// backend, key sources, Esc forbidding, key bindings, the help key, and the
// mouse: buttons that become keys, or events that a program follows.
//
// Every key the program reads passes through KeyGet: a bound key calls its
// function there, the help key shows help there, a forbidden Esc is dropped
// there, and a click moves the cursor there, whichever menu, form or
// program loop asked for the key.
#include <algorithm>
#include <cstring>

#include "keymap.h"
#include "kit_state.h"

namespace kit {
namespace {

constexpr int key_esc = 0x011B;
// Room for the longest texts the program types ahead (a string of a full
// screen row fed back for retyping, key names) with a good margin; a full
// buffer is reported, never overwritten.
constexpr std::size_t type_ahead_size = 256;

bool valid_key(int key) { return key >= 0 && key <= 0xFFFF; }

bool on_screen(int row, int col) {
  const KitState &st = state();
  return row >= 0 && row < st.rows && col >= 0 && col < st.cols;
}

// Whether a mouse event waiting in the pending keys gives a key under the
// mouse settings in force now.  Pure: KeyReady asks it too.
bool gives_key(const PendingKey &p) {
  const MouseState &m = state().mouse;
  if (p.button < MS_LEFT || p.button > MS_MIDDLE) return false;
  if (p.button == MS_MIDDLE && !(m.options & MS_OPT_MIDDLE)) return false;
  if (m.events) return p.action == MS_PRESS ? on_screen(p.row, p.col) : m.held[p.button];
  // Clicks: a press on the screen (a terminal larger than the screen
  // reports clicks beside it), where the mode lets the mouse act.
  if (p.action != MS_PRESS || !on_screen(p.row, p.col)) return false;
  int context = std::clamp(m.context, MS_APP, MS_FORM);
  return m.mode[context] != 0 && m.button_key[p.button] != 0;
}

// Turns a mouse event that gives a key into that key (gives_key holds),
// noting the button's state and the event for MsLast.
void make_key(PendingKey &p) {
  KitState &st = state();
  MouseState &m = st.mouse;
  p.mouse = false;
  p.click = true;
  if (!m.events) {
    // A press given as a click: its drags and release are no events.
    m.held[p.button] = false;
    p.key = m.button_key[p.button];
    return;
  }
  m.held[p.button] = p.action != MS_RELEASE;
  p.row = std::clamp(p.row, 0, st.rows - 1);
  p.col = std::clamp(p.col, 0, st.cols - 1);
  p.key = MS_EVENT;
  m.last = MSEVENT{p.action, p.button, p.row, p.col};
  m.have_last = true;
}

// Takes one event from the backend: a key or a mouse event joins the
// pending keys, a resize shows the screen again.  Answers false when the
// backend had nothing before the timeout.
bool take_event(int timeout_ms) {
  KitState &st = state();
  Event ev = st.backend->read(timeout_ms);
  switch (ev.kind) {
    case Event::Kind::none:
      return false;
    case Event::Kind::key:
      st.keys.pending.push_back(PendingKey{.key = ev.key, .source = KEY_SRC_KBD});
      break;
    case Event::Kind::mouse:
      st.keys.pending.push_back(PendingKey{.source = KEY_SRC_MOUSE,
                                           .row = ev.row,
                                           .col = ev.col,
                                           .mouse = true,
                                           .action = ev.action,
                                           .button = ev.button});
      break;
    case Event::Kind::resize:
      present(true);
      break;
  }
  return true;
}

// Whether KeyGet has a key to look at without waiting.  What KeyGet would
// drop unseen goes now: forbidden Escs at the front, and mouse events that
// give no key under the settings in force.
bool key_waiting() {
  KeyState &k = state().keys;
  if (k.ungot && !k.esc_allowed && k.ungot->key == key_esc) k.ungot.reset();
  if (k.ungot) return true;
  if (!k.esc_allowed)
    while (!k.ahead.empty() && k.ahead.front() == key_esc) k.ahead.pop_front();
  if (k.ahead.empty())
    while (!k.pending.empty() && ((k.pending.front().mouse && !gives_key(k.pending.front())) ||
                                  (!k.esc_allowed && k.pending.front().key == key_esc)))
      k.pending.pop_front();
  return !k.ahead.empty() || !k.pending.empty();
}

// The next key as it came: a key given back first, then type-ahead, then
// the backend's keys.
PendingKey next_key() {
  KeyState &k = state().keys;
  for (;;) {
    if (k.ungot) {
      PendingKey p = *k.ungot;
      k.ungot.reset();
      return p;
    }
    if (!k.ahead.empty()) {
      int key = k.ahead.front();
      k.ahead.pop_front();
      return PendingKey{.key = key, .source = KEY_SRC_AHEAD};
    }
    if (!k.pending.empty()) {
      PendingKey p = k.pending.front();
      k.pending.pop_front();
      return p;
    }
    present();
    take_event(-1);
  }
}

// KeyGet answers `key` for the pending key k, and remembers it for KeyUnget.
int give(PendingKey k, int key) {
  KeyState &ks = state().keys;
  ks.last_source = k.source;
  k.key = key;
  k.given = true;
  ks.last = k;
  return key;
}

const Binding *binding_of(int key) {
  for (const Binding &b : state().keys.bindings->items)
    if (b.key == key) return &b;
  return nullptr;
}

}  // namespace
}  // namespace kit

using namespace kit;

extern "C" {

int KeyGet(void) {
  if (need_running() < 0) return -1;
  for (;;) {
    PendingKey k = next_key();
    KitState &st = state();
    if (k.mouse) {
      if (!gives_key(k)) continue;
      make_key(k);
    }
    if (k.key == key_esc && !st.keys.esc_allowed) continue;
    if (k.click) {
      st.cursor.row = k.row;
      st.cursor.col = k.col;
      st.mouse.last_row = k.row;
      st.mouse.last_col = k.col;
    }
    // A mouse event is the program's own, and a key given back was seen
    // once already: no binding, no help.
    if ((k.key == MS_EVENT && k.source == KEY_SRC_MOUSE) || k.given) return give(k, k.key);
    if (const Binding *found = binding_of(k.key)) {
      Binding b = *found;  // the function may change the bindings
      if (b.fn) b.fn();
      if (b.pass == 0) continue;
      return give(k, b.pass);
    }
    HelpHook &help = st.help;
    if (help.key != 0 && k.key == help.key && help.show && !help.showing) {
      help.showing = true;
      std::function<void()> show = help.show;
      show();
      state().help.showing = false;
      continue;
    }
    return give(k, k.key);
  }
}

int KeyUnget(void) {
  if (need_running() < 0) return -1;
  KeyState &k = state().keys;
  if (!k.last || k.ungot) return fail(ERR_SEQ);
  k.ungot = k.last;
  k.last.reset();
  return 0;
}

int KeyReady(void) {
  if (need_running() < 0) return -1;
  if (key_waiting()) return 1;
  present();
  while (!key_waiting() && take_event(0)) {
  }
  return key_waiting() ? 1 : 0;
}

int KeyWait(int ticks) {
  if (need_running() < 0) return -1;
  present();
  Backend &b = *state().backend;
  long long deadline = b.now_ms() + std::max(ticks, 0) * 10000LL / 182;
  for (;;) {
    if (key_waiting()) return 1;
    long long left = std::max(deadline - b.now_ms(), 0LL);
    if (!take_event(static_cast<int>(left)) && left == 0) return 0;
  }
}

int KeySource(void) { return state().keys.last_source; }

int KeyPut(int key) {
  if (need_running() < 0) return -1;
  if (!valid_key(key)) return fail(ERR_ARG);
  auto &ahead = state().keys.ahead;
  if (ahead.size() >= type_ahead_size) return fail(ERR_FUL);
  ahead.push_back(key);
  return 0;
}

int KeyPutStr(const char *text) {
  if (need_running() < 0) return -1;
  if (!text) return fail(ERR_ARG);
  auto &ahead = state().keys.ahead;
  std::size_t n = std::strlen(text);
  // All or nothing: half a typed text would be worse than none.
  if (ahead.size() + n > type_ahead_size) return fail(ERR_FUL);
  for (std::size_t i = 0; i < n; ++i) ahead.push_back(bios_code_of_char(static_cast<unsigned char>(text[i])));
  return 0;
}

void KeyFlush(void) {
  if (!running()) return;
  KitState &st = state();
  st.keys.ahead.clear();
  st.keys.pending.clear();
  st.keys.ungot.reset();
  st.backend->flush_input();
}

void KeyEsc(int allowed) { state().keys.esc_allowed = allowed != 0; }

int KbndSet(int key, KVFN fn, int pass) {
  if (need_running() < 0) return -1;
  if (!valid_key(key) || !valid_key(pass)) return fail(ERR_ARG);
  auto &items = state().keys.bindings->items;
  std::erase_if(items, [key](const Binding &b) { return b.key == key; });
  // Neither a function nor a pass key: the binding is removed.
  if (fn || pass) items.push_back(Binding{.key = key, .fn = fn, .pass = pass});
  return 0;
}

KBND *KbndExchange(KBND *list) {
  if (need_running() < 0) return nullptr;
  auto &current = state().keys.bindings;
  KBND *old = current.release();
  current.reset(list ? list : new KvBindList);
  return old;
}

void KbndFree(KBND *list) {
  if (!list) return;
  auto &current = state().keys.bindings;
  if (list == current.get()) {
    current = std::make_unique<KvBindList>();
    return;
  }
  delete list;
}

int MsButton(int button, int key) {
  if (need_running() < 0) return -1;
  if (button < MS_LEFT || button > MS_MIDDLE || !valid_key(key)) return fail(ERR_ARG);
  state().mouse.button_key[button] = key;
  return 0;
}

int MsOption(int bits) {
  if (need_running() < 0) return -1;
  if (bits < 0 || bits > 0xFF) return fail(ERR_ARG);
  int old = state().mouse.options;
  state().mouse.options = bits;
  return old;
}

int MsEvents(int on) {
  if (need_running() < 0) return -1;
  MouseState &m = state().mouse;
  const int old = m.events ? 1 : 0;
  m.events = on != 0;
  return old;
}

int MsLast(MSEVENT *event) {
  if (need_running() < 0) return -1;
  const MouseState &m = state().mouse;
  if (!event) return fail(ERR_ARG);
  if (!m.have_last) return fail(ERR_ARG);
  *event = m.last;
  return 0;
}

int MsMode(int where, int mode) {
  if (need_running() < 0) return -1;
  if (where < MS_APP || where > MS_FORM || mode < 0 || mode > 2) return fail(ERR_ARG);
  state().mouse.mode[where] = mode;
  return 0;
}

}  // extern "C"

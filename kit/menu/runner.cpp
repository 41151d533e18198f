// runner.cpp - running a defined menu tree: MnuGet, MnuTag, ItmEnable and
// ItmDisable.
//
// Each open menu is one call of open_menu() with its own key loop; a pulled
// down submenu is a nested call.  A level ends with an Outcome that tells its
// parent what to do: stay (the submenu closed, the parent reads on), all
// (the whole tree closes with a tag), prev/next (a MNU_PUL pull-down asks for
// the neighbouring item's pull-down), go (a hot key or a click aims at an
// item of another menu: levels close until that menu's path is open, then it
// opens down to the item) or fail (a window could not be opened).  The
// behaviour in detail is in kit/menu/README.md.
//
// Drawing (items.cpp) goes through the public window calls into the menu's
// own window, which is always the active one while its level reads keys;
// the only exception is ItmEnable/ItmDisable from a function whose own window
// is on top: the menu then only notes that it must redraw, and does so when
// its loop reads the next key.
#include <algorithm>
#include <new>

#include "core/kit_state.h"
#include "menu/items.h"

namespace kit::menu {
namespace {

constexpr int key_enter = 0x1C0D;
constexpr int key_esc = 0x011B;
// Scan codes of the moving keys; their character byte is 0 (or 0xE0 for
// the grey keys of an enhanced keyboard).
constexpr int scan_home = 0x47, scan_up = 0x48, scan_left = 0x4B, scan_right = 0x4D,
              scan_end = 0x4F, scan_down = 0x50;

int scan_of_moving_key(int key) {
  int low = key & 0xFF;
  return (low == 0 || low == 0xE0) ? (key >> 8) & 0xFF : -1;
}

enum class Way { stay, up, all, prev, next, go, fail };

struct Outcome {
  Way way = Way::stay;
  int tag = -1;                // all, and up after a chosen item closed its menu
  bool chosen = false;         // up: an item was chosen (ITM_AFT, ITM_BEF)
  std::vector<Menu *> chain;   // go: the menus from the root to the target's
  int item = -1;               // go: index of the target in chain.back()
  bool choose = false;         // go: choose the target (hot key) ...
  int key = 0;                 // ... or else act on this key there (click)
};

Outcome stay() { return {}; }
Outcome closing(Way way, int tag = -1) {
  Outcome r;
  r.way = way;
  r.tag = tag;
  return r;
}
// The menu closed because one of its items was chosen (ITM_AFT, ITM_BEF).
Outcome chosen_up(int tag) {
  Outcome r = closing(Way::up, tag);
  r.chosen = true;
  return r;
}
Outcome go_to(std::vector<Menu *> chain, int item, bool choose, int key) {
  Outcome r;
  r.way = Way::go;
  r.chain = std::move(chain);
  r.item = item;
  r.choose = choose;
  r.key = key;
  return r;
}

bool has(const Menu &m, int bits) { return (m.type & bits) != 0; }
bool framed(const Menu &m) { return (m.box & 0x7F) != BOX_SPA; }
class Runner {
 public:
  explicit Runner(Run &run) : run_(run) {}
  Outcome open_menu(Menu &m, const Outcome *go);

 private:
  std::size_t depth_of(const Menu &m) const {
    return static_cast<std::size_t>(std::find(run_.levels.begin(), run_.levels.end(), &m) -
                                    run_.levels.begin());
  }
  Outcome loop(Menu &m);
  Outcome resolve(Menu &m, Outcome r);
  Outcome follow(Menu &m, const Outcome &go);
  Outcome act(Menu &m, int key, bool hot_keys);
  Outcome choose(Menu &m);
  Outcome pull(Menu &m, const Outcome *go);
  Outcome click(Menu &m, int key, bool &handled);
  bool hot_key_path(Menu &m, int key, Outcome &go);

  Run &run_;
};

// Opens the menu's window, runs its level and closes it again.  `go`, when
// given, is a pending go whose path runs through this menu.
Outcome Runner::open_menu(Menu &m, const Outcome *go) {
  if (!any_enabled(m) && !has(m, MNU_DSP)) return closing(Way::up);
  m.handle = Wopen(m.top, m.left, m.bottom, m.right, m.box, m.border_attr, m.text_attr);
  if (m.handle < 0) return closing(Way::fail);
  run_.levels.push_back(&m);
  // Whatever way the level ends, its window closes and it leaves the path.
  struct Closer {
    Runner *self;
    Menu &m;
    ~Closer() {
      if (m.handle > 0 && Wactivate(m.handle) == 0) Wclose();
      m.handle = -1;
      close_description(m);
      auto &levels = self->run_.levels;
      if (!levels.empty() && levels.back() == &m) levels.pop_back();
    }
  } closer{this, m};

  int start = has(m, MNU_SAV) && m.resume >= 0 ? m.resume : index_of_tag(m, m.first_tag);
  m.current = settle(m, start < 0 ? 0 : start);
  m.entered = false;
  draw_items(m);
  if (m.open_fn) {
    m.open_fn();
    activate(m);
  }
  if (m.dirty) draw_items(m);
  if (m.current >= 0 && !m.items[static_cast<std::size_t>(m.current)].enabled) {
    int old = m.current;
    m.current = settle(m, m.current);
    draw_item(m, old);
  }
  enter(m);

  Outcome r = go ? resolve(m, *go) : stay();
  if (r.way == Way::stay) r = loop(m);
  leave(m);
  if (has(m, MNU_SAV)) m.resume = m.current;
  return r;
}

// Follows a go as long as its path runs through this menu.
Outcome Runner::resolve(Menu &m, Outcome r) {
  std::size_t depth = depth_of(m);
  while (r.way == Way::go && depth < r.chain.size() && r.chain[depth] == &m) r = follow(m, r);
  return r;
}

Outcome Runner::follow(Menu &m, const Outcome &go) {
  std::size_t depth = depth_of(m);
  if (depth + 1 == go.chain.size()) {
    if (!m.items[static_cast<std::size_t>(go.item)].enabled) return stay();
    move_to(m, go.item);
    return go.choose ? choose(m) : act(m, go.key, false);
  }
  const Menu *next = go.chain[depth + 1];
  for (int i = 0; i < static_cast<int>(m.items.size()); ++i) {
    if (m.items[static_cast<std::size_t>(i)].submenu.get() != next) continue;
    move_to(m, i);
    return pull(m, &go);
  }
  return stay();
}

Outcome Runner::loop(Menu &m) {
  const bool menu_mouse = state().mouse.mode[MS_MENU] == 2;
  for (;;) {
    activate(m);
    if (m.dirty) draw_items(m);
    if (m.current >= 0 && !m.items[static_cast<std::size_t>(m.current)].enabled) {
      int next = settle(m, m.current);
      if (next >= 0) move_to(m, next);
    }
    int key = KeyGet();
    if (key < 0) return closing(Way::fail);
    Outcome r;
    bool handled = false;
    if (menu_mouse && KeySource() == KEY_SRC_MOUSE) r = click(m, key, handled);
    if (!handled) r = act(m, key, true);
    r = resolve(m, std::move(r));
    if (r.way != Way::stay) return r;
  }
}

// A click (the cursor is already on the clicked cell): on a selectable item
// of this menu the bar moves there and the key acts; on one of a menu
// further up the path, that menu is reached by a go.  A click on no
// selectable item moves nothing; its key acts as usual (handled stays
// false), except Enter, which is dropped: a click beside the items chooses
// nothing.
Outcome Runner::click(Menu &m, int key, bool &handled) {
  int row = 0, col = 0;
  CurGet(&row, &col);
  int handle = Wfind(row, col);
  handled = key == key_enter;
  for (std::size_t d = run_.levels.size(); d-- > 0;) {
    Menu &lm = *run_.levels[d];
    if (lm.handle != handle) continue;
    int top = 0, left = 0, bottom = 0, right = 0;
    if (Wcorners(handle, &top, &left, &bottom, &right) < 0) return stay();
    int r = row - top - (framed(lm) ? 1 : 0), c = col - left - (framed(lm) ? 1 : 0);
    for (int i = 0; i < static_cast<int>(lm.items.size()); ++i) {
      const Item &it = lm.items[static_cast<std::size_t>(i)];
      if (!it.enabled || it.row != r || c < it.col || c >= it.col + field_length(lm, it)) continue;
      handled = true;
      if (&lm == &m) {
        move_to(m, i);
        return act(m, key, false);
      }
      return go_to({run_.levels.begin(), run_.levels.begin() + static_cast<std::ptrdiff_t>(d) + 1},
                   i, false, key);
    }
    return stay();
  }
  return stay();
}

// Finds an enabled item of the whole tree with that hot key.
bool Runner::hot_key_path(Menu &m, int key, Outcome &go) {
  go.chain.push_back(&m);
  for (int i = 0; i < static_cast<int>(m.items.size()); ++i) {
    Item &it = m.items[static_cast<std::size_t>(i)];
    if (it.enabled && it.hot_key == key) {
      go.item = i;
      return true;
    }
    if (it.submenu && hot_key_path(*it.submenu, key, go)) return true;
  }
  go.chain.pop_back();
  return false;
}

Outcome Runner::act(Menu &m, int key, bool hot_keys) {
  if (hot_keys && key != 0) {
    Outcome go = go_to({}, -1, true, 0);
    if (hot_key_path(*run_.root, key, go)) return go;
  }
  if (key == key_esc) return closing(Way::up);
  if (key == key_enter) return choose(m);
  const bool pulled_down = depth_of(m) > 0 && has(m, MNU_PUL);
  const bool across = has(m, MNU_HOR | MNU_OMN), down = has(m, MNU_VER | MNU_OMN);
  int target = -1;
  switch (scan_of_moving_key(key)) {
    case scan_left:
    case scan_right: {
      int dir = scan_of_moving_key(key) == scan_left ? -1 : +1;
      if (pulled_down) return closing(dir < 0 ? Way::prev : Way::next);
      if (has(m, MNU_OMN)) target = nearest(m, 0, dir);
      else if (across) target = step(m, m.current, dir);
      break;
    }
    case scan_up:
    case scan_down: {
      int dir = scan_of_moving_key(key) == scan_up ? -1 : +1;
      if (has(m, MNU_OMN)) target = nearest(m, dir, 0);
      else if (down) target = step(m, m.current, dir);
      else if (dir > 0 && m.current >= 0) {
        // A bar pulls the highlighted item's submenu down with Down.
        const Item &it = m.items[static_cast<std::size_t>(m.current)];
        if (it.enabled && it.submenu) return pull(m, nullptr);
      }
      break;
    }
    case scan_home: target = settle(m, 0); break;
    case scan_end: target = step(m, 0, -1); break;
    default:
      if (has(m, MNU_NQS)) return stay();
      for (int i = 0; i < static_cast<int>(m.items.size()); ++i) {
        const Item &it = m.items[static_cast<std::size_t>(i)];
        if (!it.enabled || !quick_matches(it, key)) continue;
        move_to(m, i);
        return choose(m);
      }
      return stay();
  }
  if (target < 0 || target == m.current) return stay();
  move_to(m, target);
  const Item &it = m.items[static_cast<std::size_t>(m.current)];
  if ((it.flags & ITM_PUL) && it.submenu) return pull(m, nullptr);
  return stay();
}

Outcome Runner::choose(Menu &m) {
  if (m.current < 0) return stay();
  Item &it = m.items[static_cast<std::size_t>(m.current)];
  if (!it.enabled) return stay();
  const int tag = it.tag;
  if (it.select) {
    if (it.flags & ITM_BEF) {
      // The menu goes first; the level stays on the path so that the select
      // function still reads this item's tag.
      leave(m);
      if (m.handle > 0 && Wactivate(m.handle) == 0) Wclose();
      m.handle = -1;
      it.select();
      return (it.flags & ITM_ALL) ? closing(Way::all, tag) : chosen_up(tag);
    }
    it.select();
    activate(m);
    if (it.flags & ITM_ALL) return closing(Way::all, tag);
    if (it.flags & ITM_AFT) return chosen_up(tag);
    if (it.submenu) return pull(m, nullptr);
    return stay();
  }
  if (it.submenu) return pull(m, nullptr);
  return closing(Way::all, tag);
}

// Pulls the current item's submenu down and runs it; a pull-down that asks
// for its neighbour moves the bar and pulls the neighbour's submenu down.
Outcome Runner::pull(Menu &m, const Outcome *go) {
  for (;;) {
    Item &it = m.items[static_cast<std::size_t>(m.current)];
    if (!it.submenu) return stay();
    // One description line: a submenu with descriptions of its own takes
    // this menu's off it while it runs, and this one comes back after.
    Menu &sub = *it.submenu;
    if (sub.has_desc) close_description(m);
    Outcome r = open_menu(sub, go);
    go = nullptr;
    if (sub.has_desc) show_description(m);
    activate(m);
    if (r.way == Way::prev || r.way == Way::next) {
      int j = step(m, m.current, r.way == Way::prev ? -1 : +1);
      if (j < 0 || j == m.current) return stay();
      move_to(m, j);
      continue;
    }
    if (r.way == Way::up) return stay();
    return r;
  }
}

MenuState &ms() { return state().menus; }

// The items of the innermost running tree with that tag get `enabled`.
int set_enabled(int tag, bool enabled) {
  if (ms().runs.empty()) {
    state().error = ERR_SEQ;
    return ERR_SEQ;
  }
  bool found = false;
  auto visit = [&](auto &self, Menu &m) -> void {
    for (int i = 0; i < static_cast<int>(m.items.size()); ++i) {
      Item &it = m.items[static_cast<std::size_t>(i)];
      if (it.tag == tag) {
        found = true;
        if (it.enabled != enabled) {
          it.enabled = enabled;
          if (m.handle > 0) {
            if (Wactive() == m.handle) draw_item(m, i);
            else m.dirty = true;
          }
        }
      }
      if (it.submenu) self(self, *it.submenu);
    }
  };
  visit(visit, *ms().runs.back()->root);
  if (!found) {
    state().error = ERR_ARG;
    return ERR_ARG;
  }
  return ERR_NUL;
}

int run_tree() {
  MenuState &s = ms();
  std::unique_ptr<Menu> tree = std::move(s.tree);
  bool complete = tree && s.open.empty();
  s.open.clear();
  if (!complete) return fail(ERR_SEQ);
  if (need_running() < 0) return -1;

  Run run;
  run.root = tree.get();
  s.runs.push_back(&run);
  int old_context = state().mouse.context;
  state().mouse.context = MS_MENU;
  int old_help = set_help_category(0);
  CurPush();
  CurHide();
  // Restores what the run changed however it ends.
  struct Restore {
    Run &run;
    int context, help;
    ~Restore() {
      CurPop();
      set_help_category(help);
      state().mouse.context = context;
      auto &runs = state().menus.runs;
      if (!runs.empty() && runs.back() == &run) runs.pop_back();
    }
  } restore{run, old_context, old_help};

  Outcome r = Runner(run).open_menu(*tree, nullptr);
  switch (r.way) {
    case Way::all: return r.tag;
    case Way::up: return r.chosen ? r.tag : -1;
    default: return -1;
  }
}

}  // namespace
}  // namespace kit::menu

using namespace kit::menu;

extern "C" {

int MnuGet(void) {
  try {
    return run_tree();
  } catch (const std::bad_alloc &) {
    return kit::fail(ERR_MEM);
  }
}

int MnuTag(void) {
  auto &runs = ms().runs;
  if (runs.empty() || runs.back()->levels.empty()) return -1;
  const Menu &m = *runs.back()->levels.back();
  return m.current >= 0 ? m.items[static_cast<std::size_t>(m.current)].tag : -1;
}

int ItmEnable(int tag) { return set_enabled(tag, true); }

int ItmDisable(int tag) { return set_enabled(tag, false); }

}  // extern "C"

// entry.cpp - entry forms: EntDef and the calls that define a form, and
// EntGet, which runs it.
//
// Buffers.  The kit edits the caller's buffers in place: every function the
// form calls (before, after, validate, the EntKey reader, bound keys, help)
// and everything they call see each field's text as it stands, blank-padded
// to the field's width while the cursor is in the field.  EntGet copies every
// buffer when it starts and puts the copies back when the form is left with
// Esc, so Esc leaves them as they were before the form, whatever was typed or
// written into them meanwhile.  A program that writes a buffer itself while
// the form runs needs nothing more: before reading each key the form compares
// every field with what it shows and redraws what changed, and the field with
// the cursor continues from the new text (the cursor stays where it was, cut
// to the field).  FldUpd redraws a field at once, for a program that wants it
// seen before the form reads its next key.
//
// Moving.  The cursor leaves a field only when it passes its checks, in this
// order: FLD_REQ refuses a blank text, the validate function refuses with a
// nonzero answer; then the text is justified (FLD_LJS, FLD_RJS, numbers) and
// trimmed (FLD_TRM), and the after function runs.  Entering a field sets the
// help category to the field's, puts the cursor on its first position,
// offers the text for change (FLD_CHG) and runs the before function.
// Accepting the form (Enter on the last field, Ctrl-Enter anywhere) leaves
// the current field the same way, then refuses while another field with
// FLD_REQ is blank (the cursor goes there); the other fields' validate
// functions ran when the cursor left them and are not called again.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/kit_state.h"
#include "form/field_edit.h"
#include "form/keycodes.h"

namespace kit::form {

namespace {

State &form_state() { return kit::state().form; }

// The text of a buffer: width characters, a NUL ending it early reads as
// blanks (a trimmed field).
std::string read_text(const Field &f) {
  auto n = static_cast<std::size_t>(f.pic.width());
  std::string text(n, ' ');
  for (std::size_t i = 0; i < n && f.buffer[i] != '\0'; ++i) text[i] = f.buffer[i];
  return text;
}

void write_text(const Field &f, std::string_view text) {
  auto n = static_cast<std::size_t>(f.pic.width());
  std::memset(f.buffer, 0, n + 1);
  std::memcpy(f.buffer, text.data(), std::min(n, text.size()));
}

bool enabled(const Field &f) { return !(f.flags & FLD_DIS); }

bool valid_attr(int attr) { return attr >= 0 && attr <= 0xFF; }

}  // namespace

class Runner {
 public:
  explicit Runner(FormDef def) : def_(std::move(def)), insert_(def_.insert) {}

  int run(int start);
  int current_number() const { return cur_ >= 0 ? field(cur_).number : -1; }
  bool has_number(int number) const { return index_of(number) >= 0; }
  void update(int number);

 private:
  enum class Step { go_on, accepted, escaped, broken };

  const Field &field(int i) const { return def_.fields[static_cast<std::size_t>(i)]; }
  int count() const { return static_cast<int>(def_.fields.size()); }
  int index_of(int number) const {
    for (int i = 0; i < count(); ++i)
      if (field(i).number == number) return i;
    return -1;
  }
  int next_enabled(int from, int step, bool wrap) const;
  int row_neighbour(int step) const;
  int last_enabled() const { return next_enabled(count(), -1, false); }

  void draw(int i, bool force);
  void refresh();
  void place_cursor();
  int read_key(bool &consumed);
  Step handle(int key);
  bool leave();
  void enter(int i);
  bool move_to(int i);
  bool accept();
  bool click(int row, int col);
  void sync_current();

  FormDef def_;
  bool insert_;
  int cur_ = -1;                       // index of the field with the cursor
  FieldEdit edit_;                     // the current field's editing state
  std::vector<std::string> shown_;     // what each field shows now
  int ended_key_ = 0;                  // the key that ended the form
};

int Runner::next_enabled(int from, int step, bool wrap) const {
  for (int n = 0, i = from + step; n < count(); ++n, i += step) {
    if (i < 0 || i >= count()) {
      if (!wrap) return -1;
      i = (i + count()) % count();
    }
    if (enabled(field(i))) return i;
  }
  return -1;
}

// EntOpt updown: the nearest enabled field on the closest row above
// (step -1) or below (+1), by column distance.
int Runner::row_neighbour(int step) const {
  const Field &here = field(cur_);
  int best = -1;
  for (int i = 0; i < count(); ++i) {
    const Field &f = field(i);
    if (!enabled(f) || (f.row - here.row) * step <= 0) continue;
    if (best < 0) {
      best = i;
      continue;
    }
    const Field &b = field(best);
    int d_row = std::abs(f.row - here.row) - std::abs(b.row - here.row);
    int d_col = std::abs(f.col - here.col) - std::abs(b.col - here.col);
    if (d_row < 0 || (d_row == 0 && d_col < 0)) best = i;
  }
  return best;
}

void Runner::draw(int i, bool force) {
  const Field &f = field(i);
  std::string text = i == cur_ ? edit_.text : read_text(f);
  std::string shown = show_picture(f.pic, text, (f.flags & FLD_PAS) != 0);
  auto &last = shown_[static_cast<std::size_t>(i)];
  if (!force && shown == last) return;
  if (Wactive() != def_.window && Wactivate(def_.window) != 0) return;
  int input_attr = enabled(f) ? def_.field_attr : def_.disabled_attr;
  // Runs of literal text and of input positions, each in its attribute.
  std::size_t k = 0;
  while (k < shown.size()) {
    bool input = f.pic.elements[k].input;
    std::size_t end = k;
    while (end < shown.size() && f.pic.elements[end].input == input) ++end;
    std::string run = shown.substr(k, end - k);
    Wprts(f.row, f.col + static_cast<int>(k), input ? input_attr : def_.window_attr, run.c_str());
    k = end;
  }
  last = shown;
}

void Runner::sync_current() {
  if (cur_ < 0) return;
  std::string now = read_text(field(cur_));
  if (now != edit_.text) {
    edit_.text = now;
    edit_.cursor = std::min(edit_.cursor, field(cur_).pic.width());
  }
}

void Runner::refresh() {
  sync_current();
  for (int i = 0; i < count(); ++i) draw(i, false);
  place_cursor();
}

void Runner::place_cursor() {
  if (cur_ < 0) return;
  const Window *w = kit::find_window(def_.window);
  if (!w) return;
  const Field &f = field(cur_);
  int at = edit_.cursor < f.pic.width() ? f.pic.input_at[static_cast<std::size_t>(edit_.cursor)]
                                        : f.pic.input_at.back() + 1;
  CurSet(w->top + w->in_top() + f.row, std::min(w->left + w->in_left() + f.col + at, kit::state().cols - 1));
  CurShape(insert_ ? CUR_HALF : CUR_LINE);
}

// `consumed`: the key was a click that took the cursor to a field.
int Runner::read_key(bool &consumed) {
  int key = def_.get_key ? def_.get_key() : KeyGet();
  consumed = false;
  if (key >= 0 && KeySource() == KEY_SRC_MOUSE && kit::state().mouse.mode[MS_FORM] == 2) {
    const MouseState &m = kit::state().mouse;
    consumed = click(m.last_row, m.last_col);
  }
  return key;
}

// Mouse mode 2: a click on a field takes the cursor there, to the clicked
// position; the click's key then does nothing more.
bool Runner::click(int row, int col) {
  const Window *w = kit::find_window(def_.window);
  if (!w) return false;
  int r = row - w->top - w->in_top(), c = col - w->left - w->in_left();
  for (int i = 0; i < count(); ++i) {
    const Field &f = field(i);
    if (!enabled(f) || f.row != r || c < f.col || c >= f.col + f.pic.display_width()) continue;
    if (i != cur_ && !move_to(i)) return true;
    int pos = 0;
    while (pos + 1 < f.pic.width() && f.pic.input_at[static_cast<std::size_t>(pos + 1)] <= c - f.col) ++pos;
    edit_.cursor = pos;
    edit_.offered = false;
    return true;
  }
  return false;
}

bool Runner::leave() {
  if (cur_ < 0) return true;
  const Field &f = field(cur_);
  write_text(f, edit_.text);
  if ((f.flags & FLD_REQ) && is_blank(edit_.text)) return false;
  if (f.validate && f.validate(f.buffer) != 0) {
    sync_current();
    return false;
  }
  write_text(f, stored_text(leave_text(read_text(f), f.flags), f.flags));
  // The after function still sees its field as the current one (FldCur).
  edit_.text = read_text(f);
  if (f.after) f.after();
  const int left = cur_;
  cur_ = -1;
  draw(left, false);
  return true;
}

void Runner::enter(int i) {
  cur_ = i;
  const Field &f = field(i);
  HlpCat(f.help);
  edit_ = FieldEdit{.pic = &f.pic,
                    .text = read_text(f),
                    .cursor = 0,
                    .insert = insert_,
                    .offered = f.mode == FLD_CHG,
                    .flags = f.flags,
                    .separators = def_.separators};
  write_text(f, edit_.text);  // blank-padded while the cursor is in it
  draw(i, false);
  place_cursor();
  if (f.before) f.before();
  sync_current();
}

bool Runner::move_to(int i) {
  if (i < 0 || i == cur_) return i >= 0;
  if (!leave()) return false;
  enter(i);
  return true;
}

bool Runner::accept() {
  const int accepted_on = cur_;
  if (!leave()) return false;
  for (int i = 0; i < count(); ++i) {
    const Field &f = field(i);
    if (enabled(f) && (f.flags & FLD_REQ) && is_blank(read_text(f))) {
      enter(i);
      return false;
    }
  }
  // Every field leaves the form justified and trimmed as its flags say.
  for (const Field &f : def_.fields) write_text(f, stored_text(leave_text(read_text(f), f.flags), f.flags));
  cur_ = accepted_on;
  return true;
}

Runner::Step Runner::handle(int raw) {
  const int key = keys::normal(raw);
  if (key == keys::esc) return Step::escaped;
  if (key == keys::ctrl_enter) return accept() ? Step::accepted : Step::go_on;
  if (cur_ < 0) {
    // No field can take the cursor: the form only waits to be ended.
    if (key == keys::enter) return Step::accepted;
    return Step::go_on;
  }
  for (int i = 0; i < count(); ++i)
    if (field(i).hot_key != 0 && field(i).hot_key == raw && enabled(field(i))) {
      move_to(i);
      return Step::go_on;
    }
  switch (key) {
    case keys::enter:
      if (cur_ == last_enabled()) return accept() ? Step::accepted : Step::go_on;
      move_to(next_enabled(cur_, 1, false));
      return Step::go_on;
    case keys::tab:
      move_to(next_enabled(cur_, 1, true));
      return Step::go_on;
    case keys::shift_tab:
      move_to(next_enabled(cur_, -1, true));
      return Step::go_on;
    case keys::up:
      move_to(def_.updown ? row_neighbour(-1) : next_enabled(cur_, -1, true));
      return Step::go_on;
    case keys::down:
      move_to(def_.updown ? row_neighbour(1) : next_enabled(cur_, 1, true));
      return Step::go_on;
    case keys::ins:
      insert_ = !insert_;
      edit_.insert = insert_;
      edit_.offered = false;
      return Step::go_on;
    default:
      break;
  }
  const Field &f = field(cur_);
  if (edit_key(edit_, key)) {
    write_text(f, edit_.text);
    return Step::go_on;
  }
  if (unsigned char ch = keys::typed_char(raw)) {
    Typed t = type_char(edit_, ch);
    if (t != Typed::refused) write_text(f, edit_.text);
    // A full field goes on to the next one (none after the last).
    if (t == Typed::filled && !(f.flags & FLD_NWR)) {
      int next = next_enabled(cur_, 1, false);
      if (next >= 0) move_to(next);
    }
  }
  return Step::go_on;
}

void Runner::update(int number) {
  int i = index_of(number);
  if (i < 0) return;
  if (i == cur_) sync_current();
  draw(i, true);
  place_cursor();
}

int Runner::run(int start) {
  KitState &st = kit::state();
  // Raw copies, NULs included: Esc puts back exactly what was there.
  std::vector<std::string> saved;
  for (const Field &f : def_.fields) saved.emplace_back(f.buffer, static_cast<std::size_t>(f.pic.width()) + 1);
  for (const Field &f : def_.fields)
    if (f.mode == FLD_INI) write_text(f, std::string(static_cast<std::size_t>(f.pic.width()), ' '));
  shown_.assign(def_.fields.size(), std::string());

  CurPush();
  CurShow();
  const int old_category = state().help.category;
  const int old_context = st.mouse.context;
  st.mouse.context = MS_FORM;
  form_state().running.push_back(this);

  for (int i = 0; i < count(); ++i) draw(i, true);
  int first = index_of(start);
  if (first < 0 || !enabled(field(first))) first = next_enabled(-1, 1, false);
  if (first >= 0) enter(first);

  Step step = Step::go_on;
  while (step == Step::go_on) {
    refresh();
    bool consumed = false;
    int key = read_key(consumed);
    if (key < 0) {
      step = Step::broken;
      break;
    }
    if (consumed) continue;
    ended_key_ = key;
    step = handle(key);
  }

  int result = step == Step::accepted ? (cur_ >= 0 ? field(cur_).number : start) : -1;
  if (step != Step::accepted) {
    for (std::size_t i = 0; i < def_.fields.size(); ++i)
      std::memcpy(def_.fields[i].buffer, saved[i].data(), saved[i].size());
    cur_ = -1;
    for (int i = 0; i < count(); ++i) draw(i, false);
  }
  if (def_.terminator) *def_.terminator = ended_key_;
  // Callers close "the active window" after a form: make that the form's.
  if (kit::find_window(def_.window) && Wactive() != def_.window) Wactivate(def_.window);

  // The kit may have been ended and started again by a called function;
  // only what is still ours is put back.
  auto &running = form_state().running;
  std::erase(running, this);
  kit::state().mouse.context = old_context;
  state().help.category = old_category;
  CurPop();
  return result;
}

}  // namespace kit::form

using namespace kit;
using namespace kit::form;

namespace {

// The definition the Ent and Fld calls add to, or the error for none.
int need_definition(kit::form::FormDef *&def) {
  if (!kit::running()) return ERR_INI;
  auto &d = form_state().defining;
  if (!d) return ERR_SEQ;
  def = &*d;
  return ERR_NUL;
}

int need_field(kit::form::Field *&f) {
  kit::form::FormDef *def = nullptr;
  if (int err = need_definition(def)) return err;
  if (def->fields.empty()) return ERR_SEQ;
  f = &def->fields.back();
  return ERR_NUL;
}

// Definition calls record their error for KitError as well.
int definition_result(int err) {
  if (err != ERR_NUL) kit::state().error = err;
  return err;
}

}  // namespace

extern "C" {

int EntDef(int window_attr, int field_attr, int field_count) {
  if (!kit::running()) return definition_result(ERR_INI);
  if (!valid_attr(window_attr) || !valid_attr(field_attr) || field_count < 0) return definition_result(ERR_ARG);
  int window = Wactive();
  if (window < 0) return definition_result(ERR_WIN);
  // A definition never run is dropped: EntDef always starts afresh.
  form_state().defining = kit::form::FormDef{
      .window = window, .window_attr = window_attr, .field_attr = field_attr,
      .disabled_attr = window_attr, .declared = field_count, .fields = {}};
  return ERR_NUL;
}

int EntFld(int row, int col, char *buffer, const char *picture, int flags, int number, int mode,
           KVVALID validate, int help) {
  kit::form::FormDef *def = nullptr;
  if (int err = need_definition(def)) return definition_result(err);
  if (static_cast<int>(def->fields.size()) >= def->declared) return definition_result(ERR_CNT);
  if (!buffer || mode < FLD_INI || mode > FLD_CND) return definition_result(ERR_ARG);
  auto pic = picture ? kit::form::parse_picture(picture) : std::nullopt;
  if (!pic) return definition_result(ERR_PIC);
  const kit::Window *w = kit::find_window(def->window);
  if (!w) return definition_result(ERR_WIN);
  if (row < 0 || col < 0 || row >= w->in_height() || col + pic->display_width() > w->in_width())
    return definition_result(ERR_POS);
  def->fields.push_back(kit::form::Field{.row = row, .col = col, .buffer = buffer, .pic = std::move(*pic),
                                         .flags = flags & 0xFFFF, .number = number, .mode = mode,
                                         .validate = validate, .help = help});
  return ERR_NUL;
}

int FldFun(KVFN before, KVFN after) {
  kit::form::Field *f = nullptr;
  if (int err = need_field(f)) return definition_result(err);
  f->before = before;
  f->after = after;
  return ERR_NUL;
}

int FldKey(int key) {
  kit::form::Field *f = nullptr;
  if (int err = need_field(f)) return definition_result(err);
  if (key < 0 || key > 0xFFFF) return definition_result(ERR_ARG);
  f->hot_key = key;
  return ERR_NUL;
}

int EntSep(const char *separators) {
  kit::form::FormDef *def = nullptr;
  if (int err = need_definition(def)) return definition_result(err);
  if (!separators) return definition_result(ERR_ARG);
  def->separators = separators;
  return ERR_NUL;
}

int EntKey(KVGETKEY get_key, int *terminator) {
  kit::form::FormDef *def = nullptr;
  if (int err = need_definition(def)) return definition_result(err);
  def->get_key = get_key;
  def->terminator = terminator;
  return ERR_NUL;
}

int EntDis(int attr) {
  kit::form::FormDef *def = nullptr;
  if (int err = need_definition(def)) return definition_result(err);
  if (!valid_attr(attr)) return definition_result(ERR_ARG);
  def->disabled_attr = attr;
  return ERR_NUL;
}

int EntOpt(int insert, int updown) {
  kit::form::FormDef *def = nullptr;
  if (int err = need_definition(def)) return definition_result(err);
  def->insert = insert != 0;
  def->updown = updown != 0;
  return ERR_NUL;
}

int EntGet(int start) {
  if (need_running() < 0) return -1;
  auto &defining = form_state().defining;
  if (!defining) return fail(ERR_SEQ);
  if (!kit::find_window(defining->window)) {
    defining.reset();
    return fail(ERR_WIN);
  }
  kit::form::Runner runner(std::move(*defining));
  defining.reset();
  return runner.run(start);
}

int FldCur(void) {
  if (!kit::running() || form_state().running.empty()) return -1;
  return form_state().running.back()->current_number();
}

int FldUpd(int number) {
  if (need_running() < 0) return -1;
  auto &running = form_state().running;
  for (auto it = running.rbegin(); it != running.rend(); ++it)
    if ((*it)->has_number(number)) {
      (*it)->update(number);
      return 0;
    }
  return fail(running.empty() ? ERR_SEQ : ERR_ARG);
}

int PicWidth(const char *picture) { return picture ? kit::form::picture_width(picture) : 0; }

}  // extern "C"

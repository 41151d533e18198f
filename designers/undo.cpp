// designers/undo.cpp - the undo and redo commands, the change recorder of
// the main loop and the setting aside of closed objects.
//
// A step moves between an object's undo and redo stacks; what it does
// depends on its kind:
//
//   change  the object's records become the step's image, the step keeps
//           the records they replaced; the window is drawn again
//   make    undo takes the object off the screen and sets it aside; redo
//           brings it back
//   close   undo brings the set-aside object back; redo sets it aside again
//
// A step that cannot be taken (its window would not fit on the screen, an
// object of that name is open again, memory ran out) stays where it is and
// the bottom line says why.
#include "designers/undo.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "designers/placing.h"
#include "designers/window_designer.h"
#include "kvkit.h"
#include "store/current.h"
#include "store/project_model.h"

namespace designers {

namespace {

using store::OpenDesign;
using store::HistoryStep;
using store::StepKind;

enum class Way { undo, redo };

std::deque<HistoryStep> &steps(store::History &h, Way way) { return way == Way::undo ? h.undo : h.redo; }

template <class Fn>
void each_present(Fn fn)
{
    store::Current &state = store::current();
    for (auto &w : state.open_windows)
        if (w && w->record)
            fn(store::design_of(*w));
    for (auto &f : state.open_forms)
        if (f && f->window && f->window->record)
            fn(store::design_of(*f));
    for (auto &m : state.open_menus)
        if (m && m->window && m->window->record)
            fn(store::design_of(*m));
}

bool is_present(const store::WindowObject *w)
{
    bool found = false;
    each_present([&](const OpenDesign &d) { found = found || d.window == w; });
    return found;
}

// The object the hit test made current, when it is open.
OpenDesign current_design()
{
    const store::Current &state = store::current();
    OpenDesign d;
    if (state.current_kind == 0 && state.window)
        d = store::design_of(*state.window);
    else if (state.current_kind == 1 && state.menu)
        d = store::design_of(*state.menu);
    else if (state.current_kind == 2 && state.form)
        d = store::design_of(*state.form);
    return d && is_present(d.window) ? d : OpenDesign{};
}

// The step the object would take next, when it suits where the object is:
// only a set-aside object can be brought back, only an open one changed or
// set aside.
const HistoryStep *next_step(const OpenDesign &d, Way way, bool present)
{
    if (!d || !d.window->history)
        return nullptr;
    const auto &list = steps(*d.window->history, way);
    if (list.empty())
        return nullptr;
    const HistoryStep &step = list.back();
    const bool brings_back = step.kind == (way == Way::undo ? StepKind::close : StepKind::make);
    return brings_back != present ? &step : nullptr;
}

// Where the step to take is: an open object, or one set aside.
struct Target {
    OpenDesign design;
    std::size_t aside = 0;  // its place in Current::set_aside
    bool present = true;
};

bool find_target(Way way, Target &target)
{
    if (const OpenDesign d = current_design(); next_step(d, way, true)) {
        target = {.design = d};
        return true;
    }
    uint64_t latest = 0;
    bool found = false;
    each_present([&](const OpenDesign &d) {
        if (const HistoryStep *s = next_step(d, way, true); s && s->stamp > latest) {
            latest = s->stamp;
            target = {.design = d};
            found = true;
        }
    });
    auto &aside = store::current().set_aside;
    for (std::size_t i = 0; i < aside.size(); ++i) {
        const OpenDesign d = aside[i].design();
        if (const HistoryStep *s = next_step(d, way, false); s && s->stamp > latest) {
            latest = s->stamp;
            target = {.design = d, .aside = i, .present = false};
            found = true;
        }
    }
    return found;
}

// A window the screen as it is now can show (a step may come from another
// number of screen lines).
bool fits_screen(const store::WindowRecord &r)
{
    const int rows = VidRows(), cols = VidCols();
    if (r.bottom - r.top + 1 > rows || r.right - r.left + 1 > cols)
        return false;
    return r.centre != 0 || (r.bottom < rows && r.right < cols);
}

void close_window_of(store::WindowObject &w)
{
    if (w.record->handle > 0 && Wactivate(w.record->handle) == 0)
        Wclose();
    w.record->handle = -1;
}

void forget_selection(store::Current &state)
{
    state.string = nullptr;
    state.field = nullptr;
    state.item = nullptr;
    state.selection_index = -1;
    state.last_hit_window = -1;
}

// The object becomes the current one (what a step changes is what the
// user looks at next) and its window is opened afresh from its records.
void show(const OpenDesign &d)
{
    store::Current &state = store::current();
    close_window_of(*d.window);
    state.window = d.window;
    state.window_record = d.window->record.get();
    state.form = d.form;
    state.form_record = d.form ? d.form->record.get() : nullptr;
    state.menu = d.menu;
    state.menu_record = d.menu ? d.menu->record.get() : nullptr;
    state.current_kind = state.selection_kind = d.kind();
    forget_selection(state);
    window_redisplay(*d.window);
}

// Takes an open object off the screen and out of its open list.
store::SetAside take_out(const OpenDesign &d)
{
    store::Current &state = store::current();
    close_window_of(*d.window);
    if (state.window == d.window) {
        state.window = nullptr;
        state.window_record = nullptr;
        state.form = nullptr;
        state.form_record = nullptr;
        state.menu = nullptr;
        state.menu_record = nullptr;
        state.current_kind = state.selection_kind = -1;
        forget_selection(state);
    }
    store::SetAside out;
    if (d.form) {
        if (auto taken = state.open_forms.take(open_position(state.open_forms, d.form)))
            out.form = std::move(*taken);
    } else if (d.menu) {
        if (auto taken = state.open_menus.take(open_position(state.open_menus, d.menu)))
            out.menu = std::move(*taken);
    } else if (auto taken = state.open_windows.take(open_position(state.open_windows, d.window))) {
        out.window = std::move(*taken);
    }
    return out;
}

void set_aside(store::SetAside object)
{
    auto &aside = store::current().set_aside;
    aside.push_back(std::move(object));
    while (aside.size() > store::set_aside_limit)
        aside.pop_front();
}

std::string name_of(const store::WindowRecord &r)
{
    std::string name(r.key.owner, ::strnlen(r.key.owner, store::name_length));
    name.erase(name.find_last_not_of(' ') + 1);
    return name;
}

// Why a set-aside object cannot come back, or "" when it can.  An object
// whose stored records were deleted meanwhile comes back as never stored.
std::string bring_back_refusal(const OpenDesign &d)
{
    const std::string name = name_of(*d.window->record);
    if (store::name_in_use(name))
        return "an object named " + name + " is open";
    const bool stored = store::stored_name(name) != 0;
    if (d.window->changed & store::changed_never_stored) {
        if (stored)
            return "an object named " + name + " is stored";
    } else if (!stored) {
        constexpr uint16_t everything = 0x00FF | store::changed_never_stored;
        d.window->changed |= everything;
        d.window->history->saved_changed |= everything;
    }
    if (!fits_screen(*d.window->record))
        return "its window does not fit on this screen";
    return {};
}

void bring_back(store::SetAside object)
{
    store::Current &state = store::current();
    const OpenDesign d = object.design();
    if (object.form)
        state.open_forms.append(std::move(object.form));
    else if (object.menu)
        state.open_menus.append(std::move(object.menu));
    else
        state.open_windows.append(std::move(object.window));
    show(d);
}

// Takes the step: answers "" or why it could not be taken.
std::string take_step(Way way, const Target &target)
{
    const OpenDesign d = target.design;
    store::History &h = *d.window->history;
    auto &from = steps(h, way);
    auto &to = steps(h, way == Way::undo ? Way::redo : Way::undo);
    HistoryStep step = from.back();
    switch (step.kind) {
    case StepKind::change: {
        if (!fits_screen(step.image.window))
            return "the window would not fit on this screen";
        store::ObjectImage now = store::image_of(d);
        if (!store::put_image(d, step.image))
            return "there is not enough memory";
        const uint16_t changed_now = d.window->changed;
        d.window->changed = store::changed_for(h, step);
        step.image = std::move(now);
        step.changed = changed_now;
        step.saves = h.saves;
        show(d);
        break;
    }
    case StepKind::make:
    case StepKind::close:
        if (target.present) {
            set_aside(take_out(d));
        } else {
            if (std::string why = bring_back_refusal(d); !why.empty())
                return why;
            auto &aside = store::current().set_aside;
            store::SetAside object = std::move(aside[target.aside]);
            aside.erase(aside.begin() + static_cast<std::ptrdiff_t>(target.aside));
            bring_back(std::move(object));
        }
        break;
    }
    from.pop_back();
    step.stamp = store::next_stamp();
    to.push_back(std::move(step));
    return {};
}

void run(Way way)
{
    const char *done = way == Way::undo ? "Undone: " : "Redone: ";
    const char *cannot = way == Way::undo ? "Cannot undo " : "Cannot redo ";
    Target target;
    if (!find_target(way, target)) {
        note_on_bottom_line(way == Way::undo ? "Nothing to undo" : "Nothing to redo");
        return;
    }
    const std::string what = steps(*target.design.window->history, way).back().what;
    if (const std::string why = take_step(way, target); !why.empty())
        note_on_bottom_line(cannot + what + ": " + why + ".");
    else
        note_on_bottom_line(done + what);
}

void let_go_object(store::SetAside object)
{
    const OpenDesign d = object.design();
    if (!d || d.window->changed == 0)
        return;  // nothing unsaved: freed with `object`
    d.window->record->handle = -1;
    store::record_closed(d);
    set_aside(std::move(object));
}

}  // namespace

ChangeRecorder::ChangeRecorder()
{
    each_present([this](const OpenDesign &d) { present_.push_back(d.window); });
    started_ = store::current().history_clock;
    target_ = current_design();
    if (target_) {
        before_ = store::image_of(target_);
        before_changed_ = target_.window->changed;
    }
}

void ChangeRecorder::finish()
{
    // The command may have freed the object (closed it, or the project):
    // only an object still open is looked at.
    if (target_.window && is_present(target_.window) && target_.window->record &&
        std::memcmp(target_.window->record->key.owner, before_.window.key.owner,
                    sizeof before_.window.key.owner) == 0) {
        const store::History *h = target_.window->history.get();
        const bool stepped = h && !h->undo.empty() && h->undo.back().stamp > started_;
        const store::ObjectImage after = store::image_of(target_);
        if (!stepped && store::image_differences(before_, after) != 0) {
            std::string what = store::change_name(before_, after);
            store::record_change(target_, std::move(before_), before_changed_, std::move(what));
        }
    }
    target_ = {};
    each_present([this](const OpenDesign &d) {
        const bool new_one =
            std::find(present_.begin(), present_.end(), d.window) == present_.end();
        if (new_one && !d.window->history && (d.window->changed & store::changed_never_stored))
            store::record_made(d);
    });
}

void undo_command() { run(Way::undo); }

void redo_command() { run(Way::redo); }

void let_go(std::unique_ptr<store::WindowObject> window)
{
    let_go_object({.window = std::move(window)});
}

void let_go(std::unique_ptr<store::FormObject> form) { let_go_object({.form = std::move(form)}); }

void let_go(std::unique_ptr<store::MenuObject> menu) { let_go_object({.menu = std::move(menu)}); }

}  // namespace designers

// store/history.h - the undo history of the objects being designed.
//
// Every change to a design is kept as an image of the object's records from
// before the change; undoing it puts that image back and keeps the image it
// replaced for redoing.  One mechanism serves every command: the records
// are compared, not the commands retraced.  Making an object and closing it
// with unsaved changes are steps of its history too: undoing the making sets
// the object aside, undoing the closing brings it back.  Objects set aside
// wait in Current::set_aside with their histories.
//
// The history belongs to the object (its window object holds it): it stays
// across a save and goes when the object is closed for good.  It also keeps
// the object's records as they were last stored, so that the changed flags
// follow undo and redo: back at the stored records they are what they were
// then (0 after a save); at a state from since the last save they are what
// they were in that state; at one from before it they name every part that
// differs from the stored records.
//
// Images leave out what is not design: the kit handle of the window, the
// sub-record counts that only saving sets, and the order of the lists
// (generating code sorts them; their sequence numbers identify records).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "store/records.h"

namespace store {

// One object being designed: a stand-alone window, or a form or a menu
// with its window.
struct OpenDesign {
    WindowObject* window = nullptr;  // the object's window (a form's, a menu's)
    FormObject* form = nullptr;      // set for a form
    MenuObject* menu = nullptr;      // set for a menu
    // The current_kind of the object: 0 window, 1 menu, 2 form.
    int kind() const { return form ? 2 : menu ? 1 : 0; }
    explicit operator bool() const { return window && window->record; }
};

OpenDesign design_of(WindowObject& window);
OpenDesign design_of(FormObject& form);
OpenDesign design_of(MenuObject& menu);

// The records of one object as they stand.
struct ObjectImage {
    WindowRecord window{};
    std::vector<StringRecord> strings;
    std::vector<FuncKeyRecord> func_keys;
    std::optional<FormRecord> form;
    std::vector<FieldRecord> fields;
    std::optional<MenuRecord> menu;
    std::vector<MenuItemRecord> items;
};

ObjectImage image_of(const OpenDesign& design);

// Puts an image's records into the object: the owner records in their
// blocks (their window handle and sub-record counts kept), the lists built
// anew.  false when memory ran out; the object is then as it was.
bool put_image(const OpenDesign& design, const ObjectImage& image);

// The changed-flag bits of the parts in which two images differ.
uint16_t image_differences(const ObjectImage& a, const ObjectImage& b);

// What a change from `before` to `after` did, in a few words ("move text",
// "size window", "add field", ...), for the bottom line of undo and redo.
std::string change_name(const ObjectImage& before, const ObjectImage& after);

enum class StepKind {
    change,  // records changed; the image is the other side of the step
    make,    // the object was made: undone, it is set aside
    close,   // the object was closed unsaved: undone, it comes back
};

struct HistoryStep {
    StepKind kind = StepKind::change;
    std::string what;     // "move text", "make window", "close form", ...
    ObjectImage image{};  // change: the records the step puts back
    uint16_t changed = 0; // change: the changed flags that went with them
    uint32_t saves = 0;   // change: History::saves when they were taken
    uint64_t stamp = 0;   // when it was done, undone or redone, program-wide
};

// Steps each object keeps; the oldest go first.
inline constexpr std::size_t history_levels = 200;
// Objects closed unsaved that can still come back; the oldest go first.
inline constexpr std::size_t set_aside_limit = 20;

struct History {
    std::deque<HistoryStep> undo;  // oldest first; the next to undo last
    std::deque<HistoryStep> redo;  // the next to redo last
    ObjectImage saved;             // the records as last stored, or as made
                                   // or loaded before the first change
    uint16_t saved_changed = 0;    // the changed flags they had then
    uint32_t saves = 0;            // saves since the history began
};

// The object's history; made on first use with `base` (and the flags that
// went with it) as its stored records.
History& history_for(const OpenDesign& design, const ObjectImage& base, uint16_t base_changed);

// The changed flags an object has when a step puts its records back.
uint16_t changed_for(const History& history, const HistoryStep& step);

// Keeps the step "what" (records before the change and the flags they had)
// and forgets what could be redone: the object's redo steps and the objects
// whose making was undone.
void record_change(const OpenDesign& design, ObjectImage before, uint16_t before_changed,
                   std::string what);
// Keeps the step of making the object ("make window", ...), which starts
// its history with its records as they are now.
void record_made(const OpenDesign& design);
// Keeps the step of closing the object with unsaved changes ("close form",
// ...); the caller sets it aside.
void record_closed(const OpenDesign& design);
// After a save: the records as they stand are the stored ones.
void mark_saved(const OpenDesign& design);

// The next program-wide stamp.
uint64_t next_stamp();

// An object set aside: closed unsaved, or its making undone.
struct SetAside {
    std::unique_ptr<WindowObject> window = nullptr;  // a stand-alone window
    std::unique_ptr<FormObject> form = nullptr;
    std::unique_ptr<MenuObject> menu = nullptr;
    OpenDesign design();
};

}  // namespace store

// store/history.cpp - images of design objects, their comparison and the
// history steps that keep them.
#include "store/history.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "store/current.h"

namespace store {

// Copies the records of a window, form or menu into plain-value images, compares two images to
// find which parts differ and to name the change, and files undo steps built on them. A caller
// takes image_of before it alters a design and hands that image to record_change, which finds or
// starts the history held by the window object, drops redo steps, stamps the new step and trims
// the oldest. put_image goes the other way, and changed_for works out the flags that belong to the
// records it restores. The stamp clock and the objects set aside are shared through current(), so
// a step on one object can discard others.
void HistoryDeleter::operator()(History* history) const noexcept { delete history; }

OpenDesign design_of(WindowObject& window) { return {.window = &window}; }
OpenDesign design_of(FormObject& form) { return {.window = form.window.get(), .form = &form}; }
OpenDesign design_of(MenuObject& menu) { return {.window = menu.window.get(), .menu = &menu}; }

// The form and menu members bring their own window, so they are tried first; the window member
// counts only when both are null. An empty SetAside gives an OpenDesign that tests false.
OpenDesign SetAside::design()
{
    if (form)
        return design_of(*form);
    if (menu)
        return design_of(*menu);
    return window ? design_of(*window) : OpenDesign{};
}

namespace {

template <class Record>
std::vector<Record> copies_of(const RecordList<Record>& list)
{
    std::vector<Record> out;
    out.reserve(list.size());
    for (const auto& block : list)
        out.push_back(*block);
    return out;
}

// Stops at the first block that cannot be made or appended and leaves the list partly filled, so
// callers must build into a scratch list and not into the object's own.
template <class Record>
bool build_list(const std::vector<Record>& records, RecordList<Record>& list)
{
    for (const Record& record : records) {
        auto block = new_record<Record>();
        if (!block)
            return false;
        *block = record;
        if (!list.append(std::move(block)))
            return false;
    }
    return true;
}

// The records in ascending sequence number, the order saving keeps.
template <class Record>
std::vector<const Record*> by_sequence(const std::vector<Record>& records)
{
    std::vector<const Record*> out;
    for (const Record& record : records)
        out.push_back(&record);
    // The sort is stable, so records sharing a sequence number keep their list order. The result
    // points into `records`, which must outlive it.
    std::stable_sort(out.begin(), out.end(), [](const Record* a, const Record* b) {
        return a->key.sequence < b->key.sequence;
    });
    return out;
}

template <class Record>
bool same_bytes(const Record& a, const Record& b)
{
    // Compares the whole record, key and the bytes behind a text's NUL included, not just the
    // values a user sees.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

template <class Record>
bool same_lists(const std::vector<Record>& a, const std::vector<Record>& b)
{
    if (a.size() != b.size())
        return false;
    // Pairing by sequence number makes list order irrelevant: lists numbered 3, 1 and 1, 3 match
    // if the records do, while 1, 2 and 1, 3 differ, because the number is part of the compared
    // bytes.
    const auto sa = by_sequence(a), sb = by_sequence(b);
    for (std::size_t i = 0; i < sa.size(); ++i)
        if (!same_bytes(*sa[i], *sb[i]))
            return false;
    return true;
}

// The owner records without what is not design.
WindowRecord design_part(WindowRecord r)
{
    // An image does carry the handle and counts; they are blanked here, in a by-value copy, so
    // that showing a window again or saving it does not look like a design change.
    r.handle = 0;
    r.string_count = 0;
    r.key_count = 0;
    return r;
}

FormRecord design_part(FormRecord r)
{
    r.field_count = 0;
    return r;
}

MenuRecord design_part(MenuRecord r)
{
    r.item_count = 0;
    return r;
}

template <class Record>
bool same_owner(const std::optional<Record>& a, const std::optional<Record>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    // Both sides are present or both absent by now; two absent owners are equal, and that guards
    // the dereferences.
    return !a || same_bytes(design_part(*a), design_part(*b));
}

// The first record of `after` whose bytes differ from the record with the
// same sequence number in `before` (or that `before` lacks), with that one.
template <class Record>
std::pair<const Record*, const Record*> first_changed(const std::vector<Record>& before,
                                                      const std::vector<Record>& after)
{
    for (const Record* a : by_sequence(after)) {
        const Record* b = nullptr;
        for (const Record& candidate : before)
            if (candidate.key.sequence == a->key.sequence)
                b = &candidate;
        // The pair is (before, after), the order in which callers unpack it. Records found only in
        // `before` are not reported, since the walk follows `after`.
        if (!b || !same_bytes(*a, *b))
            return {b, a};
    }
    return {nullptr, nullptr};
}

bool moved(const auto& a, const auto& b) { return a.row != b.row || a.col != b.col; }

std::string window_change(const WindowRecord& b, const WindowRecord& a)
{
    // Size is tested ahead of position because dragging one edge also shifts a corner. With top 2
    // and bottom 10, a change to 3 and 11 keeps the height of 8 and is a move; a change to 2 and
    // 12 makes it 10 and is a resize.
    if (a.bottom - a.top != b.bottom - b.top || a.right - a.left != b.right - b.left)
        return "size window";
    if (a.top != b.top || a.left != b.left)
        return "move window";
    if (a.centre != b.centre)
        return "centre window";
    if (a.window_attr != b.window_attr || a.shadow_attr != b.shadow_attr)
        return "window colour";
    if (a.box_type != b.box_type || a.border_attr != b.border_attr)
        return "window border";
    if (std::memcmp(a.open_fn, b.open_fn, sizeof a.open_fn) != 0)
        return "open function";
    if (std::memcmp(a.title, b.title, sizeof a.title) != 0 || a.title_pos != b.title_pos ||
        a.title_attr != b.title_attr)
        return "window title";
    return "change window";
}

std::string text_change(const std::vector<StringRecord>& before,
                        const std::vector<StringRecord>& after)
{
    const auto [b, a] = first_changed(before, after);
    // With equal counts `b` is still null when one text was deleted and another added under a new
    // number.
    if (!a || !b)
        return "change text";
    // Unlike the comparison that picked this record, this one stops at the NUL, so leftover bytes
    // behind the text do not count as retyping.
    if (std::strncmp(a->text, b->text, sizeof a->text) != 0)
        return "retype text";
    if (a->centred != b->centred)
        return "centre text";
    if (moved(*a, *b))
        return "move text";
    return "recolour text";
}

}  // namespace

ObjectImage image_of(const OpenDesign& design)
{
    ObjectImage image;
    if (!design)
        return image;
    const WindowObject& w = *design.window;
    image.window = *w.record;
    image.strings = copies_of(w.strings);
    image.func_keys = copies_of(w.func_keys);
    // A part without its owner record leaves the optional empty and its list unread, which
    // put_image and same_owner take as "no such part".
    if (design.form && design.form->record) {
        image.form = *design.form->record;
        image.fields = copies_of(design.form->fields);
    }
    if (design.menu && design.menu->record) {
        image.menu = *design.menu->record;
        image.items = copies_of(design.menu->items);
    }
    return image;
}

bool put_image(const OpenDesign& design, const ObjectImage& image)
{
    if (!design)
        return false;
    WindowObject& w = *design.window;
    RecordList<StringRecord> strings;
    RecordList<FuncKeyRecord> keys;
    RecordList<FieldRecord> fields;
    RecordList<MenuItemRecord> items;
    // Every allocation happens before the object is touched, which is what lets a failure return
    // with nothing to roll back.
    if (!build_list(image.strings, strings) || !build_list(image.func_keys, keys) ||
        !build_list(image.fields, fields) || !build_list(image.items, items))
        return false;

    WindowRecord& r = *w.record;
    // The whole record is overwritten next, so the live values are saved first: the handle belongs
    // to the window as it is now, and loading uses the counts to decide whether to read
    // sub-records at all.
    const WindowRecord kept = r;
    r = image.window;
    r.handle = kept.handle;
    r.string_count = kept.string_count;
    r.key_count = kept.key_count;
    // The owner record is assigned in place and keeps its address, but the lists get new blocks: a
    // pointer held to an old text or key no longer refers to a record of this object.
    w.strings = std::move(strings);
    w.func_keys = std::move(keys);
    if (design.form && design.form->record && image.form) {
        FormRecord& f = *design.form->record;
        const int16_t count = f.field_count;
        f = *image.form;
        f.field_count = count;
        design.form->fields = std::move(fields);
    }
    if (design.menu && design.menu->record && image.menu) {
        MenuRecord& m = *design.menu->record;
        const int16_t count = m.item_count;
        m = *image.menu;
        m.item_count = count;
        design.menu->items = std::move(items);
    }
    return true;
}

uint16_t image_differences(const ObjectImage& a, const ObjectImage& b)
{
    uint16_t bits = 0;
    if (!same_bytes(design_part(a.window), design_part(b.window)))
        bits |= changed_window;
    if (!same_lists(a.strings, b.strings))
        bits |= changed_strings;
    if (!same_lists(a.func_keys, b.func_keys))
        bits |= changed_func_keys;
    if (!same_owner(a.form, b.form))
        bits |= changed_form;
    if (!same_lists(a.fields, b.fields))
        bits |= changed_fields;
    if (!same_owner(a.menu, b.menu))
        bits |= changed_menu;
    if (!same_lists(a.items, b.items))
        bits |= changed_items;
    return bits;
}

std::string change_name(const ObjectImage& before, const ObjectImage& after)
{
    const uint16_t bits = image_differences(before, after);
    auto count_change = [](std::size_t b, std::size_t a, const char* what) -> std::string {
        return std::string(a > b ? "add " : "delete ") + what;
    };
    // Counts are tested before the bits, so an addition or deletion names the step even if other
    // parts changed too: 3 texts before and 4 after give "add text".
    if (after.strings.size() != before.strings.size())
        return count_change(before.strings.size(), after.strings.size(), "text");
    if (after.fields.size() != before.fields.size())
        return count_change(before.fields.size(), after.fields.size(), "field");
    if (after.items.size() != before.items.size())
        return count_change(before.items.size(), after.items.size(), "item");
    // Function keys before the window record, whose key counter they move.
    if (bits & changed_func_keys)
        return "function keys";
    if (bits & changed_window)
        return window_change(before.window, after.window);
    if (bits & changed_strings)
        return text_change(before.strings, after.strings);
    if (bits & changed_fields) {
        const auto [b, a] = first_changed(before.fields, after.fields);
        if (a && b && moved(*a, *b))
            return "move field";
        if (a && b && a->order != b->order)
            return "field order";
        return "field properties";
    }
    if (bits & changed_items) {
        const auto [b, a] = first_changed(before.items, after.items);
        return a && b && moved(*a, *b) ? "move item" : "item properties";
    }
    if (bits & changed_form)
        return before.form && after.form && (before.form->flags & 1) != (after.form->flags & 1)
                   ? "field order"
                   : "form properties";
    if (bits & changed_menu)
        return "menu properties";
    // Each bit image_differences can set has returned above, so only two matching images get here.
    return "change";
}

// The clock is raised before it is read, so a later stamp is always larger and steps of different
// objects can be put in order.
uint64_t next_stamp() { return ++current().history_clock; }

History& history_for(const OpenDesign& design, const ObjectImage& base, uint16_t base_changed)
{
    WindowObject& w = *design.window;
    // `base` and its flags count only on the first call; an existing history ignores them. The
    // design must not be empty, which the callers check.
    if (!w.history) {
        w.history.reset(new History);
        w.history->saved = base;
        w.history->saved_changed = base_changed;
    }
    return *w.history;
}

uint16_t changed_for(const History& history, const HistoryStep& step)
{
    const uint16_t differences = image_differences(history.saved, step.image);
    if (differences == 0)
        return history.saved_changed;
    // Nothing was stored since: the flags are those the records had.
    if (step.saves == history.saves)
        return step.changed;
    // Flags that no comparison yields, such as changed_never_stored, survive through
    // saved_changed. After a save that is 0, so a step from before it whose texts alone differ
    // gives just changed_strings.
    return history.saved_changed | differences;
}

namespace {

// A new step: what could be redone is gone, here and for the objects whose
// making was undone (they have nothing left to undo).
void forget_redo(History& history)
{
    history.redo.clear();
    auto& aside = current().set_aside;
    // An object closed unsaved has its close step in `undo` and stays; one whose making was undone
    // has an empty list and is destroyed with its history.
    std::erase_if(aside, [](SetAside& s) {
        const OpenDesign d = s.design();
        return !d || !d.window->history || d.window->history->undo.empty();
    });
}

void push_step(History& history, HistoryStep step)
{
    // This runs before the push, when `history` may itself have no undo steps. Its object must not
    // be in set_aside yet, or it would be erased while still referenced.
    forget_redo(history);
    step.stamp = next_stamp();
    history.undo.push_back(std::move(step));
    while (history.undo.size() > history_levels)
        history.undo.pop_front();
}

}  // namespace

void record_change(const OpenDesign& design, ObjectImage before, uint16_t before_changed,
                   std::string what)
{
    if (!design)
        return;
    // A new history copies `before` as its stored records, so this has to come before the image is
    // moved into the step.
    History& history = history_for(design, before, before_changed);
    push_step(history, {.kind = StepKind::change,
                        .what = std::move(what),
                        .image = std::move(before),
                        .changed = before_changed,
                        .saves = history.saves});
}

void record_made(const OpenDesign& design)
{
    if (!design)
        return;
    // Indexed by kind(), so the order must stay window, menu, form.
    static constexpr const char* made[] = {"make window", "make menu", "make form"};
    History& history = history_for(design, image_of(design), design.window->changed);
    push_step(history, {.kind = StepKind::make, .what = made[design.kind()]});
}

void record_closed(const OpenDesign& design)
{
    if (!design)
        return;
    static constexpr const char* closed[] = {"close window", "close menu", "close form"};
    // An object closed without any recorded change gets its history here, with its present flags
    // as the stored ones.
    History& history = history_for(design, image_of(design), design.window->changed);
    push_step(history, {.kind = StepKind::close, .what = closed[design.kind()]});
}

void mark_saved(const OpenDesign& design)
{
    // Without a history there is nothing to update; one begun later takes its base from the
    // records and flags of that time.
    if (!design || !design.window->history)
        return;
    History& history = *design.window->history;
    history.saved = image_of(design);
    history.saved_changed = 0;
    // Steps taken before this save no longer match the count, so changed_for stops trusting their
    // flags and compares their images instead.
    ++history.saves;
}

}  // namespace store

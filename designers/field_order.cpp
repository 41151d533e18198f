// designers/field_order.cpp - the scroll list, the two field orders and the
// custom order editor.  The editor has two states: browsing, and a field
// lifted out of the list (then the prompt line and the " Moving Field "
// window are open); Enter switches between them, F10 and Escape end it.
#include "designers/field_order.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "designers/placing.h"
#include "krvnkeys.def"
#include "kvkit.h"
#include "runtime/ui_tables.h"
#include "runtime/window_opener.h"
#include "store/current.h"

namespace designers {

namespace {

inline constexpr int field_order_window = 17;  // " Set Field Order " in the WINDOW table
inline constexpr int list_bar_attr = 0x4F;     // white on red

// Draws into the list's window and gives the activity back afterwards.
class ListWindow {
public:
    explicit ListWindow(const ScrollList &list) : previous_(Wactive())
    {
        ok_ = list.handle != -1 && (previous_ == list.handle || Wactivate(list.handle) == 0);
    }
    ~ListWindow()
    {
        if (previous_ != -1 && previous_ != Wactive())
            Wactivate(previous_);
    }
    ListWindow(const ListWindow &) = delete;
    ListWindow &operator=(const ListWindow &) = delete;
    bool ok() const { return ok_; }

private:
    int previous_;
    bool ok_ = false;
};

// Prints the entry on interior line `line` in attr; lines past the ends of
// the entries stay empty.
void print_line(const ScrollList &list, int line, int attr)
{
    const int32_t index = list.current - list.bar_row + line;
    if (index >= 0 && index < list.count && list.entries[index])
        Wprts(line, 0, attr, list.entries[index]);
}

void print_bar(const ScrollList &list, int attr)
{
    if (list.count > 0)
        print_line(list, list.bar_row, attr);
}

// The bar on `line` with `entry` under it, kept within the entries so that
// the first visible line never lies before the first entry.
void place_bar(ScrollList &list, int32_t entry, int line)
{
    list.current = std::clamp<int32_t>(entry, 0, std::max<int32_t>(list.count - 1, 0));
    list.bar_row = std::clamp(line, 0, std::max(list.visible - 1, 0));
    list.bar_row = static_cast<int>(std::min<int32_t>(list.bar_row, list.current));
    scroll_redraw(list);
}

int compare_natural(const std::unique_ptr<store::FieldRecord> &a,
                    const std::unique_ptr<store::FieldRecord> &b)
{
    // Equal places count as coming after: the comparison never says equal.
    if (a->row < b->row || (a->row == b->row && a->col < b->col))
        return -1;
    return 1;
}

int compare_custom(const std::unique_ptr<store::FieldRecord> &a,
                   const std::unique_ptr<store::FieldRecord> &b)
{
    return a->order < b->order ? -1 : a->order > b->order ? 1 : 0;
}

// The state the editor shows while a field is lifted.
class LiftedField {
public:
    explicit LiftedField(const std::string &name)
        : prompt_("Set new field order then press F10 to save or ESCAPE to ignore.", 1)
    {
        const int rows = VidRows(), cols = VidCols();
        handle_ = Wopen(rows / 2 - 1, cols / 2, rows / 2 + 1, cols / 2 + 35, BOX_SNG, 0x30, 0x30);
        if (handle_ == -1)
            return;
        Wtitle(" Moving Field ", TTL_CNT, 0x30);
        Wshadow(8);
        Wprts(0, 1, 0x70, name.c_str());
    }
    ~LiftedField()
    {
        if (handle_ != -1 && Wactivate(handle_) == 0)
            Wclose();
    }
    LiftedField(const LiftedField &) = delete;
    LiftedField &operator=(const LiftedField &) = delete;

private:
    PromptLine prompt_;
    int handle_ = -1;
};

}  // namespace

std::unique_ptr<ScrollList> scroll_create(int window_row, int bar_attr, const char *const *texts)
{
    auto list = std::unique_ptr<ScrollList>(new (std::nothrow) ScrollList);
    if (!list)
        return nullptr;
    const runtime::WINDOW &row = runtime::tables().window[window_row];
    list->top = row.top;
    list->left = row.left;
    list->bottom = row.bottom;
    list->right = row.right;
    list->visible = row.bottom - row.top - 1;
    list->normal_attr = row.text_attr;
    list->bar_attr = bar_attr;
    int32_t count = 0;
    while (texts && texts[count])
        ++count;
    try {
        list->entries.assign(texts, texts + count);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
    list->count = count;
    // The list's window stays active: activating the window that was
    // active before would bring it back on top and cover the list.
    list->handle = runtime::open_window(window_row);
    if (list->handle == -1)
        return nullptr;
    scroll_redraw(*list);
    return list;
}

void scroll_redraw(ScrollList &list)
{
    const ListWindow window(list);
    if (!window.ok())
        return;
    Wclear();
    for (int line = 0; line < list.visible; ++line)
        print_line(list, line, list.normal_attr);
    print_bar(list, list.bar_attr);
}

void scroll_line_down(ScrollList &list)
{
    if (list.current >= list.count - 1)
        return;
    const ListWindow window(list);
    if (!window.ok())
        return;
    print_bar(list, list.normal_attr);
    ++list.current;
    if (++list.bar_row >= list.visible) {
        list.bar_row = list.visible - 1;
        Wscroll(1, SCR_UP);
    }
    print_bar(list, list.bar_attr);
}

void scroll_line_up(ScrollList &list)
{
    if (list.current <= 0)
        return;
    const ListWindow window(list);
    if (!window.ok())
        return;
    print_bar(list, list.normal_attr);
    --list.current;
    if (list.bar_row == 0)
        Wscroll(1, SCR_DN);
    else
        --list.bar_row;
    print_bar(list, list.bar_attr);
}

void scroll_page_down(ScrollList &list)
{
    const int32_t v = list.visible, n = list.count;
    const int32_t target = list.current + v <= n - v ? list.current + v : n - v;
    if (list.current > target)
        place_bar(list, n - 1, static_cast<int>(v - 1));
    else
        place_bar(list, target, 0);
}

void scroll_page_up(ScrollList &list)
{
    if (list.current <= 0)
        return;
    place_bar(list, list.current - list.visible > 0 ? list.current - list.visible : 0, 0);
}

void scroll_top_of_page(ScrollList &list) { place_bar(list, list.current - list.bar_row, 0); }

void scroll_bottom_of_page(ScrollList &list)
{
    place_bar(list, list.current + list.visible - 1 - list.bar_row, list.visible - 1);
}

void scroll_first(ScrollList &list) { place_bar(list, 0, 0); }

void scroll_last(ScrollList &list) { place_bar(list, list.count - 1, list.visible - 1); }

const char *scroll_take_out(ScrollList &list)
{
    if (list.count == 0)
        return nullptr;
    const char *taken = list.entries[list.current];
    std::copy(list.entries.begin() + list.current + 1, list.entries.end(),
              list.entries.begin() + list.current);
    list.entries.back() = scroll_filler;
    scroll_redraw(list);
    return taken;
}

void scroll_put_in(ScrollList &list, const char *entry)
{
    if (list.count == 0)
        return;
    std::copy_backward(list.entries.begin() + list.current, list.entries.end() - 1,
                       list.entries.end());
    list.entries[list.current] = entry;
    scroll_redraw(list);
}

void scroll_destroy(std::unique_ptr<ScrollList> list)
{
    if (!list)
        return;
    const int previous = Wactive();
    if (list->handle != -1 && Wactivate(list->handle) == 0)
        Wclose();
    if (previous != -1 && previous != list->handle)
        Wactivate(previous);
}

void sort_fields(store::FormObject &form)
{
    if (form.record && (form.record->flags & 0x0001))
        form.fields.sort(compare_custom);
    else
        form.fields.sort(compare_natural);
}

void natural_order_command()
{
    store::FormObject *form = store::current().form;
    if (!form || !form->record || !form->window)
        return;
    form->record->flags &= static_cast<uint16_t>(~0x0001u);
    form->window->changed |= store::changed_form;
}

void custom_order_command()
{
    store::FormObject *form = store::current().form;
    if (!form || !form->record || !form->window || form->fields.empty())
        return;
    sort_fields(*form);
    std::vector<const char *> names;
    try {
        names.reserve(form->fields.size() + 1);
    } catch (const std::bad_alloc &) {
        return;
    }
    for (const auto &field : form->fields)
        names.push_back(field->name);
    names.push_back(nullptr);

    runtime::WINDOW &row = runtime::tables().window[field_order_window];
    row.bottom = std::min(static_cast<int>(form->fields.size()) + 1, VidRows() - 5);
    std::unique_ptr<ScrollList> list = scroll_create(field_order_window, list_bar_attr, names.data());
    if (!list)
        return;

    const char *lifted = nullptr;
    std::optional<LiftedField> moving;
    int key = 0;
    while ((key = KeyGet()) != KEY_ESC && key != KEY_F10) {
        switch (key) {
        case KEY_ENTER:
            if (!lifted) {
                lifted = scroll_take_out(*list);
                moving.emplace(std::string(lifted ? lifted : ""));
            } else {
                scroll_put_in(*list, lifted);
                lifted = nullptr;
                moving.reset();
                // Back to browsing: the list's window is active, so the
                // movements leave no other window raised over it.
                Wactivate(list->handle);
            }
            break;
        case KEY_DNARROW: scroll_line_down(*list); break;
        case KEY_UPARROW: scroll_line_up(*list); break;
        case KEY_PGDN: scroll_page_down(*list); break;
        case KEY_PGUP: scroll_page_up(*list); break;
        case KEY_HOME: scroll_top_of_page(*list); break;
        case KEY_END: scroll_bottom_of_page(*list); break;
        case CTRL_HOME: scroll_first(*list); break;
        case CTRL_END: scroll_last(*list); break;
        default: break;
        }
    }
    // F10 while a field is lifted drops it at the bar first: otherwise it
    // would have no line in the list and silently keep its old number.
    if (key == KEY_F10 && lifted)
        scroll_put_in(*list, lifted);
    moving.reset();

    if (key == KEY_F10) {
        for (auto &field : form->fields) {
            const auto line = std::find_if(list->entries.begin(), list->entries.end(),
                                           [&](const char *text) {
                                               return std::strcmp(text, field->name) == 0;
                                           });
            if (line != list->entries.end())
                field->order = static_cast<int16_t>(line - list->entries.begin());
        }
        form->window->changed |= store::changed_fields;
        form->record->flags |= 0x0001;
    }
    scroll_destroy(std::move(list));
}

}  // namespace designers

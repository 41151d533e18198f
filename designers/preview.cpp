// designers/preview.cpp - the live preview of a window, form or menu.
//
// The calls follow the source generators line by line (codegen/): the
// window body, then for a form EntDef, EntDis, EntKey, EntOpt, EntSep and
// the fields in the generated order, then EntGet; for a menu the nested
// MnuDef ... MnuEnd blocks with the tags counted through the tree, then
// MnuGet.  Nothing of the design is touched: the orders are taken on
// copies of the lists, and the windows the preview opens are closed again.
//
// Function names become stand-ins: plain functions, one per distinct name
// of the design, each of which knows its number in
// Current::preview.calls.  Past the last stand-in, names share the last
// one.
#include "designers/preview.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "codegen/code_text.h"
#include "designers/menu_designer.h"
#include "designers/placing.h"
#include "dialogs/names.h"
#include "krvnkeys.def"
#include "kvkit.h"
#include "shell/ui/message_box.h"
#include "store/current.h"
#include "store/object_store.h"

namespace designers {

namespace {

using codegen::field;

constexpr std::size_t stand_in_count = 256;

void show_call(std::size_t number)
{
    const auto &calls = store::current().preview.calls;
    if (number < calls.size())
        note_on_bottom_line("Function " + calls[number] + " called");
}

template <std::size_t N>
void call_stand_in()
{
    show_call(N);
}

// A validate function's stand-in accepts every text.
template <std::size_t N>
int validate_stand_in(char *)
{
    show_call(N);
    return 0;
}

template <std::size_t... I>
constexpr std::array<KVFN, sizeof...(I)> calls_of(std::index_sequence<I...>)
{
    return {&call_stand_in<I>...};
}

template <std::size_t... I>
constexpr std::array<KVVALID, sizeof...(I)> validates_of(std::index_sequence<I...>)
{
    return {&validate_stand_in<I>...};
}

constexpr auto call_stand_ins = calls_of(std::make_index_sequence<stand_in_count>{});
constexpr auto validate_stand_ins = validates_of(std::make_index_sequence<stand_in_count>{});

// The stand-in number of a function name; a blank name has none (-1).
int stand_in_number(std::string_view name)
{
    const std::string wanted = codegen::trimmed(name);
    if (wanted.empty())
        return -1;
    auto &calls = store::current().preview.calls;
    auto found = std::find(calls.begin(), calls.end(), wanted);
    if (found != calls.end())
        return static_cast<int>(found - calls.begin());
    if (calls.size() < stand_in_count)
        calls.push_back(wanted);
    else
        calls.back() = "(one of several)";
    return static_cast<int>(calls.size()) - 1;
}

KVFN call_of(std::string_view name)
{
    const int n = stand_in_number(name);
    return n < 0 ? nullptr : call_stand_ins[static_cast<std::size_t>(n)];
}

KVVALID validate_of(std::string_view name)
{
    const int n = stand_in_number(name);
    return n < 0 ? nullptr : validate_stand_ins[static_cast<std::size_t>(n)];
}

// The get-key function reads the key the kit would have read.
int get_key_stand_in()
{
    if (const int n = store::current().preview.get_key; n >= 0)
        show_call(static_cast<std::size_t>(n));
    return KeyGet();
}

// F1 in the preview: the design's help numbers are not the designer's.
void help_stand_in()
{
    const int category = HlpCat(0);
    HlpCat(category);
    note_on_bottom_line("Help category " + std::to_string(category) +
                        " of the program (its help text is not here)");
}

// What the kit's error codes mean for a design that does not run.
const char *reason_of(int error)
{
    switch (error) {
    case ERR_MEM: return "there is not enough memory.";
    case ERR_ARG: return "a value is out of range.";
    case ERR_WIN: return "its window could not be opened.";
    case ERR_POS: return "a part lies outside the screen or its window.";
    case ERR_PIC: return "a field's picture is invalid.";
    case ERR_CNT: return "it has more parts than it declares.";
    case ERR_SEQ: return "its calls came out of order.";
    case ERR_TRM: return "the terminal cannot show it.";
    default: return "it was refused.";
    }
}

void tell(std::initializer_list<const char *> lines)
{
    std::vector<const char *> all(lines);
    all.push_back(nullptr);
    shell::message_box(all.data());
}

void refused(const char *what, int error)
{
    const std::string first = std::string("The kit cannot run this ") + what + ":";
    tell({first.c_str(), reason_of(error)});
}

int box_of(int box_type) { return box_type >= BOX_SNG && box_type <= BOX_SPA ? box_type : BOX_SNG; }

// The window body of generated code; answers the handle or -1.
int open_design_window(const store::WindowObject &object)
{
    const store::WindowRecord &w = *object.record;
    const int box = box_of(w.box_type);
    const int handle = w.centre >= 1 && w.centre <= 3
                           ? WpopUp(w.centre, w.top, w.left, w.bottom, w.right, box, w.border_attr,
                                    w.window_attr)
                           : Wopen(w.top, w.left, w.bottom, w.right, box, w.border_attr,
                                   w.window_attr);
    if (handle == -1)
        return -1;
    if (w.shadow_attr != -1)
        Wshadow(w.shadow_attr);
    if (KVFN open_fn = call_of(field(w.open_fn)))
        open_fn();
    if (!names::is_blank(field(w.title)))
        Wtitle(codegen::unquoted(field(w.title)).c_str(), w.title_pos >= 1 && w.title_pos <= 3 ? w.title_pos : TTL_LFT,
               w.title_attr);
    for (const auto &s : object.strings) {
        const std::string text(field(s->text));
        if (s->centred)
            WprtCen(s->row, s->attr, text.c_str());
        else
            Wprts(s->row, s->col, s->attr, text.c_str());
    }
    // Esc stays the way back to the designer, whatever the design binds.
    for (const auto &k : object.func_keys)
        if (static_cast<uint16_t>(k->key_code) != KEY_ESC)
            KbndSet(static_cast<uint16_t>(k->key_code), call_of(field(k->function)),
                    static_cast<uint16_t>(k->pass_key));
    return handle;
}

void close_design_window(int handle)
{
    if (handle != -1 && Wactivate(handle) == 0)
        Wclose();
}

uint32_t named_field_flags()
{
    uint32_t mask = 0;
    for (unsigned bit = 0; bit < std::size(names::field_flag_names); ++bit)
        if (names::field_flag_names[bit])
            mask |= 1u << bit;
    return mask;
}

int run_form(const store::FormObject &form, const char *hint)
{
    const PromptLine line(hint, 1);
    const store::FormRecord &f = *form.record;
    const int handle = open_design_window(*form.window);
    if (handle == -1)
        return KitError();
    int rc = EntDef(form.window->record->window_attr, f.input_attr,
                    static_cast<int>(form.fields.size()));
    if (rc != ERR_NUL) {
        close_design_window(handle);
        return rc;
    }
    EntDis(f.disable_attr);
    int terminator = 0;
    if (!names::is_blank(field(f.get_key_fn))) {
        store::current().preview.get_key = stand_in_number(field(f.get_key_fn));
        EntKey(get_key_stand_in, names::is_blank(field(f.terminator)) ? nullptr : &terminator);
    }
    if (f.global_insert || f.global_updown)
        EntOpt(f.global_insert ? TRUE : FALSE, f.global_updown ? TRUE : FALSE);
    const std::string separators = codegen::separators_text(field(f.separators));
    if (!names::is_blank(field(f.separators)))
        EntSep(separators.c_str());

    // The generated order, taken on a copy of the list.
    std::vector<const store::FieldRecord *> fields;
    for (const auto &d : form.fields)
        fields.push_back(d.get());
    if (f.flags & 1)
        std::stable_sort(fields.begin(), fields.end(),
                         [](auto *a, auto *b) { return a->order < b->order; });
    else
        std::stable_sort(fields.begin(), fields.end(), [](auto *a, auto *b) {
            return a->row != b->row ? a->row < b->row : a->col < b->col;
        });

    const int mode = f.input_mode >= FLD_INI && f.input_mode <= FLD_CND ? f.input_mode : FLD_INI;
    const uint32_t flag_mask = named_field_flags();
    std::vector<std::string> pictures;
    std::vector<std::vector<char>> buffers;
    pictures.reserve(fields.size());
    buffers.reserve(fields.size());
    int number = 0;
    for (const store::FieldRecord *d : fields) {
        const std::optional<std::string> normal = codegen::normalise_picture(field(d->picture));
        pictures.push_back(normal ? *normal : codegen::trimmed(field(d->picture)));
        const int width = std::max(PicWidth(pictures.back().c_str()), 0);
        buffers.emplace_back(static_cast<std::size_t>(width) + 1, ' ');
        buffers.back().back() = '\0';
        rc = EntFld(d->row, d->col, buffers.back().data(), pictures.back().c_str(),
                    static_cast<int>(d->options & flag_mask), number++, mode,
                    validate_of(field(d->validate_fn)), d->help);
        if (rc == ERR_NUL && d->hot_key != 0 && static_cast<uint16_t>(d->hot_key) != KEY_ESC)
            rc = FldKey(static_cast<uint16_t>(d->hot_key));
        if (rc == ERR_NUL &&
            (!names::is_blank(field(d->before_fn)) || !names::is_blank(field(d->after_fn))))
            rc = FldFun(call_of(field(d->before_fn)), call_of(field(d->after_fn)));
        if (rc != ERR_NUL) {
            close_design_window(handle);
            return rc;
        }
    }
    EntGet(f.first_field);
    close_design_window(handle);
    return ERR_NUL;
}

int menu_type_of(int index)
{
    static constexpr int types[] = {MNU_HOR, MNU_VER, MNU_OMN, MNU_PUL};
    return index >= 0 && index < 4 ? types[index] : MNU_HOR;
}

std::string padded(std::string_view name)
{
    std::string text(name);
    names::fill_to_length(text, store::name_length);
    return text;
}

// Defines a menu tree as generated code does.  Submenus loaded from the
// database live in `loaded` until the tree has run; `path` holds the menus
// being defined above, which are not written into themselves again.
class MenuTree {
public:
    int define(store::MenuObject &menu);
    // The row for the line that says how to leave: the last one, unless a
    // menu of the tree shows its descriptions there; then the nearest row
    // above it that none shows them on.
    int hint_row() const;

private:
    store::MenuObject *submenu(std::string_view name);

    int tag_ = 0;
    std::vector<std::string> path_;
    std::vector<std::unique_ptr<store::MenuObject>> loaded_;
    std::vector<int> description_rows_;
};

int MenuTree::hint_row() const
{
    int row = VidRows() - 1;
    while (row > 0 && std::find(description_rows_.begin(), description_rows_.end(), row) !=
                          description_rows_.end())
        --row;
    return row;
}

store::MenuObject *MenuTree::submenu(std::string_view name)
{
    const std::string wanted = padded(name);
    if (std::find(path_.begin(), path_.end(), wanted) != path_.end())
        return nullptr;
    for (auto &open : store::current().open_menus)
        if (open && open->record && padded(field(open->record->key.owner)) == wanted)
            return open.get();
    store::RecordKey key{};
    key.type = store::type_menu;
    std::memcpy(key.owner, wanted.c_str(), sizeof key.owner);
    auto menu = std::make_unique<store::MenuObject>();
    if (store::load_menu(key, *menu) != 1)
        return nullptr;
    loaded_.push_back(std::move(menu));
    return loaded_.back().get();
}

int MenuTree::define(store::MenuObject &menu)
{
    const store::MenuRecord &m = *menu.record;
    const store::WindowRecord &w = *menu.window->record;
    const int first_tag = tag_;
    path_.push_back(padded(field(m.key.owner)));
    const int box = box_of(w.box_type & 0x07) | (w.box_type & 0x80 ? BOX_EXP : 0);
    int rc = MnuDef(w.top, w.left, w.bottom, w.right, box, w.border_attr, w.window_attr,
                    call_of(field(w.open_fn)), static_cast<int>(menu.items.size()));
    if (rc != ERR_NUL)
        return rc;
    const bool descriptions = std::any_of(menu.items.begin(), menu.items.end(), [](const auto &i) {
        return !names::is_blank(field(i->text_line));
    });
    if (descriptions) {
        if ((rc = MnuTxt(m.text_row, m.text_col, m.text_attr)) != ERR_NUL)
            return rc;
        description_rows_.push_back(m.text_row);
    }

    std::vector<const store::MenuItemRecord *> items;
    for (const auto &i : menu.items)
        items.push_back(i.get());
    std::stable_sort(items.begin(), items.end(), [](auto *a, auto *b) {
        return a->row != b->row ? a->row < b->row : a->col < b->col;
    });
    for (const store::MenuItemRecord *i : items) {
        const int quick = i->select_char == ' ' ? 0 : static_cast<unsigned char>(i->select_char);
        const uint16_t hot_key = static_cast<uint16_t>(i->hot_key) == KEY_ESC ? KEY_NONE
                                                                              : static_cast<uint16_t>(i->hot_key);
        rc = MnuItm(i->row, i->col, codegen::unquoted(field(i->string)).c_str(), quick, tag_++,
                    i->options & (ITM_PUL | ITM_NSL | ITM_AFT | ITM_ALL | ITM_BEF),
                    call_of(field(i->select_fn)), hot_key, i->help);
        if (rc == ERR_NUL &&
            (!names::is_blank(field(i->before_fn)) || !names::is_blank(field(i->after_fn))))
            rc = ItmFun(call_of(field(i->before_fn)), call_of(field(i->after_fn)));
        if (rc == ERR_NUL && !names::is_blank(field(i->text_line)))
            rc = ItmTxt(codegen::trimmed(field(i->text_line)).c_str());
        if (rc == ERR_NUL && !names::is_blank(field(i->submenu)))
            if (store::MenuObject *sub = submenu(field(i->submenu)))
                rc = define(*sub);
        if (rc != ERR_NUL)
            return rc;
    }
    path_.pop_back();
    return MnuEnd(first_tag, menu_type_of(m.menu_type), m.item_width, m.item_gap, m.item_attr,
                  m.select_attr, m.dim_attr, m.bar_attr);
}

// The tree is defined first, so that the way out can keep off the rows
// its descriptions are shown on.
int run_menu(store::MenuObject &menu, const char *hint)
{
    MenuTree tree;
    if (const int rc = tree.define(menu); rc != ERR_NUL)
        return rc;
    const PromptLine line(hint, 1, tree.hint_row());
    MnuGet();
    return ERR_NUL;
}

int run_window(const store::WindowObject &window, const char *hint)
{
    const PromptLine line(hint, 1);
    const int handle = open_design_window(window);
    if (handle == -1)
        return KitError();
    while (KeyGet() != KEY_ESC) {
    }
    close_design_window(handle);
    return ERR_NUL;
}

// What the kit must be given back: bindings, cursor, help category.
class KitScope {
public:
    KitScope() : bindings_(KbndExchange(nullptr)), category_(HlpCat(0))
    {
        HlpCat(category_);
        CurPush();
        KbndSet(KEY_F1, help_stand_in, 0);
    }
    ~KitScope()
    {
        KbndFree(KbndExchange(bindings_));
        HlpCat(category_);
        CurPop();
        store::current().preview = {};
    }
    KitScope(const KitScope &) = delete;
    KitScope &operator=(const KitScope &) = delete;

private:
    KBND *bindings_;
    int category_;
};

}  // namespace

void preview_command()
{
    store::Current &state = store::current();
    const int kind = state.current_kind;
    store::WindowObject *w = kind == 0 ? state.window
                             : kind == 1 && state.menu ? state.menu->window.get()
                             : kind == 2 && state.form ? state.form->window.get()
                                                       : nullptr;
    if (!w || !w->record || (kind == 1 && !state.menu->record) ||
        (kind == 2 && !state.form->record)) {
        tell({"No object is selected.  You", "must select the object to be", "tested first."});
        return;
    }
    if (kind == 2 && state.form->fields.empty()) {
        tell({"This form has no fields: there", "is nothing to type into."});
        return;
    }
    if (kind == 1 && state.menu->items.empty()) {
        tell({"This menu has no items: there", "is nothing to choose."});
        return;
    }
    static constexpr const char *hints[] = {
        "Testing the window: its function keys act; Esc returns to the designer.",
        "Testing the menu: choose as in the program; Esc returns to the designer.",
        "Testing the form: type into its fields; Esc returns to the designer.",
    };
    static constexpr const char *kinds[] = {"window", "menu", "form"};
    const int remembered = Wactive();
    int rc = ERR_NUL;
    // The designer's own showing of the selected item's description would
    // lie under what the design shows there: it is back after the preview.
    hide_item_description();
    {
        const KitScope scope;
        rc = kind == 0   ? run_window(*w, hints[kind])
             : kind == 1 ? run_menu(*state.menu, hints[kind])
                         : run_form(*state.form, hints[kind]);
    }
    show_item_description();
    if (remembered != -1)
        Wactivate(remembered);
    if (rc != ERR_NUL)
        refused(kinds[kind], rc);
}

}  // namespace designers

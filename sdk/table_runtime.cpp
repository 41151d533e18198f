// sdk/table_runtime.cpp - the table runtime for programs (kvtables.h): the
// registry of a program's seven tables, the window opener, the form runner
// with its field buffers, and the menu tree definition, all on the row
// layout of kv_struc.h.
//
// The registry and the error of the last failed call are the runtime's one
// piece of program-wide state.  A form's buffers belong to its run: they
// exist from before its load function to after its unload function, and
// FORM.buffers points at them only meanwhile, which is what marks the form
// as running.  What the kit builds from a menu or form definition is the
// kit's; MnuGet and EntGet consume it.
#include "kvtables.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "krvnkeys.def"

namespace {

struct State {
    WINDOW *window = nullptr;
    FORM *form = nullptr;
    FIELD *field = nullptr;
    WIN_STRING *win_string = nullptr;
    FUNC_KEY *func_key = nullptr;
    MENU *menu = nullptr;
    MENU_ITEM *menu_item = nullptr;
    int error = ERR_NUL;  // of the last call that failed
};

State state;

int fail(int error, int result)
{
    state.error = error;
    return result;
}

// ---- windows ------------------------------------------------------------

// Whether the row's window is open now: the handle names a window of the
// kit (a program may have closed it with Wclose behind the runtime's back).
bool is_open(const WINDOW &w)
{
    return w.handle > 0 && Wcorners(w.handle, nullptr, nullptr, nullptr, nullptr) == 0;
}

// Fills the interior of the active window (the row's) with its fill
// character, in the window's colour; a blank needs nothing.
void fill_interior(const WINDOW &w)
{
    if (w.fill_char == ' ' || w.fill_char == '\0')
        return;
    int top = 0, left = 0, bottom = 0, right = 0;
    if (Wcorners(w.handle, &top, &left, &bottom, &right) != 0)
        return;
    const int frame = (w.border_type & ~BOX_EXP) == BOX_SPA ? 0 : 1;
    char line[256];
    const int width = right - left + 1 - 2 * frame;
    if (width <= 0 || width >= static_cast<int>(sizeof line))
        return;
    std::memset(line, static_cast<unsigned char>(w.fill_char), static_cast<std::size_t>(width));
    line[width] = '\0';
    for (int row = 0; row < bottom - top + 1 - 2 * frame; ++row)
        Wprts(row, 0, w.text_attr, line);
}

void draw_texts(const WINDOW &w)
{
    if (!state.win_string)
        return;
    for (int i = w.first_string; i < w.first_string + w.string_count; ++i) {
        const WIN_STRING &s = state.win_string[i];
        if (!s.text)
            continue;
        if (s.centred)
            WprtCen(s.row, s.attr, s.text);
        else
            Wprts(s.row, s.col, s.attr, s.text);
    }
}

// Makes the row's keys the only bindings and keeps the list in force
// before, for close_window to put back.
void bind_keys(WINDOW &w)
{
    if (!state.func_key)
        return;
    w.saved_keys = KbndExchange(nullptr);
    for (int i = w.first_key; i < w.first_key + w.key_count; ++i) {
        const FUNC_KEY &k = state.func_key[i];
        KbndSet(k.key, k.fn, k.pass_key);
    }
}

void restore_keys(WINDOW &w)
{
    if (!w.saved_keys)
        return;
    KbndFree(KbndExchange(w.saved_keys));
    w.saved_keys = nullptr;
}

// The order is fixed: the texts before the shadow, the shadow before the
// keys, and the open function last, when the window is complete.
int open_window(int n)
{
    WINDOW &w = state.window[n];
    if (is_open(w))
        return fail(ERR_SEQ, -1);
    w.handle = WpopUp(w.centre, w.top, w.left, w.bottom, w.right, w.border_type, w.border_attr,
                      w.text_attr);
    if (w.handle == -1)
        return fail(KitError(), -1);
    fill_interior(w);
    if (w.title && *w.title)
        Wtitle(w.title, w.title_pos, w.title_attr);
    if (w.string_count > 0)
        draw_texts(w);
    if (w.shadow_attr != -1)
        Wshadow(w.shadow_attr);
    if (w.key_count > 0)
        bind_keys(w);
    if (w.open_fn)
        w.open_fn();
    return w.handle;
}

// Closes the row's own window, even when a function left another window in
// front of it.
int close_window(WINDOW &w)
{
    if (!is_open(w))
        return fail(ERR_WIN, -1);
    if ((Wactive() != w.handle && Wactivate(w.handle) != 0) || Wclose() != 0)
        return fail(KitError(), -1);
    w.handle = 0;
    restore_keys(w);
    return 0;
}

// ---- forms --------------------------------------------------------------

// One buffer per field, in row order: the picture's input positions as
// blanks and a NUL.  A picture without input positions gets an empty
// buffer, and EntFld refuses the field.
struct FormRun {
    std::vector<std::unique_ptr<char[]>> buffers;

    bool build(const FORM &f)
    {
        try {
            for (int i = f.first_field; i < f.first_field + f.field_count; ++i) {
                const int width = PicWidth(state.field[i].picture);
                const std::size_t size = static_cast<std::size_t>(width > 0 ? width : 0);
                std::unique_ptr<char[]> text(new char[size + 1]);
                std::memset(text.get(), ' ', size);
                text[size] = '\0';
                buffers.push_back(std::move(text));
            }
        } catch (const std::bad_alloc &) {
            return false;
        }
        return true;
    }
};

int define_form(const FORM &f, const WINDOW &w, FormRun &run)
{
    int r = EntDef(w.text_attr, f.field_attr, f.field_count);
    if (r != ERR_NUL)
        return r;
    EntDis(f.disable_attr);
    if (f.key_fn || f.key_var)
        EntKey(f.key_fn, f.key_var);
    if (f.global_insert || f.global_updown)
        EntOpt(f.global_insert, f.global_updown);
    if (f.separators)
        EntSep(f.separators);
    for (int i = 0; i < f.field_count; ++i) {
        const int number = f.first_field + i;
        const FIELD &d = state.field[number];
        r = EntFld(d.row, d.col, run.buffers[static_cast<std::size_t>(i)].get(), d.picture,
                   static_cast<int>(d.flags & 0xFFFF), number, f.entry_mode, d.validate_fn, d.help);
        if (r != ERR_NUL)
            return r;
        if (d.key != KEY_NONE && (r = FldKey(d.key)) != ERR_NUL)
            return r;
        if ((d.before_fn || d.after_fn) && (r = FldFun(d.before_fn, d.after_fn)) != ERR_NUL)
            return r;
    }
    return ERR_NUL;
}

// ---- menus --------------------------------------------------------------

// The menus between the top of a tree and the menu being looked at,
// innermost first: a submenu that names one of them would make the tree
// endless.
struct MenuPath {
    int menu;
    const MenuPath *outer;
};

bool on_path(const MenuPath *path, int m)
{
    for (; path; path = path->outer)
        if (path->menu == m)
            return true;
    return false;
}

// Whether menu m and every submenu below it stay clear of the menus above,
// each with a window row.  The whole tree is checked before the first kit
// call, so that a refusal never leaves a definition half made.
bool tree_is_definable(int m, const MenuPath *outer)
{
    if (on_path(outer, m) || state.menu[m].window < 0)
        return false;
    const MenuPath path{m, outer};
    const MENU &mnu = state.menu[m];
    for (int i = mnu.first_item; i < mnu.first_item + mnu.item_count; ++i) {
        const int sub = state.menu_item[i].submenu;
        if (sub >= 0 && !tree_is_definable(sub, &path))
            return false;
    }
    return true;
}

int define_tree(int m);

// One item and, right after it, its submenu: the kit attaches a menu
// defined between two items to the first of them.
int define_item(int i)
{
    const MENU_ITEM &itm = state.menu_item[i];
    // The header writes a blank for "no quick character"; the kit's none is 0.
    const int quick = itm.quick_char == ' ' ? 0 : static_cast<unsigned char>(itm.quick_char);
    int r = MnuItm(itm.row, itm.col, itm.text, quick, i, itm.item_flags, itm.select_fn,
                   itm.hot_key, itm.help);
    if (r != ERR_NUL)
        return r;
    if (itm.description && (r = ItmTxt(itm.description)) != ERR_NUL)
        return r;
    if ((itm.before_fn || itm.after_fn) && (r = ItmFun(itm.before_fn, itm.after_fn)) != ERR_NUL)
        return r;
    return itm.submenu >= 0 ? define_tree(itm.submenu) : ERR_NUL;
}

int define_tree(int m)
{
    const MENU &mnu = state.menu[m];
    const WINDOW &w = state.window[mnu.window];
    int r = MnuDef(w.top, w.left, w.bottom, w.right, w.border_type, w.border_attr, w.text_attr,
                   w.open_fn, mnu.item_count);
    if (r != ERR_NUL)
        return r;
    if ((r = MnuTxt(mnu.desc_row, mnu.desc_col, mnu.desc_attr)) != ERR_NUL)
        return r;
    for (int i = mnu.first_item; i < mnu.first_item + mnu.item_count; ++i)
        if ((r = define_item(i)) != ERR_NUL)
            return r;
    return MnuEnd(mnu.first_item, mnu.menu_type, mnu.item_width, mnu.item_gap, mnu.normal_attr,
                  mnu.quick_attr, mnu.dim_attr, mnu.bar_attr);
}

}  // namespace

extern "C" {

void TblRegister(WINDOW *window, FORM *form, FIELD *field, WIN_STRING *win_string,
                 FUNC_KEY *func_key, MENU *menu, MENU_ITEM *menu_item)
{
    state.window = window;
    state.form = form;
    state.field = field;
    state.win_string = win_string;
    state.func_key = func_key;
    state.menu = menu;
    state.menu_item = menu_item;
}

int TblOpen(int n)
{
    if (!state.window || n < 0)
        return fail(ERR_ARG, -1);
    return open_window(n);
}

int TblClose(int n)
{
    if (!state.window || n < 0)
        return fail(ERR_ARG, -1);
    return close_window(state.window[n]);
}

int TblForm(int n)
{
    if (!state.form || !state.field || !state.window || n < 0 || state.form[n].window < 0)
        return fail(ERR_ARG, TBL_FAIL);
    FORM &f = state.form[n];
    WINDOW &w = state.window[f.window];
    // A running form is not started again: its buffers and its window's
    // handle and saved keys would be overwritten, and the outer run could
    // no longer close its own window.
    if (f.buffers)
        return fail(ERR_SEQ, TBL_FAIL);
    std::unique_ptr<FormRun> run(new (std::nothrow) FormRun);
    if (!run || !run->build(f))
        return fail(ERR_MEM, TBL_FAIL);
    if (open_window(f.window) == -1)
        return TBL_FAIL;

    f.buffers = run.get();
    if (f.load_fn)
        f.load_fn();
    int result = TBL_FAIL;
    if (const int r = define_form(f, w, *run); r != ERR_NUL) {
        state.error = r;
    } else {
        result = EntGet(f.first_field + f.start_field);
        if (f.unload_fn)
            f.unload_fn(result);
    }
    f.buffers = nullptr;
    close_window(w);
    return result;
}

char *TblText(int n, int position)
{
    if (!state.form || n < 0)
        return nullptr;
    const auto *run = static_cast<const FormRun *>(state.form[n].buffers);
    if (!run || position < 0 || static_cast<std::size_t>(position) >= run->buffers.size())
        return nullptr;
    return run->buffers[static_cast<std::size_t>(position)].get();
}

int TblMenuDef(int n)
{
    if (!state.menu || !state.menu_item || !state.window || n < 0 || !tree_is_definable(n, nullptr))
        return fail(ERR_ARG, ERR_ARG);
    const int r = define_tree(n);
    return r == ERR_NUL ? r : fail(r, r);
}

int TblMenu(int n)
{
    if (TblMenuDef(n) != ERR_NUL)
        return TBL_FAIL;
    return MnuGet();
}

int TblError(void) { return state.error; }

}  // extern "C"

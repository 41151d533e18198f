// runtime/form_runner.cpp - the form runner.  The buffer list exists only
// while a form runs; its presence is what marks the form as running.
//
// On a failed set-up the window that was opened is closed again and the
// buffers built for this run are released, so a failure never leaves a
// stray window on the screen or a form that looks as if it still ran; a
// window that cannot be opened, or a form that is already running, ends the
// run before anything is opened or defined.
#include "runtime/form_runner.h"

#include <cstring>

#include "runtime/window_opener.h"

namespace runtime {

int current_form = -1;

namespace {

// Restores current_form on every way out of run_form.
class CurrentFormScope {
public:
    explicit CurrentFormScope(int index) : saved_(current_form) { current_form = index; }
    ~CurrentFormScope() { current_form = saved_; }
    CurrentFormScope(const CurrentFormScope &) = delete;
    CurrentFormScope &operator=(const CurrentFormScope &) = delete;

private:
    int saved_;
};

// One buffer per field, input length + 1 bytes of spaces and a NUL.
bool build_buffers(const FORM &f, FieldBuffers &buffers)
{
    for (int i = f.first_field; i < f.first_field + f.field_count; ++i) {
        const int width = PicWidth(tables().field[i].picture);
        if (width <= 0)
            return false;
        std::unique_ptr<char[]> text(new char[static_cast<std::size_t>(width) + 1]);
        std::memset(text.get(), ' ', static_cast<std::size_t>(width));
        text[static_cast<std::size_t>(width)] = '\0';
        if (!buffers.append(std::move(text)))
            return false;
    }
    return true;
}

void release_buffers(FORM &f)
{
    delete f.buffers;
    f.buffers = nullptr;
}

// Closes the form's own window, even when a field function left another
// window in front of it.
void close_form_window(const WINDOW &w)
{
    if (w.handle == -1)
        return;
    if (Wactive() != w.handle && Wactivate(w.handle) < 0)
        return;
    Wclose();
}

// Puts back the binding list that was in force before the window bound its
// keys, dropping the window's own list.
void restore_keys(WINDOW &w)
{
    if (!w.saved_keys)
        return;
    KbndFree(KbndExchange(w.saved_keys));
    w.saved_keys = nullptr;
}

}  // namespace

int run_form(int index)
{
    CurrentFormScope scope(index);
    FORM &f = tables().form[index];
    WINDOW &w = tables().window[f.window];

    // A running form is not opened a second time: that would overwrite its
    // window's handle and saved key list, and the outer run could no longer
    // close its own window.
    if (f.buffers)
        return -1;
    // Without its own window the form would run in whatever window is active
    // (an outer dialog's), so it is not set up at all.
    if (open_window(f.window) == -1)
        return -1;
    f.buffers = new FieldBuffers;
    if (!build_buffers(f, *f.buffers)) {
        release_buffers(f);
        close_form_window(w);
        restore_keys(w);
        return -1;
    }
    if (f.load_fn)
        f.load_fn();

    EntDef(w.text_attr, f.field_attr, f.field_count);
    f.buffers->first();
    for (int i = f.first_field; i < f.first_field + f.field_count; ++i) {
        const FIELD &d = tables().field[i];
        char *buffer = f.buffers->current()->get();
        f.buffers->next();
        const int r = EntFld(d.row, d.col, buffer, d.picture, static_cast<int>(d.flags & 0xFFFF),
                             i, f.entry_mode, d.validate_fn, d.help);
        if (r != 0) {
            release_buffers(f);
            close_form_window(w);
            restore_keys(w);
            return r;
        }
        FldFun(d.before_fn, d.after_fn);
        if (d.key != 0)
            FldKey(d.key);
    }
    if (f.separators)
        EntSep(f.separators);
    EntKey(f.key_fn, &f.key_value);

    const int result = EntGet(f.first_field);
    if (f.unload_fn)
        f.unload_fn(result);
    release_buffers(f);
    close_form_window(w);
    restore_keys(w);
    return result;
}

int current_field_index()
{
    if (current_form < 0)
        return -1;  // no form is running: no field has the cursor
    return FldCur() - tables().form[current_form].first_field;
}

char *form_buffer(int form_index, int position)
{
    const FORM &f = tables().form[form_index];
    if (!f.buffers || position < 0)
        return nullptr;
    std::unique_ptr<char[]> *element = f.buffers->at(static_cast<std::size_t>(position));
    return element ? element->get() : nullptr;
}

}  // namespace runtime

// A dialog's field buffers as the form runner gives them to its load and
// unload functions, without running the form: the tables registered, the
// form marked running with one blank buffer per field, current_form set.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "dialogs/dialog_tables.h"
#include "runtime/form_runner.h"
#include "runtime/ui_tables.h"
#include "shell/menu_tables.h"
#include "shell/startup.h"
#include "store/current.h"

namespace dialog_test {

class RunningForm {
public:
    explicit RunningForm(int index) : index_(index), saved_(runtime::current_form)
    {
        shell::register_designer_tables();
        const runtime::FORM& f = dialogs::form[index];
        for (int i = f.first_field; i < f.first_field + f.field_count; ++i) {
            const int width = PicWidth(dialogs::field[i].picture);
            std::unique_ptr<char[]> b(new char[static_cast<std::size_t>(width) + 1]);
            std::memset(b.get(), ' ', static_cast<std::size_t>(width));
            b[static_cast<std::size_t>(width)] = '\0';
            buffers_.append(std::move(b));
        }
        dialogs::form[index].buffers = &buffers_;
        runtime::current_form = index;
    }
    ~RunningForm()
    {
        dialogs::form[index_].buffers = nullptr;
        runtime::current_form = saved_;
    }
    RunningForm(const RunningForm&) = delete;
    RunningForm& operator=(const RunningForm&) = delete;

    // The text of field `pos` without trailing blanks.
    std::string text(int pos)
    {
        std::string t(buffers_.at(static_cast<std::size_t>(pos))->get());
        while (!t.empty() && t.back() == ' ')
            t.pop_back();
        return t;
    }
    // Types text into field `pos` as a user would leave it: blank padded.
    void set(int pos, std::string_view text)
    {
        char* b = buffers_.at(static_cast<std::size_t>(pos))->get();
        const std::size_t width = std::strlen(b);
        std::memset(b, ' ', width);
        std::memcpy(b, text.data(), std::min(width, text.size()));
    }
    std::size_t width(int pos) { return std::strlen(buffers_.at(static_cast<std::size_t>(pos))->get()); }
    void load() { if (dialogs::form[index_].load_fn) dialogs::form[index_].load_fn(); }
    void unload(int result) { dialogs::form[index_].unload_fn(result); }

private:
    int index_;
    int saved_;
    runtime::FieldBuffers buffers_;
};

// Fresh designer state for every test.
inline void reset_state() { store::current() = store::Current{}; }

}  // namespace dialog_test

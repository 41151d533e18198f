// dialogs/key_capture.cpp - the key capture of the key-name fields and the
// binding display of the Function Keys dialog.
#include "dialogs/key_capture.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "dialogs/names.h"
#include "kvkit.h"
#include "runtime/form_runner.h"
#include "store/current.h"
#include "krvnkeys.def"

namespace dialogs {

namespace {

// A borderless line over the whole bottom row with one text on it.
void open_prompt_line(int col, const char *text)
{
    Wopen(VidRows() - 1, 0, VidRows() - 1, VidCols() - 1, BOX_SPA, 0, 0x5F);
    Wprts(0, col, 0x5F, text);
}

// Copies text into a blank-filled field buffer, padded or cut to its width.
void fill_buffer(char *buffer, std::string_view text)
{
    const std::size_t width = std::strlen(buffer);
    const std::size_t length = std::min(width, text.size());
    std::memcpy(buffer, text.data(), length);
    std::memset(buffer + length, ' ', width - length);
}

}  // namespace

void capture_key()
{
    const int active = Wactive();
    open_prompt_line(1, "Press F2 to enter keystroke, F9 for KEY_NONE.");
    const int key = KeyGet();
    Wclose();
    if (key == KEY_F2) {
        open_prompt_line(0, "Press the desired key to be used.");
        const int chosen = KeyGet();
        Wclose();
        if (active != -1)
            Wactivate(active);
        KeyPutStr(names::key_name(static_cast<std::uint16_t>(chosen)).data());
        KeyPut(KEY_ENTER);
    } else if (key == KEY_F9) {
        KeyPutStr("KEY_NONE");
        KeyPut(KEY_ENTER);
    } else {
        // Back to the field as it came: a click still reaches its field.
        KeyUnget();
    }
}

void show_key_binding()
{
    const int position = runtime::current_field_index();
    const char *text = runtime::form_buffer(runtime::current_form, position);
    store::Current &state = store::current();
    state.binding_index = -1;
    if (!text || !state.window)
        return;
    const std::uint16_t code = names::key_code(text);
    int index = 0;
    for (const auto &binding : state.window->func_keys) {
        if (static_cast<std::uint16_t>(binding->key_code) != code) {
            ++index;
            continue;
        }
        // The pass key and function fields follow the key field.
        const int number = FldCur();
        if (char *pass = runtime::form_buffer(runtime::current_form, position + 1)) {
            fill_buffer(pass, names::key_name(static_cast<std::uint16_t>(binding->pass_key)));
            FldUpd(number + 1);
        }
        if (char *function = runtime::form_buffer(runtime::current_form, position + 2)) {
            fill_buffer(function, binding->function);
            FldUpd(number + 2);
        }
        state.binding_index = index;
        return;
    }
}

}  // namespace dialogs

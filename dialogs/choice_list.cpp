// dialogs/choice_list.cpp - the F2 prompt, the name choice lists and the
// fill-character list.
//
// The list pops up below and right of the field by the field's limit_low
// (rows) and limit_high (columns), measured from the form window's interior
// as the kit shows it, so a centred dialog gets its lists beside its fields
// too.  A list that would leave the screen at the bottom moves up.
#include "dialogs/choice_list.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "dialogs/names.h"
#include "kvkit.h"
#include "runtime/form_runner.h"
#include "runtime/object_list.h"
#include "runtime/window_opener.h"
#include "krvnkeys.def"

namespace dialogs {

namespace {

// Steps shared by every list: the prompt on the bottom row until one key
// comes.  Answers true for F2; any other key goes back to the form as it
// came (a click still reaches the field it was made on).
bool prompt_for_f2()
{
    Wopen(VidRows() - 1, 0, VidRows() - 1, VidCols() - 1, BOX_SPA, 0, 0x5F);
    Wprts(0, 1, 0x5F, "Press F2 for choice list.");
    const int key = KeyGet();
    Wclose();
    if (key == KEY_F2)
        return true;
    KeyUnget();
    return false;
}

// The field with the cursor: its row, and its buffer (nullptr when none).
struct CurrentField {
    const runtime::FIELD *row = nullptr;
    char *buffer = nullptr;
};

CurrentField current_field()
{
    if (runtime::current_form < 0)
        return {};
    const int number = FldCur();
    if (number < 0)
        return {};
    return {&runtime::tables().field[number],
            runtime::form_buffer(runtime::current_form, runtime::current_field_index())};
}

// Shows the pick list for a field; the chosen index or -1.
int pick_beside(const runtime::FIELD &field, const char *const *texts, int rows, int start)
{
    const runtime::FORM &form = runtime::tables().form[runtime::current_form];
    int top = 0, left = 0, bottom = 0, right = 0;
    Wcorners(runtime::tables().window[form.window].handle, &top, &left, &bottom, &right);
    int list_top = top + field.row + static_cast<int>(field.limit_low) + 1;
    const int list_left = left + field.col + static_cast<int>(field.limit_high) + 1;
    list_top = std::max(0, std::min(list_top, VidRows() - 1 - rows));
    return PickList(list_top, list_left, list_top + rows, -1, BOX_SNG, 0x30, 0x30, 0x4F, texts,
                    start, runtime::standard_shadow);
}

}  // namespace

int choice_list_prompt(const char *const *names, int rows)
{
    if (!prompt_for_f2())
        return 0;
    const CurrentField field = current_field();
    if (!field.buffer)
        return 0;
    const int match = runtime::find_name_prefix(field.buffer, names);
    if (match == -1)
        return 0;
    const int chosen = pick_beside(*field.row, names, rows, match);
    if (chosen < 0)
        return 0;
    // Typed ahead, the padded name overwrites the whole field.
    std::string text = names[chosen];
    names::fill_to_length(text, std::strlen(field.buffer));
    KeyPutStr(text.c_str());
    return 1;
}

void foreground_choice() { choice_list_prompt(names::foreground_colours, 17); }
void background_choice() { choice_list_prompt(names::background_colours, 9); }
void border_type_choice() { choice_list_prompt(names::border_types, 7); }
void title_position_choice() { choice_list_prompt(names::title_positions, 4); }
void input_mode_choice() { choice_list_prompt(names::input_modes, 4); }
void case_choice() { choice_list_prompt(names::case_choices, 5); }
void justify_choice() { choice_list_prompt(names::justify_choices, 4); }
void close_type_choice() { choice_list_prompt(names::close_types, 5); }
void menu_type_choice() { choice_list_prompt(names::menu_types, 5); }
void centring_choice() { choice_list_prompt(names::centring, 5); }

void fill_character_choice()
{
    static constexpr char fills[] = {' ', '\xB0', '\xB1', '\xB2', '\xDB'};
    static const char *const labels[] = {
        "Blank           ", "One quarter    \xB0", "One half       \xB1",
        "Three quarter  \xB2", "Solid          \xDB", nullptr};
    if (!prompt_for_f2())
        return;
    const CurrentField field = current_field();
    if (!field.buffer)
        return;
    int start = 0;
    for (int i = 4; i >= 1; --i) {
        if (field.buffer[0] == fills[i]) {
            start = i;
            break;
        }
    }
    const int chosen = pick_beside(*field.row, labels, 6, start);
    if (chosen < 0)
        return;
    field.buffer[0] = fills[chosen];
    FldUpd(FldCur());
    KeyPut(KEY_ENTER);
}

}  // namespace dialogs

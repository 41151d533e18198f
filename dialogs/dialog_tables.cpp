// dialogs/dialog_tables.cpp - the rows of the designer's dialogs.
//
// Every dialog runs in entry mode FLD_CHG with fields in 0x70; its labels
// are drawn in the window's colour, one block per window in field order
// (dialogs/dialog_texts.h gives the blocks).  Label columns are chosen so
// that the labels of a column end on one column and the fields start two
// columns later.  A FIELD row's help category is 100 + its index; the high
// word of its flags is 1.
//
// Fields with an F2 choice list hold the pop-up's offset from the field in
// limit_low (rows) and limit_high (columns): the list opens beside the
// field.  Numeric fields hold their accepted range there instead.
#include "dialogs/dialog_tables.h"

#include <string_view>

#include "dialogs/choice_list.h"
#include "dialogs/field_checks.h"
#include "dialogs/key_capture.h"
#include "dialogs/property_dialogs.h"
#include "store/project_commands.h"

namespace dialogs {

using runtime::FIELD;
using runtime::FORM;
using runtime::WIN_STRING;

namespace {

// text() starts each row's flags with this value and the other helpers OR their bits into it, so a
// helper that assigned flags instead would lose it.
constexpr std::uint32_t own_row = 0x10000;
// Both label helpers store this attribute, so changing it here recolours every label of every
// dialog at once. It has to agree with the colour of the windows the labels are drawn in.
constexpr int label_attr = 0x1E;

// Pictures: one input position per character.
constexpr const char* pic_colour = "XXXXXXXX";      // LMAGENTA, _MAGENTA
// Seven positions, which also sets where the choice list opens: name() turns the width into a
// column offset of 8.
constexpr const char* pic_name = "XXXXXXX";         // BOX_SNG, TTL_CNT, FLD_CHG ...
// Five positions because FALSE is the longer word. The two rows that use it pass no before
// function, so they have a check but no choice list.
constexpr const char* pic_word = "XXXXX";           // FALSE, TRUE
// A single position, so a yes/no answer takes one column. yes_no() adds the capitals flag to it.
constexpr const char* pic_yes_no = "Y";
constexpr const char* pic_char = "X";
constexpr const char* pic_key = "XXXXXXXXXXXXXXX";  // the longest key names
// Two positions, so no number above 99 fits. The rows using it have no check function, and their
// limits stay 0.
constexpr const char* pic_number2 = "##";
constexpr const char* pic_number4 = "####";
// Five positions have room for 99999, which is more than the rows using it accept, so those rows
// also carry the range 0 to 32000 and a check.
constexpr const char* pic_number5 = "#####";
// Shared by object names, variable and buffer names and, through function_name(), every function
// field. Changing its length changes the room in all of them.
constexpr const char* pic_identifier = "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX";  // 32
constexpr const char* pic_database = "XXXXXXXX";                            // 8
constexpr const char* pic_project = "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX";  // 40
// 60: titles, paths, file names (the directory hint types at most 60).
constexpr const char* pic_60 =
    "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX";
// The row that uses it starts at column 20, so 57 positions run from column 20 to column 76.
constexpr const char* pic_format =  // 57: what the field dialog's row holds
    "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX";
// Both rows that use it start at column 12, so 54 positions run from column 12 to column 65.
constexpr const char* pic_item_text =  // 54: what the item dialog's row holds
    "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX";

// Counts the characters before the terminating zero. It is constexpr so that label columns and
// list offsets are worked out while the tables are compiled. The argument must not be null.
constexpr int width(const char* picture) { return static_cast<int>(std::string_view(picture).size()); }

// The base of every field row: all the other field helpers call it and then adjust the result. The
// index argument does not place the row, it only goes into the help number; the row's place in the
// table does that, and fields_in_place() compares the two. Checks and functions left out become
// null pointers.
constexpr FIELD text(int index, int row, int col, const char* picture, KVVALID check = nullptr,
                     KVFN before = nullptr, KVFN after = nullptr)
{
    // The designated initialisers must stay in the order in which FIELD declares its members. Both
    // limits start at 0, and helpers that need a list offset or a number range overwrite them
    // afterwards.
    return {.row = row, .col = col, .flags = own_row, .help = 100 + index, .limit_low = 0,
            .limit_high = 0, .key = 0, .validate_fn = check, .before_fn = before,
            .after_fn = after, .picture = picture};
}

// A function's name in C; blank for none.
constexpr FIELD function_name(int index, int row, int col)
{
    // No before function is passed, so entering such a field brings up no prompt or list. The
    // check is the same for all function fields.
    return text(index, row, col, pic_identifier, valid_function_name);
}

// A name from a table, typed in capitals, with its F2 list beside it.
constexpr FIELD name(int index, int row, int col, const char* picture, KVVALID check, KVFN prompt)
{
    // The prompt goes into the before slot, so it runs on entry to the field. A null prompt gives
    // a plain checked field; the offsets set below then have no list to place.
    FIELD f = text(index, row, col, picture, check, prompt);
    // OR keeps the high word that text() put into flags.
    f.flags |= FLD_UPR;
    // pick_beside() adds 1 to the row offset, so 0 starts the list one row further down than the
    // field's own row plus the window's top.
    f.limit_low = 0;
    // The offset grows with the picture so that the list clears the field. A seven-position field
    // at column 14 gets 8, and pick_beside() then opens the list at left + 14 + 8 + 1, which is
    // left + 23.
    f.limit_high = width(picture) + 1;
    return f;
}

// Most rows use it without a check. Row 3 passes add_shadow_answer, so that answer alone has a
// function run on it.
constexpr FIELD yes_no(int index, int row, int col, KVVALID check = nullptr)
{
    FIELD f = text(index, row, col, pic_yes_no, check);
    // With this flag a typed y is taken as Y.
    f.flags |= FLD_UPR;
    return f;
}

// With the defaults the row has limits 0 and 0 and no check function, so only the picture's length
// bounds the number. A caller that wants the limits applied must pass a check as well;
// checked_number() does so.
constexpr FIELD number(int index, int row, int col, const char* picture, std::int32_t low = 0,
                       std::int32_t high = 0, KVVALID check = nullptr)
{
    FIELD f = text(index, row, col, picture, check);
    f.limit_low = low;
    f.limit_high = high;
    return f;
}

// The range has no defaults here, so a row with valid_number cannot be written without one. Row
// 109, for example, carries 0 and 32000, and row 111 carries 0 and 9999.
constexpr FIELD checked_number(int index, int row, int col, const char* picture, std::int32_t low,
                               std::int32_t high)
{
    return number(index, row, col, picture, low, high, valid_number);
}

// Foreground and background have separate checks and lists because they offer different names: the
// foreground list opens with 17 rows, the background list with 9, each being its entries plus one.
constexpr FIELD foreground(int index, int row, int col)
{
    return name(index, row, col, pic_colour, valid_foreground, foreground_choice);
}

// Uses the same eight-position picture as the foreground, so both lists get the column offset 8 +
// 1 = 9.
constexpr FIELD background(int index, int row, int col)
{
    return name(index, row, col, pic_colour, valid_background, background_choice);
}

// capture_key takes the before slot, where name() puts a choice list, so a key field has no list.
// The check decides whether an empty binding is allowed. Only row 17 passes an after function,
// show_key_binding.
constexpr FIELD key_field(int index, int row, int col, KVVALID check, KVFN after = nullptr)
{
    FIELD f = text(index, row, col, pic_key, check, capture_key, after);
    // Key names are held in capitals, like the names from the tables.
    f.flags |= FLD_UPR;
    return f;
}

// Does not set the capitals flag, since the field holds a character to be used as it is and not a
// name. There is no check function either; the list writes its choice straight into the buffer.
constexpr FIELD fill_character(int index, int row, int col)
{
    FIELD f = text(index, row, col, pic_char, nullptr, fill_character_choice);
    // Follows the rule of name(): one position plus 1 gives 2. It is set by hand because this row
    // is built from text() directly.
    f.limit_high = 2;
    return f;
}

// A label whose last character stands at column `end`.
constexpr WIN_STRING label(int row, int end, const char* text)
{
    // Counts back from the last column. "Window foreground:" has 18 characters, so with end 19 it
    // starts at 19 - 18 + 1 = 2, and its field stands at column 21. A text longer than end + 1
    // characters would get a negative column; the longest, "Display If No Selectable Items:" with
    // 31, starts at column 1 when end is 31.
    return {.centred = 0, .row = row, .col = end - width(text) + 1, .attr = label_attr,
            .text = text};
}

// A label starting at column `col`.
constexpr WIN_STRING label_at(int row, int col, const char* text)
{
    // For texts that are placed by their left edge, such as the headings above a column of fields,
    // or dotted labels that are already equally long.
    return {.centred = 0, .row = row, .col = col, .attr = label_attr, .text = text};
}

// A row with a null text, which closes each window's block. blocks_match() relies on finding it
// straight after the last label.
constexpr WIN_STRING gap{};
// A row with a null picture. It holds an index free, so that the rows after it keep their numbers,
// and fields_in_place() skips it.
constexpr FIELD unused{};

// Sets what all dialogs share and leaves the rest null. The help number is 80 + index, so dialogs
// 0 to 17 use 80 to 97 and stay below 100, where the numbers of the field rows begin. The window
// is a separate argument because it is not always equal to the index.
constexpr FORM dialog(int index, int window, int first, int count, KVFN load,
                      runtime::UNLOADFN unload)
{
    return {.window = window, .field_attr = 0x70, .entry_mode = FLD_CHG, .first_field = first,
            .field_count = count, .help = 80 + index, .separators = nullptr, .key_fn = nullptr,
            .key_value = 0, .load_fn = load, .unload_fn = unload, .buffers = nullptr,
            .spare_list = nullptr};
}

}  // namespace

// The third and fourth arguments name a run of rows in field: dialog 3 starts at 12 and has 4, so
// it owns 12 to 15. The runs do not follow dialog order; dialog 13 starts at 33 but dialog 9 at
// 100. The assertions below do not compare these numbers with the field table, so change both
// together. Dialog 17 runs in window 18, as window 17 belongs to the field order list. Dialogs 6
// and 16 have no load function and start without one. Unlike the other two tables, this one is not
// const.
FORM form[form_rows] = {
    dialog(0, 0, 0, 7, load_window_colour, unload_window_colour),
    dialog(1, 1, 7, 4, load_window_border, unload_window_border),
    dialog(2, 2, 11, 1, load_open_function, unload_open_function),
    dialog(3, 3, 12, 4, load_window_title, unload_window_title),
    dialog(4, 4, 17, 3, load_function_keys, unload_function_keys),
    dialog(5, 5, 20, 3, load_string_colour, unload_string_colour),
    dialog(6, 6, 23, 1, nullptr, unload_object_name),
    dialog(7, 7, 24, 2, load_source_output, unload_source_output),
    dialog(8, 8, 26, 7, load_project_definition, unload_project_definition),
    dialog(9, 9, 100, 15, load_form_information, unload_form_information),
    dialog(10, 10, 120, 18, load_field_information, unload_field_information),
    dialog(11, 11, 140, 21, load_menu_information, unload_menu_information),
    dialog(12, 12, 165, 11, load_item_information, unload_item_information),
    dialog(13, 13, 33, 17, load_default_window, unload_default_window),
    dialog(14, 14, 51, 20, load_default_form, unload_default_form),
    dialog(15, 15, 71, 23, load_default_menu, unload_default_menu),
    dialog(16, 16, 99, 1, nullptr, unload_new_object_name),
    dialog(17, 18, 97, 1, load_header_file, unload_header_file),
    /* 18 */ {},
};

// A row's position is its index, and the forms refer to rows by that index, so a new field must
// take a free slot or every later row, help number and form range has to be renumbered. Dialog 10,
// for example, uses 120 to 137 and leaves 138 and 139 free before dialog 11 starts at 140. Rows of
// one dialog must stay together, because a form knows only its first row and its count.
constexpr FIELD field[field_rows] = {
    // " Window Color ": window colour, "Add Shadow:", shadow colour.
    foreground(0, 0, 21), background(1, 1, 21), yes_no(2, 2, 21),
    yes_no(3, 3, 21, add_shadow_answer),
    foreground(4, 4, 21), background(5, 5, 21), yes_no(6, 6, 21),
    // " Window Border "
    name(7, 1, 14, pic_name, valid_border_type, border_type_choice),
    foreground(8, 3, 14), background(9, 4, 14), yes_no(10, 5, 14),
    // " Window Open Function "
    function_name(11, 1, 11),
    // " Window Title ": the text after a fixed double quote, title colour
    // without blink, position.
    text(12, 1, 1, pic_60),
    foreground(13, 3, 17), background(14, 4, 17),
    name(15, 5, 17, pic_name, valid_title_position, title_position_choice),
    /* 16 */ unused,
    // " Function Keys "
    key_field(17, 0, 11, valid_key_name, show_key_binding),
    key_field(18, 2, 11, valid_key_name_or_none),
    function_name(19, 4, 11),
    // " Window String Color "
    foreground(20, 0, 14), background(21, 1, 14), yes_no(22, 2, 14),
    // " Object Name "
    text(23, 1, 20, pic_identifier, valid_object_name),
    // " Source Code Output "
    text(24, 1, 16, pic_60, output_file_name), function_name(25, 3, 16),
    // " Project Definition "
    text(26, 0, 15, pic_project, valid_project_name),
    text(27, 1, 15, pic_60, valid_project_directory, store::directory_field_hint),
    text(28, 2, 15, pic_database, valid_database_name),
    fill_character(29, 4, 15),
    foreground(30, 5, 15), background(31, 6, 15), yes_no(32, 7, 15),
    // Default window definition: colours of window, border, title, shadow.
    foreground(33, 1, 9), background(34, 1, 21), yes_no(35, 1, 32),
    foreground(36, 2, 9), background(37, 2, 21), yes_no(38, 2, 32),
    foreground(39, 3, 9), background(40, 3, 21), yes_no(41, 3, 32),
    foreground(42, 4, 9), background(43, 4, 21), yes_no(44, 4, 32),
    yes_no(45, 6, 17),
    name(46, 7, 17, pic_name, valid_border_type, border_type_choice),
    name(47, 8, 17, pic_name, valid_centring, centring_choice),
    fill_character(48, 9, 17),
    name(49, 10, 17, pic_name, valid_title_position, title_position_choice),
    /* 50 */ unused,
    // " Default Form Definition "
    name(51, 0, 17, pic_name, valid_input_mode, input_mode_choice),
    name(52, 1, 17, pic_word, valid_yes_no_word, nullptr),
    name(53, 2, 17, pic_word, valid_yes_no_word, nullptr),
    foreground(54, 4, 17), background(55, 4, 29), yes_no(56, 4, 40),
    foreground(57, 5, 17), background(58, 5, 29), yes_no(59, 5, 40),
    text(60, 6, 17, pic_identifier), function_name(61, 7, 17),
    name(62, 9, 17, pic_name, valid_case, case_choice),
    yes_no(63, 10, 17), yes_no(64, 11, 17), yes_no(65, 12, 17), yes_no(66, 13, 17),
    name(67, 9, 52, pic_name, valid_justify, justify_choice),
    yes_no(68, 10, 52), yes_no(69, 11, 52), yes_no(70, 12, 52),
    // " Default Menu Definition "
    name(71, 0, 33, pic_name, valid_menu_type, menu_type_choice),
    yes_no(72, 1, 33), yes_no(73, 2, 33), yes_no(74, 3, 33), yes_no(75, 4, 33),
    foreground(76, 6, 14), background(77, 6, 26), yes_no(78, 6, 37),
    foreground(79, 7, 14), background(80, 7, 26), yes_no(81, 7, 37),
    foreground(82, 8, 14), background(83, 8, 26), yes_no(84, 8, 37),
    foreground(85, 9, 14), background(86, 9, 26), yes_no(87, 9, 37),
    foreground(88, 10, 14), background(89, 10, 26), yes_no(90, 10, 37),
    number(91, 11, 14, pic_number2), number(92, 12, 14, pic_number2),
    name(93, 13, 14, pic_name, valid_close_type, close_type_choice),
    /* 94 */ unused, /* 95 */ unused, /* 96 */ unused,
    // " Header File "
    text(97, 1, 11, pic_60, output_file_name),
    /* 98 */ unused,
    // " New Object Name "
    text(99, 1, 24, pic_identifier, valid_object_name),
    // " Form Information "
    function_name(100, 0, 19), function_name(101, 1, 19),
    foreground(102, 2, 19), background(103, 3, 19),
    foreground(104, 4, 19), background(105, 5, 19),
    name(106, 6, 19, pic_name, valid_input_mode, input_mode_choice),
    yes_no(107, 7, 19), yes_no(108, 8, 19),
    checked_number(109, 9, 19, pic_number5, 0, 32000),
    checked_number(110, 10, 19, pic_number5, 0, 32000),
    checked_number(111, 11, 19, pic_number4, 0, 9999),
    function_name(112, 12, 19), text(113, 13, 19, pic_identifier, valid_variable_name),
    text(114, 14, 19, pic_identifier),
    /* 115 */ unused, /* 116 */ unused, /* 117 */ unused, /* 118 */ unused, /* 119 */ unused,
    // " Field Information "
    text(120, 0, 20, pic_identifier, valid_not_blank),
    key_field(121, 1, 20, valid_key_name_or_none),
    text(122, 2, 20, pic_identifier, valid_buffer_name),
    text(123, 3, 20, pic_format, valid_picture),
    name(124, 5, 20, pic_name, valid_case, case_choice),
    name(125, 6, 20, pic_name, valid_justify, justify_choice),
    yes_no(126, 7, 20), yes_no(127, 8, 20), yes_no(128, 9, 20), yes_no(129, 10, 20),
    yes_no(130, 11, 20),
    number(131, 5, 62, pic_number4),
    yes_no(132, 6, 62), yes_no(133, 7, 62), yes_no(134, 8, 62),
    function_name(135, 12, 20), function_name(136, 13, 20), function_name(137, 14, 20),
    /* 138 */ unused, /* 139 */ unused,
    // " Menu Information "
    name(140, 0, 33, pic_name, valid_menu_type, menu_type_choice),
    yes_no(141, 1, 33), yes_no(142, 2, 33), yes_no(143, 3, 33),
    number(144, 4, 33, pic_number2), number(145, 5, 33, pic_number2),
    foreground(146, 8, 14), background(147, 8, 26), yes_no(148, 8, 37),
    foreground(149, 9, 14), background(150, 9, 26), yes_no(151, 9, 37),
    foreground(152, 10, 14), background(153, 10, 26), yes_no(154, 10, 37),
    foreground(155, 11, 14), background(156, 11, 26), yes_no(157, 11, 37),
    foreground(158, 12, 14), background(159, 12, 26), yes_no(160, 12, 37),
    /* 161 */ unused, /* 162 */ unused, /* 163 */ unused, /* 164 */ unused,
    // " Menu Item Information "
    text(165, 0, 12, pic_item_text, valid_fits_menu),
    text(166, 1, 12, pic_item_text, valid_fits_menu),
    text(167, 3, 19, pic_identifier),
    text(168, 4, 19, pic_char, valid_select_character),
    key_field(169, 5, 19, valid_key_name_or_none),
    number(170, 6, 19, pic_number4),
    yes_no(171, 7, 19),
    name(172, 8, 19, pic_name, valid_close_type, close_type_choice),
    function_name(173, 10, 19), function_name(174, 11, 19), function_name(175, 12, 19),
};

// Blocks follow window numbers, not form numbers, so the label of form 17 is in block 18. Each
// block ends with one gap, and a window without labels is just a gap. Adding or removing a label
// also means changing that window's count in dialog_texts.h, or the assertion below stops the
// build. A label normally ends two columns before its field: end 19 goes with a field at column
// 21. The double quote of the title dialog is the exception, standing directly before its field.
constexpr WIN_STRING win_string[win_string_rows] = {
    // 0 " Window Color "
    label(0, 19, "Window foreground:"), label(1, 19, "background:"), label(2, 19, "blink:"),
    label(3, 19, "Add Shadow:"),
    label(4, 19, "Shadow foreground:"), label(5, 19, "background:"), label(6, 19, "blink:"),
    gap,
    // 1 " Window Border "
    label(1, 12, "Type:"), label(3, 12, "Foreground:"), label(4, 12, "Background:"),
    label(5, 12, "Blink:"),
    gap,
    // 2 " Window Open Function "
    label(1, 9, "Function:"),
    gap,
    // 3 " Window Title "
    label_at(0, 1, "Title:"), label_at(1, 0, "\""),
    label(3, 15, "Foreground:"), label(4, 15, "Background:"), label(5, 15, "Title Position:"),
    gap,
    // 4 " Function Keys "
    label(0, 9, "Key:"), label(2, 9, "Pass:"), label(4, 9, "Function:"),
    gap,
    // 5 " Window String Color "
    label(0, 12, "Foreground:"), label(1, 12, "Background:"), label(2, 12, "Blink:"),
    gap,
    // 6 " Object Name "
    label_at(1, 1, "Enter Object Name:"),
    gap,
    // 7 " Source Code Output "
    label_at(1, 1, "File name....:"), label_at(3, 1, "Function name:"),
    gap,
    // 8 " Project Definition "
    label(0, 13, "Name:"), label(1, 13, "Directory:"), label(2, 13, "Database Name:"),
    label(4, 13, "Desktop Fill:"), label(5, 13, "Foreground:"), label(6, 13, "Background:"),
    label(7, 13, "Blink:"),
    gap,
    // 9 " Form Information "
    label(0, 17, "Load Function..:"), label(1, 17, "Unload Function:"),
    label(2, 17, "Disable Fore:"), label(3, 17, "Disable Back:"),
    label(4, 17, "Input Fore:"), label(5, 17, "Input Back:"), label(6, 17, "Input Mode:"),
    label(7, 17, "Global Insert:"), label(8, 17, "Global Up/Down:"),
    label(9, 17, "First Tag Id:"), label(10, 17, "First Field:"), label(11, 17, "Help:"),
    label(12, 17, "Get Key Function:"), label(13, 17, "Terminator Key..:"),
    label(14, 17, "Word Separators.:"),
    gap,
    // 10 " Field Information "
    label(0, 18, "Field Name:"), label(1, 18, "Hot Key:"), label(2, 18, "Buffer Name:"),
    label(3, 18, "Format:"), label(5, 18, "Case:"), label(6, 18, "Justify:"),
    label(7, 18, "Echo:"), label(8, 18, "Decimal:"), label(9, 18, "Currency:"),
    label(10, 18, "Autowrap:"), label(11, 18, "Trim End Spaces:"), label(5, 60, "Help:"),
    label(6, 60, "Required:"), label(7, 60, "Nested Child Form:"),
    label(8, 60, "Start Field Disabled:"), label(12, 18, "Validate Function:"),
    label(13, 18, "Before Function..:"), label(14, 18, "After Function...:"),
    gap,
    // 11 " Menu Information "
    label(0, 31, "Menu Type:"), label(1, 31, "Quick Select On:"),
    label(2, 31, "Save Bar Position:"), label(3, 31, "Display If No Selectable Items:"),
    label(4, 31, "Item Text Row:"), label(5, 31, "Column:"),
    label_at(7, 14, "Foreground"), label_at(7, 26, "Background"), label_at(7, 37, "Blink"),
    label_at(8, 1, "Menu Item..:"), label_at(9, 1, "Bar........:"),
    label_at(10, 1, "Select Char:"), label_at(11, 1, "No Select..:"),
    label_at(12, 1, "Item Text..:"),
    gap,
    // 12 " Menu Item Information "
    label(0, 10, "String:"), label(1, 10, "Item Text:"), label(3, 17, "Submenu:"),
    label(4, 17, "Select Character:"), label(5, 17, "Hot Key:"), label(6, 17, "Help:"),
    label(7, 17, "Selectable:"), label(8, 17, "Close:"), label(10, 17, "Select Function:"),
    label(11, 17, "Before Function:"), label(12, 17, "After Function.:"),
    gap,
    // 13 default window definition
    label_at(0, 9, "Foreground"), label_at(0, 21, "Background"), label_at(0, 32, "Blink"),
    label(1, 7, "Window:"), label(2, 7, "Border:"), label(3, 7, "Title:"),
    label(4, 7, "Shadow:"),
    label(6, 15, "Use shadows:"), label(7, 15, "Border Type:"), label(8, 15, "Center:"),
    label(9, 15, "Fill Character:"), label(10, 15, "Title Position:"),
    gap,
    // 14 " Default Form Definition "
    label(0, 15, "Input Mode:"), label(1, 15, "Global Insert:"), label(2, 15, "Global Up/Down:"),
    label_at(3, 17, "Foreground"), label_at(3, 29, "Background"), label_at(3, 40, "Blink"),
    label(4, 15, "Input:"), label(5, 15, "Disable:"),
    label(6, 15, "Word Seperator:"), label(7, 15, "Get Key.......:"),
    label(9, 15, "Case:"), label(10, 15, "Decimal:"), label(11, 15, "Currency:"),
    label(12, 15, "Auto-wrap:"), label(13, 15, "Required:"), label(9, 50, "Justify:"),
    label(10, 50, "Trim End Spaces:"), label(11, 50, "Disable Input:"), label(12, 50, "Nested:"),
    gap,
    // 15 " Default Menu Definition "
    label(0, 31, "Menu Type:"), label(1, 31, "Pull Down:"),
    label(2, 31, "Disable Quick Selection:"), label(3, 31, "Save Position:"),
    label(4, 31, "Display If No Selectable Items:"),
    label_at(5, 14, "Foreground"), label_at(5, 26, "Background"), label_at(5, 37, "Blink"),
    label(6, 12, "Text:"), label(7, 12, "Bar:"), label(8, 12, "Select Char:"),
    label(9, 12, "Non-Select:"), label(10, 12, "Item Text:"),
    label(11, 12, "Bar Width:"), label(12, 12, "Bar Offset:"), label(13, 12, "Close Type:"),
    gap,
    // 16 " New Object Name "
    label_at(1, 1, "Enter New Object Name:"),
    gap,
    // 17 the field order list: no labels
    gap,
    // 18 " Header File "
    label_at(1, 1, "Filename:"),
    gap,
    // 19 unused
    gap,
};

namespace {

// Every window's block is where dialog_texts says: its rows have texts and
// the row after it has none.
constexpr bool blocks_match()
{
    // Walks all windows, including those without labels, so a wrong count in one window also shows
    // up as a shift in the blocks after it.
    for (int w = 0; w < dialog_window_rows; ++w) {
        // The range holds the index of the window's first label and the number of its labels,
        // without the closing gap.
        const TextRange r = dialog_texts[static_cast<std::size_t>(w)];
        // Catches a count that is too large, since the range would then take in the gap. For the
        // seven labels of window 0, rows 0 to 6 must have a text. An empty range skips this loop,
        // leaving only the test after it.
        for (int i = r.first; i < r.first + r.count; ++i)
            if (!win_string[i].text)
                return false;
        // Catches a count that is too small: the row after the range would then still be a label.
        // For window 0 this is row 7. A range that ran past the end of the table would fail to
        // compile, because a constant expression may not read outside an array.
        if (win_string[r.first + r.count].text)
            return false;
    }
    // Reached only when every window passed both tests.
    return true;
}
// Can be evaluated at compile time because win_string is defined constexpr here, although the
// header declares it only as const.
static_assert(blocks_match(), "dialog_text_counts does not match the label blocks");

// Field rows stand at their own index.
constexpr bool fields_in_place()
{
    // Compares each used row's help number with its position. If a row were inserted before row 15
    // without renumbering, the old row 15 would stand at position 16 with help 115 where 116 is
    // expected. Unused rows have no picture and are passed over.
    for (int i = 0; i < field_rows; ++i)
        if (field[i].picture && field[i].help != 100 + i)
            return false;
    // True means that the index written in each used row is also the index at which a form finds
    // it.
    return true;
}
// Covers positions only; whether a form's first row and count pick out the right fields is not
// tested here.
static_assert(fields_in_place(), "a FIELD row is not at its own index");

}  // namespace

}  // namespace dialogs

// designers/form_designer.h - the form and field designer: creating a form
// (a window with a form record) the way a window is created, dropping
// fields at the cursor, the form and field menus' commands, drawing the
// fields as display templates of their pictures, and closing a form with
// the question whether to save it.
//
// The commands work on the current form of store::current(); a field
// command works on the selected field (selection kind 4, its index in the
// form's field list in selection_index).  The field order editor is in
// designers/field_order.h.
#pragma once

#include <string>
#include <string_view>

#include "store/records.h"

namespace designers {

// What a picture shows on the design screen: literal texts as they are,
// position characters as they are, "i" for a <...> set, "e" for a [...]
// set, at most one '.', trailing blanks cut; only the first 80 characters
// of the picture count.  "" when the picture is invalid.
std::string display_template(std::string_view picture);

// Shift-F3: names a new form, lets the user place and size its window and
// makes it the current form.
void new_form_command();
// Shift-F6: a new field at the cursor in the current form's window.
void new_field_command();

void form_properties_command();   // form menu "Form"
void field_properties_command();  // field menu "Field"
void move_field_command();        // field menu "Move"
void delete_field_command();      // field menu "Delete"

// Prints every field's display template into the active window (the
// form's) in the form window's attribute; invalid pictures show nothing.
void draw_fields(store::FormObject &form);

// Closes the current form (asking whether to save a changed one) and frees
// it with all its records; nothing is current afterwards.  A form whose
// save failed stays open.
void close_form();

}  // namespace designers

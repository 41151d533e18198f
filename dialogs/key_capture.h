// dialogs/key_capture.h - the before and after functions of the dialogs'
// key-name fields: the user fills such a field by pressing the key itself.
#pragma once

namespace dialogs {

// Before function of the key-name fields: F2 then a key types that key's
// name, F9 types KEY_NONE, any other key goes to the field as typed.
void capture_key();

// After function of the key field of the Function Keys dialog: shows the
// binding the window already has for that key, and makes the dialog edit it.
void show_key_binding();

}  // namespace dialogs

// runtime/ui_tables.cpp - the table registry: the one place the runtime
// finds the seven UI tables.
#include "runtime/ui_tables.h"

namespace runtime {

namespace {
Tables registry;
}

void register_tables(WINDOW *window, FORM *form, const FIELD *field,
                     const WIN_STRING *win_string, const FUNC_KEY *func_key,
                     const MENU *menu, const MENU_ITEM *menu_item)
{
    registry = {window, form, field, win_string, func_key, menu, menu_item};
}

const Tables &tables() { return registry; }

}  // namespace runtime

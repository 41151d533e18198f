/*
 * kvtables.h - the table runtime for programs: opens windows, runs forms and
 * runs menus from the seven UI tables of a header that KORVANE writes, by
 * row number, through the text-window kit.
 *
 * A program includes its generated header (the tables and a #define naming
 * the row of every window, form and menu), starts the kit, registers the
 * tables once and then shows each designed object by its name:
 *
 *     KitInit();
 *     TblRegister(window, form, field, win_string, func_key, menu, menu_item);
 *     TblOpen(GREETING);               the window with its title, texts,
 *                                      shadow, function keys, open function
 *     TblForm(ASKNAME);                the form in its own window
 *     choice = TblMenu(MAINMENU);      the menu with every submenu below it
 *     TblClose(GREETING);
 *
 * Tables and rows
 *  - The tables are those of kv_struc.h, registered in the order window,
 *    form, field, win_string, func_key, menu, menu_item.  NULL stands for a
 *    table the header does not have (a header holds no form[] and field[]
 *    when the project has no form).  A row number below 0 is refused
 *    (ERR_ARG); tables carry no length, so one past the end of its table
 *    is not caught.  The runtime writes the run-time members (WINDOW.handle,
 *    WINDOW.saved_keys, FORM.buffers), so the tables are not const.
 *  - A menu item's tag is its menu_item[] row and a field's number is its
 *    field[] row: what MnuGet, MnuTag, EntGet and FldCur answer for table
 *    menus and forms are rows of the tables.
 *
 * Windows (TblOpen): WpopUp with the row's centring, corners, border and
 * colours; the interior filled with fill_char when that is not a blank;
 * the title (TTL_LFT, TTL_CNT, TTL_RGT) when it is not empty; the row's
 * win_string[] texts (centred ones with WprtCen); the shadow unless
 * shadow_attr is -1; the row's func_key[] keys, which while the window is
 * open are the only key bindings (the bindings in force before come back
 * with TblClose); last the open function.  A row whose window is open is
 * not opened a second time.
 *
 * Forms (TblForm): every field gets a buffer of its picture's input
 * positions, blank, plus the NUL; the form's window opens as above; the
 * load function fills the buffers (TblText); the form is defined with its
 * window's colour, field_attr, disable_attr, the key function and key_var,
 * global_insert and global_updown, the separators and every field in row
 * order (position, buffer, picture, flags, entry mode, validate, before
 * and after functions, help, hot key); it runs from its start_field; the
 * unload function gets EntGet's answer (-1 for Esc) while the buffers are
 * still there; then the buffers go and the window closes.
 *
 * Menus (TblMenu): the menu row's window gives the menu's corners, border,
 * colours and open function (the kit draws a menu without a shadow, as the
 * generated menu functions do; an open function may give it one, with
 * Wshadow); the items follow in row order, each with its
 * description, its before and after functions and, right after it, its
 * submenu (-1: none); MnuEnd gets the menu type, width, gap and the four
 * colours, and the menu opens on its first item.  A blank quick character
 * means none.  A tree in which a menu would be its own submenu, directly
 * or further down, is refused before anything is defined.
 *
 * Failures: TblOpen and TblClose answer -1, TblForm and TblMenu TBL_FAIL;
 * TblError() then gives the ERR_ code of kvkit.h: ERR_ARG for a table that
 * was not registered, a row below 0 (or a form or menu row naming one) or
 * a menu tree without end, ERR_SEQ for a form that
 * is already running or a window row already open, ERR_WIN for a window
 * that is not open, ERR_MEM, or the code of the kit call that refused.
 *
 * Usable from C (C99) and C++.
 */
#ifndef KVTABLES_H
#define KVTABLES_H

#include "kv_struc.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Every function declared from here to the end is exported by the kit's
 * shared library, like those of kvkit.h. */
#if defined(__GNUC__)
#pragma GCC visibility push(default)
#endif

/* What TblForm and TblMenu answer when the form or menu could not be set
 * up (-1 is Esc, 0 and up a row). */
#define TBL_FAIL (-2)

void TblRegister(WINDOW *window, FORM *form, FIELD *field, WIN_STRING *win_string,
                 FUNC_KEY *func_key, MENU *menu, MENU_ITEM *menu_item);

/* Opens window row n, now the active window: its kit handle, or -1. */
int TblOpen(int n);
/* Closes window row n opened by TblOpen and puts back the key bindings
 * that were in force before it: 0, or -1 when it is not open. */
int TblClose(int n);

/* Runs form row n: EntGet's answer (the field[] row the form was accepted
 * on, -1 for Esc), or TBL_FAIL. */
int TblForm(int n);
/* The text buffer of field `position` (0 for the form's first field) of
 * form row n while it runs: from its load function to its unload function
 * and in the field functions between.  NULL when the form is not running
 * or has no such field. */
char *TblText(int n, int position);

/* Defines menu row n with every submenu below it and runs it: MnuGet's
 * answer (the menu_item[] row of the item that ended the tree, -1 for Esc
 * on the top menu), or TBL_FAIL. */
int TblMenu(int n);
/* Only defines the tree, for MnuGet to run: ERR_NUL or an ERR_ code. */
int TblMenuDef(int n);

/* The ERR_ code of the last call above that failed. */
int TblError(void);

#if defined(__GNUC__)
#pragma GCC visibility pop
#endif

#ifdef __cplusplus
}
#endif

#endif /* KVTABLES_H */

/*
 * kvkit.h - the text-window kit: screen, windows, keys, mouse, video,
 * menus, entry forms, pick list, line reader and help.
 *
 * The kit owns a screen of code page 437 cells, each a character byte and a
 * text-mode attribute byte (foreground in bits 0-3, background in bits 4-6,
 * blink in bit 7), 80 columns by 25, 43 or 50 rows.  Windows are stacked on a
 * base layer; what is visible is always the composition of the base layer and
 * the visible windows in stacking order, so closing, hiding or moving a window
 * shows exactly what lies below it.  A backend (the terminal, or the headless
 * backend of the tests) only shows the composed screen and delivers keys.
 *
 * Conventions
 *  - Coordinates are 0-based.  Window corners are screen rows and columns of
 *    the outer frame, border included.  Rows and columns passed to the print
 *    calls are relative to the interior of the active window (the whole
 *    rectangle for BOX_SPA).
 *  - Window, cursor, key, mouse and video calls answer 0 (or a handle or a
 *    count) on success and -1 on failure; KitError() then tells why.
 *  - Definition calls of menus and forms (Mnu*, Itm*, Ent*, Fld*) answer
 *    ERR_NUL (0) or one of the ERR_ codes below, which are all positive.
 *  - Keys are 16-bit BIOS keyboard codes held in an int: scan code in the
 *    high byte, character in the low byte.  The names of all key codes are in
 *    the SDK header krvnkeys.def.
 *  - Nothing here throws: the C++ inside catches what it must.
 *
 * Usable from C (C99) and C++.
 */
#ifndef KVKIT_H
#define KVKIT_H

#include <stddef.h> /* NULL, for the generated calls */

#ifdef __cplusplus
extern "C" {
#endif

/* Every function declared from here to the end is the kit's C API.  The
 * kit is built with hidden visibility, so its shared library exports these
 * names and nothing of the C++ inside. */
#if defined(__GNUC__)
#pragma GCC visibility push(default)
#endif

/* ---- Types of the callbacks that the kit calls ------------------------ */

typedef void (*KVFN)(void);          /* open, select, before, after, bound keys */
typedef int (*KVVALID)(char *text);  /* field check: 0 accepts the text */
typedef int (*KVGETKEY)(void);       /* a form's own key reader */

typedef struct KvBindList KBND;      /* a list of key bindings (opaque) */

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

/* ---- Error codes --------------------------------------------------------- */

#define ERR_NUL 0     /* no error */
#define ERR_MEM 1     /* out of memory */
#define ERR_ARG 2     /* an argument is out of range */
#define ERR_WIN 3     /* no active window, or no window with that handle */
#define ERR_POS 4     /* outside the screen or outside the window */
#define ERR_PIC 5     /* a picture is invalid or has no input positions */
#define ERR_CNT 6     /* more items or fields than the definition declared */
#define ERR_SEQ 7     /* a definition call out of order (no MnuDef/EntDef) */
#define ERR_INI 8     /* the kit was not started */
#define ERR_FUL 9     /* the type-ahead buffer is full */
#define ERR_TRM 10    /* the terminal cannot do it (too few rows, ...) */

int KitError(void);   /* the error of the last failed call */

/* ---- Start and end --------------------------------------------------------
 * KitInit starts the terminal backend: full screen, 80 x 25 cells in the
 * terminal's top-left corner.  A terminal smaller than that shows a one-line
 * notice and KitInit waits for a resize (Esc or Ctrl-C gives up).  On
 * failure (no terminal, an unknown TERM or one that cannot place the
 * cursor, the wait given up) it prints a message to stderr and ends the
 * program with exit code 1.  The terminal is restored on every way out:
 * KitEnd, exit(), and every signal whose default action ends the program
 * (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, the fatal ones and
 * the rest), unless the program ignores that signal when KitInit runs.
 * KitSuspend hands the terminal back in normal mode (for a
 * child process); KitResume takes it again and shows the screen as it was.
 */
int KitInit(void);
void KitEnd(void);
void KitSuspend(void);
void KitResume(void);
void KitWait(int ticks);               /* waits; 18.2 ticks a second */

/* ---- Colours ------------------------------------------------------------- */

#define BLACK 0
#define BLUE 1
#define GREEN 2
#define CYAN 3
#define RED 4
#define MAGENTA 5
#define BROWN 6
#define LGREY 7
#define DGREY 8
#define LBLUE 9
#define LGREEN 10
#define LCYAN 11
#define LRED 12
#define LMAGENTA 13
#define YELLOW 14
#define WHITE 15
#define _BLACK 0x00
#define _BLUE 0x10
#define _GREEN 0x20
#define _CYAN 0x30
#define _RED 0x40
#define _MAGENTA 0x50
#define _BROWN 0x60
#define _LGREY 0x70
#define _BLINK 0x80

/* ---- Windows --------------------------------------------------------------
 * Box types: the frame's line style.  BOX_SPA opens a window without frame;
 * its interior is the whole rectangle.  BOX_EXP added to any box type opens
 * the window "exploding": it grows from its centre to its full size.
 * Centring (WpopUp, Wcenter): with W = right - left and H = bottom - top of
 * the given corners, a window centred vertically gets top = rows/2 - H/2,
 * one centred horizontally left = columns/2 - W/2, one less when it has a
 * frame; only the size that the corners span counts.
 * Shadows: the two columns right of the window (from its second row down)
 * and the row below it, shifted two columns right, keep their characters and
 * take the shadow's attribute; a shadow is cut at the screen's edge.
 */
#define BOX_SNG 0     /* single line */
#define BOX_DBL 1     /* double line */
#define BOX_VER 2     /* double vertical, single horizontal lines */
#define BOX_HOR 3     /* double horizontal, single vertical lines */
#define BOX_HVY 4     /* solid block */
#define BOX_SPA 5     /* no frame */
#define BOX_EXP 0x80  /* open exploding */

#define CNT_HOR 1
#define CNT_VER 2
#define CNT_CNT 3

#define TTL_LFT 1
#define TTL_CNT 2
#define TTL_RGT 3

#define BRD_TOP 0
#define BRD_BOT 1

#define SCR_UP 0
#define SCR_DN 1

/* Opens a window and makes it the active one, on top; answers its handle
 * (1 and up; never reused while the kit runs) or -1.  The window must lie
 * on the screen; a framed window needs at least 2 rows and 2 columns. */
int Wopen(int top, int left, int bottom, int right, int box, int border_attr,
          int text_attr);
int WpopUp(int centre, int top, int left, int bottom, int right, int box,
           int border_attr, int text_attr);
int Wclose(void);                  /* closes the active window */
int Wactivate(int handle);         /* brings a window to the top, active */
int Wactive(void);                 /* handle of the active window, or -1 */
int Whide(void);                   /* hides the active window: its handle */
int Wunhide(int handle);           /* shows it again on top, active */
int Wshadow(int attr);             /* gives the active window a shadow */
int Wunshadow(void);               /* removes the active window's shadow */
/* Title on the top border: TTL_LFT starts at column 1 of the frame, TTL_CNT
 * at width/2 - length/2, TTL_RGT ends one column before the right corner. */
int Wtitle(const char *title, int pos, int attr);
/* Text on the top (BRD_TOP) or bottom (BRD_BOT) border at a column offset
 * from the window's left edge; kept and redrawn when the window is resized. */
int Wlabel(int border, int offset, int attr, const char *text);
int Wprts(int row, int col, int attr, const char *text); /* cut at the edge */
int WprtCen(int row, int attr, const char *text);  /* col width/2 - len/2 */
int Wprtc(int row, int col, int attr, int ch);
int Wclear(void);                  /* interior in the window's attribute */
int Wscroll(int lines, int direction);
int Wmove(int top, int left);      /* moves the active window's corner */
int Wresize(int bottom, int right); /* new bottom-right corner */
int Wcenter(int centre);           /* centres the active window again */
int Wcorners(int handle, int *top, int *left, int *bottom, int *right);
int Wfind(int row, int col);       /* topmost visible window at a cell, -1 */
int Wgoto(int row, int col);       /* cursor to an interior cell */
int Wwhere(int *row, int *col);    /* cursor in interior coordinates */

/* ---- Cursor (screen coordinates) ----------------------------------------- */

#define CUR_LINE 0
#define CUR_HALF 1
#define CUR_BLOCK 2

int CurSet(int row, int col);
int CurGet(int *row, int *col);
int CurShape(int shape);           /* shows the cursor in that shape */
int CurHide(void);
int CurShow(void);
int CurPush(void);                 /* saves position, shape and visibility */
int CurPop(void);

/* ---- Keys -----------------------------------------------------------------
 * KeyGet reads the next key: from the type-ahead buffer first, then from the
 * terminal.  A key bound with KbndSet calls its function there; when the
 * binding's pass key is not 0, KeyGet answers the pass key, otherwise it
 * reads on.  The help key shows help (HlpDef) and reads on.  While Esc is
 * forbidden (KeyEsc(0)) Esc is dropped wherever keys are read.
 */
#define KEY_SRC_KBD 0   /* typed on the keyboard */
#define KEY_SRC_AHEAD 1 /* taken from the type-ahead buffer */
#define KEY_SRC_MOUSE 2 /* made by a mouse button */

int KeyGet(void);
int KeyReady(void);                /* a key is waiting */
int KeyWait(int ticks);            /* waits for a key: 1 waiting, 0 timeout */
int KeySource(void);               /* source of the last key KeyGet gave */
int KeyPut(int key);               /* appends to the type-ahead buffer */
/* Gives the last key KeyGet answered back, to be read next exactly as it
 * came (its source, and for a click its cell), without its binding running
 * again: for a function that looks at a key and leaves it to the caller.
 * One key at a time: ERR_SEQ when none is there to give back. */
int KeyUnget(void);
int KeyPutStr(const char *text);   /* one key per character */
void KeyFlush(void);               /* drops type-ahead and waiting keys */
void KeyEsc(int allowed);          /* 0 forbids Esc, 1 allows it again */

/* Binds key in the current list (replacing its binding); fn NULL with a
 * pass key maps the key to the pass key, fn NULL and pass 0 unbinds it. */
int KbndSet(int key, KVFN fn, int pass);
/* Makes list the current binding list (NULL: a new empty one) and answers
 * the list that was current.  Lists not current belong to the caller. */
KBND *KbndExchange(KBND *list);
void KbndFree(KBND *list);

/* ---- Mouse -----------------------------------------------------------------
 * A click moves the cursor to the clicked cell, then KeyGet answers the
 * button's key with KeySource() = KEY_SRC_MOUSE.  The keys start as Enter
 * (left), Esc (right) and F1 (middle); MsButton changes them.  The middle
 * button acts only while option bit MS_OPT_MIDDLE is set.  Modes (each
 * place starts in 1): 0 the mouse is ignored, 1 clicks move the cursor and
 * give the button's key, 2 as 1 and a click on a menu item or form field
 * first moves the bar or the field there.
 */
#define MS_LEFT 0
#define MS_RIGHT 1
#define MS_MIDDLE 2
#define MS_OPT_MIDDLE 0x40
#define MS_APP 0        /* where a mode applies: outside menus and forms */
#define MS_MENU 1
#define MS_FORM 2

int MsButton(int button, int key);
int MsOption(int bits);            /* sets the option bits, answers the old */
int MsMode(int where, int mode);

/* Mouse events, for programs that follow the mouse themselves (dragging).
 * While MsEvents(1) is in force, every press of a button, every move with
 * a button held (a drag) and every release comes from KeyGet as the key
 * MS_EVENT, in menus and forms too, with KeySource() = KEY_SRC_MOUSE and
 * the cursor moved to the event's cell; MsLast tells which event it was.
 * A drag or a release is given only when its button's press was given as
 * MS_EVENT: the release of a click that a menu took as Enter is never
 * seen.  Presses outside the screen are dropped; drags and releases beyond
 * its edge come at the nearest cell of the screen.  The middle button
 * needs MS_OPT_MIDDLE here too.  MsEvents(0), the start, gives clicks as
 * the button keys above and drops drags and releases.  Terminals that
 * report no mouse give no events; the keyboard works the same.
 */
#define MS_EVENT 0xFF00 /* the key of a mouse event; no keyboard key has it */
#define MS_PRESS 0
#define MS_DRAG 1       /* moved to another cell with the button held */
#define MS_RELEASE 2

typedef struct {
  int action;   /* MS_PRESS, MS_DRAG, MS_RELEASE */
  int button;   /* MS_LEFT, MS_RIGHT, MS_MIDDLE */
  int row, col; /* screen cell */
} MSEVENT;

int MsEvents(int on);              /* answers the previous setting (0 or 1) */
int MsLast(MSEVENT *event);        /* the last MS_EVENT; -1 when none yet */

/* ---- Video -----------------------------------------------------------------
 * Adapter codes: 1 monochrome, 25 lines only; 6 monochrome, 43 lines
 * possible; 7 colour, 25 lines; 9 colour, 43 lines possible; 11 colour, 43
 * and 50 lines possible.  The terminal's colours and rows decide the code.
 * VID_MONO (both low bits of the video flags) shows every attribute as
 * normal, bright, underline or reverse.
 */
#define VID_MONO 0x03

int VidRows(void);
int VidCols(void);
int VidAdapter(void);
int VidLines(int lines);           /* 25, 43 or 50 */
int VidFlags(void);
int VidSetFlags(int flags);
int VidFill(int ch, int attr);     /* the whole base screen */
void *VidSave(void);               /* the whole visible screen, or NULL */
int VidRestore(const void *saved); /* into the base screen */
void VidFree(void *saved);

/* ---- Menus ------------------------------------------------------------------
 * A menu tree is defined once and then run by MnuGet.  MnuDef opens the
 * definition of a menu; its items follow (MnuItm, each optionally followed
 * by ItmTxt and ItmFun); a MnuDef between an item and the next item defines
 * that item's submenu; MnuEnd closes the menu's definition.  MnuGet runs the
 * tree from its top menu and answers the tag of the item that ended it, or
 * -1 for Esc on the top menu; the definition is consumed.  Every menu opens
 * on the item tagged MnuEnd's first_tag (the first item when none is), or
 * on the next selectable item.
 * Menu types: MNU_HOR, MNU_VER, MNU_OMN choose the arrow keys; MNU_PUL makes
 * Left and Right on a pull-down go to the neighbouring bar item's pull-down;
 * MNU_NQS turns quick characters off; MNU_SAV makes a menu that opens again
 * within one run of the tree (Esc and pulled down again, Left/Right through
 * the pull-downs) reopen on the item it was on, while each MnuGet run
 * starts every menu afresh; MNU_DSP shows a menu even without selectable
 * items (without it such a menu does not open).
 * Item flags: ITM_PUL pulls the submenu down as soon as the bar reaches the
 * item; ITM_NSL is not selectable (dim, skipped); ITM_AFT closes this menu
 * after the select function; ITM_ALL closes the whole tree after it (MnuGet
 * answers the tag); ITM_BEF closes this menu before calling it.
 * Definition errors: ERR_SEQ (a call with no menu open, ItmTxt/ItmFun or a
 * submenu before the menu's first item, a second submenu for one item),
 * ERR_CNT (more items than MnuDef declared), ERR_POS (an item outside the
 * window's interior), ERR_ARG; a refused call drops the unfinished tree, and
 * MnuGet without a complete tree answers -1 with ERR_SEQ.
 */
#define MNU_HOR 0x01
#define MNU_VER 0x02
#define MNU_OMN 0x04
#define MNU_PUL 0x08
#define MNU_NQS 0x10
#define MNU_SAV 0x20
#define MNU_DSP 0x40

#define ITM_NOR 0x00
#define ITM_PUL 0x01
#define ITM_NSL 0x02
#define ITM_AFT 0x04
#define ITM_ALL 0x08
#define ITM_BEF 0x10

int MnuDef(int top, int left, int bottom, int right, int box, int border_attr,
           int text_attr, KVFN open_fn, int item_count);
/* Where the menu's item descriptions show: a screen position (a status
 * line), not one in the menu's window.  While an item is highlighted its
 * ItmTxt text covers the screen from there, cut at the right edge; what it
 * covered comes back when the bar moves on or the menu closes.  A submenu
 * with descriptions of its own takes its parent's away while it runs, so
 * one description shows at a time. */
int MnuTxt(int row, int col, int attr);
int MnuItm(int row, int col, const char *text, int quick_char, int tag,
           int flags, KVFN select_fn, int hot_key, int help);
int ItmTxt(const char *description);
int ItmFun(KVFN before, KVFN after);
int MnuEnd(int first_tag, int type, int width, int gap, int normal_attr,
           int quick_attr, int dim_attr, int bar_attr);
int MnuGet(void);
int MnuTag(void);   /* highlighted item of the innermost open menu, or -1 */
/* While a tree runs: ERR_NUL, ERR_SEQ when none runs, ERR_ARG for no item
 * with that tag. */
int ItmEnable(int tag);
int ItmDisable(int tag);

/* ---- Entry forms --------------------------------------------------------------
 * EntDef opens a form in the active window; EntFld adds a field (its buffer
 * is the caller's, as long as the picture has input positions, plus the
 * NUL), FldFun and FldKey add to the field just defined; EntSep, EntKey,
 * EntDis and EntOpt set options; EntGet runs the form from field number
 * `start` (the first enabled field when no field has that number) and
 * answers the number of the field the form was accepted on, or -1 for Esc
 * (the buffers keep what they held before the form started).  EntGet
 * consumes the definition; without one it answers -1 with ERR_SEQ.
 * Definition errors: ERR_SEQ (no EntDef, or FldFun/FldKey before the first
 * field), ERR_CNT (more fields than EntDef declared), ERR_PIC (a picture
 * without input positions or invalid), ERR_POS (a field not wholly inside
 * the window's interior), ERR_ARG, ERR_WIN (no active window at EntDef).
 * Pictures: one input position per picture character: 9 digit, # digit,
 * sign or space, % digit or space, $ digit, currency sign, point or comma,
 * ? X * any printable, A letter or space, U letter (upper case), L letter
 * (lower case), M letter, H hex digit, D date digit, T T/F, Y Y/N (both
 * upper case), F file-name character (no blank, / \ : * ? " < > |), P path
 * character (as F, and /), W word character (letter, digit, _); <abc> one
 * of the listed characters; [a-z] one character of the set (ranges and
 * single characters); text in single or double quotes is literal text;
 * blanks between are ignored; any other character, a set that takes no
 * character (<>, [z-a]) or an unclosed quote or set makes the picture
 * invalid.  PicWidth counts the input positions: the field's text length.
 * Literal text shows in the window attribute of EntDef, input positions
 * in the field attribute, those of FLD_DIS fields in the EntDis attribute
 * (default: the window attribute).
 * Entry modes: FLD_INI blanks the field when the form starts; FLD_CHG
 * offers the text for change each time the cursor enters the field (the
 * first character typed replaces it, an editing key keeps it for
 * editing); FLD_CND keeps the text.
 * Keys: Enter and Tab next field (Enter on the last field accepts),
 * Shift-Tab and Up previous, Down next (Tab, Shift-Tab, Up, Down wrap
 * round; with EntOpt updown, Up and Down go to the nearest field on the
 * row above or below), Ctrl-Enter accepts from any field, Esc leaves;
 * within a field Left, Right, Home, End, Backspace, Del, Ctrl-End (blanks
 * the rest), Ctrl-Left and Ctrl-Right (words, split at blanks and the
 * EntSep characters), Ins (insert mode; EntOpt insert starts in it).  A
 * field's FldKey key moves the cursor to it.  Typing into the last input
 * position goes on to the next field unless FLD_NWR (never from the last
 * field).  Keys are read with KeyGet, or with the EntKey function when it
 * is not NULL; the key that ended the form is written to EntKey's
 * variable when that is not NULL.
 * Leaving a field: FLD_REQ refuses a blank text, then the validate
 * function (given the buffer, blank-padded) refuses with nonzero; refused,
 * the cursor stays.  Then FLD_LJS/FLD_RJS justify the text (FLD_DEC and
 * FLD_CUR numbers are right-justified unless FLD_LJS), FLD_TRM cuts its
 * trailing blanks in the buffer, and the after function runs.  Entering
 * a field sets the help category to the field's and runs the before
 * function.  Accepting the form leaves the current field so, then refuses
 * while another field with FLD_REQ is blank (the cursor goes there).
 * FLD_UPR, FLD_LWR change typed letters; FLD_MIX capitalises each word;
 * FLD_PAS shows '*' for each character; FLD_DEC takes digits, one point
 * and a leading minus, FLD_CUR also the currency sign and commas; FLD_DIS
 * fields are shown but skipped; FLD_SUB marks a field whose function runs
 * a child form and changes nothing here.
 * Buffers: the form edits the caller's buffers in place, so every function
 * it calls sees the texts as they stand; EntGet keeps copies for Esc.
 * Before each key the form redraws every field whose buffer changed, so a
 * program may write a buffer directly; FldUpd(number) redraws that field
 * at once.  FldCur answers the number of the field with the cursor in the
 * innermost running form, -1 when none runs.
 */
#define FLD_NUL 0x0000
#define FLD_LWR 0x0001
#define FLD_MIX 0x0002
#define FLD_UPR 0x0004
#define FLD_PAS 0x0008
#define FLD_DEC 0x0010
#define FLD_CUR 0x0020
#define FLD_NWR 0x0100
#define FLD_LJS 0x0200
#define FLD_RJS 0x0400
#define FLD_TRM 0x0800
#define FLD_SUB 0x1000
#define FLD_REQ 0x2000
#define FLD_DIS 0x4000

#define FLD_INI 0
#define FLD_CHG 1
#define FLD_CND 2

int EntDef(int window_attr, int field_attr, int field_count);
int EntFld(int row, int col, char *buffer, const char *picture, int flags,
           int number, int mode, KVVALID validate, int help);
int FldFun(KVFN before, KVFN after);
int FldKey(int key);
int EntSep(const char *separators);
int EntKey(KVGETKEY get_key, int *terminator);
int EntDis(int attr);
int EntOpt(int insert, int updown);
int EntGet(int start);
int FldCur(void);                  /* number of the field with the cursor */
int FldUpd(int number);            /* buffer changed by the program: redraw */
int PicWidth(const char *picture); /* input positions, 0 when invalid */

/* ---- Pick list, line reader, help --------------------------------------------
 * PickList shows the NULL-terminated texts in a window from (top, left) to
 * (bottom, right) with a bar, scrolling when they do not fit; right = -1
 * lets the kit choose the width (the longest text, a blank each side and
 * the frame; the window moves left rather than leave the screen), a bottom
 * below the screen is cut to it.  open_fn runs once the window is drawn.
 * Up, Down, PgUp, PgDn, Home and End move the bar; a character moves it to
 * the next text that starts with it; a click puts it on the clicked text.
 * It answers the chosen index (Enter) or -1 (Esc, or no texts: ERR_ARG).
 * LinRead reads printable characters (32..126) at the cursor of the active
 * window, echoing them in the window's attribute, up to `length` (more are
 * ignored); Backspace takes one back.  Enter answers the number read
 * (buffer NUL-terminated; it needs length + 1 bytes), Esc -1 with the
 * buffer untouched.
 * Help: HlpDef names the help file, the help key and the colours; the key
 * (F1 or the one given) then shows the text of the current category, set
 * by HlpCat and by menus and forms from their items' and fields' help
 * numbers, wherever keys are read; HlpShow shows it at once.  The help
 * window is centred and as large as its text, at least 24 columns and
 * wide enough for the texts on its bottom border (leaving at least one row
 * and column free at each screen edge); `options` is its box type (BOX_SNG ..
 * BOX_SPA, BOX_EXP added), the title of the category shows on its top
 * border in title_attr, the key hint on its bottom border in heading_attr
 * and, when the text scrolls (Up, Down, PgUp, PgDn, Home, End), the lines
 * shown in bar_attr; any other key closes it.  The help file is plain
 * text: a line "@n" or "@n title" starts category n (decimal), every
 * following line up to the next line starting with "@" is its text; lines
 * before the first "@" line are comments; tabs stop every 8 columns; CR
 * before the line end is ignored.  A missing file or category shows a
 * short notice in the same window.
 */
int PickList(int top, int left, int bottom, int right, int box,
             int border_attr, int text_attr, int bar_attr,
             const char *const *texts, int start, KVFN open_fn);
int LinRead(char *buffer, int length);
int HlpDef(const char *file, int key, int border_attr, int text_attr,
           int title_attr, int bar_attr, int heading_attr, int options,
           KVFN open_fn);
int HlpCat(int category);          /* sets the category, answers the old */
int HlpShow(void);

#if defined(__GNUC__)
#pragma GCC visibility pop
#endif

#ifdef __cplusplus
}
#endif

#endif /* KVKIT_H */

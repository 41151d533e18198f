/*
 * kv_struc.h - the seven UI table record types of programs built on the
 * text-window kit, in the member order of the rows that KORVANE's header
 * generator writes: window[], win_string[], func_key[], form[], field[],
 * menu[] and menu_item[].
 *
 * Rows refer to each other by row index only: a first index and a count of
 * consecutive rows (a window's function keys and strings, a form's fields,
 * a menu's items), or one index (a form's or menu's window, an item's
 * submenu, which is -1 when there is none).  Members marked "run time" are
 * NULL or 0 in the generated rows and belong to the program's own table
 * runtime.  Colours are text-mode attributes (foreground in bits 0-3,
 * background in bits 4-6, blink in bit 7); key codes are the BIOS codes
 * named in krvnkeys.def.  Constants such as BOX_DBL, CNT_CNT, TTL_CNT,
 * FLD_UPR, MNU_VER and ITM_NOR come from kvkit.h, included here.
 *
 * Usable from C (C99) and C++.
 */
#ifndef KV_STRUC_H
#define KV_STRUC_H

#include <stddef.h>
#include <stdint.h>

#include "kvkit.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A form's unload function: called with the result of EntGet. */
typedef void (*KVUNLOAD)(int result);

/* A pop-up window with its texts, function keys and shadow. */
typedef struct KvWindow {
    int handle;              /* run time: kit handle of the open window */
    int centre;              /* 0, CNT_HOR, CNT_VER or CNT_CNT */
    int top, left;           /* corners on the screen, border included */
    int bottom, right;
    int border_type;         /* BOX_SNG .. BOX_SPA (no frame) */
    int border_attr;         /* colour of the frame */
    int text_attr;           /* colour of the interior */
    int shadow_attr;         /* colour of the shadow; -1: no shadow */
    int first_key;           /* first func_key[] row */
    int key_count;           /* number of func_key[] rows; 0: none */
    KBND *saved_keys;        /* run time: bindings in force before this window's */
    int first_string;        /* first win_string[] row */
    int string_count;        /* number of win_string[] rows; 0: none */
    int title_pos;           /* TTL_LFT, TTL_CNT or TTL_RGT */
    int title_attr;          /* colour of the title */
    const char *title;       /* "" or NULL: no title */
    KVFN open_fn;            /* called once the window is complete; NULL: none */
    char fill_char;          /* character that fills the interior */
} WINDOW;

/* A fixed text inside a window. */
typedef struct KvWinString {
    int centred;             /* nonzero: centred on its row, col ignored */
    int row, col;            /* relative to the window's interior */
    int attr;                /* colour */
    const char *text;
} WIN_STRING;

/* A key bound to a function while its window is open. */
typedef struct KvFuncKey {
    int key;                 /* key code */
    int pass_key;            /* key code KeyGet answers after fn; KEY_NONE: none */
    KVFN fn;
} FUNC_KEY;

/* A data-entry form shown in a window. */
typedef struct KvForm {
    int window;              /* window[] row the form runs in */
    int field_attr;          /* colour of the input fields */
    int disable_attr;        /* colour of disabled fields */
    int entry_mode;          /* FLD_INI, FLD_CHG or FLD_CND */
    int global_insert;       /* TRUE: start in insert mode */
    int global_updown;       /* TRUE: Up and Down move between fields */
    int first_field;         /* first field[] row */
    int field_count;         /* number of field[] rows */
    int start_field;         /* field the form starts on */
    int help;                /* help category */
    int *key_var;            /* receives the key that ended the form; NULL: none */
    const char *separators;  /* word separators; NULL: the kit's own */
    KVGETKEY key_fn;         /* the form's own key reader; NULL: none */
    KVFN load_fn;            /* fills the buffers before the form runs */
    KVUNLOAD unload_fn;      /* stores them back afterwards */
    void *buffers;           /* run time: the fields' text buffers */
} FORM;

/* One input field of a form. */
typedef struct KvField {
    int row, col;            /* relative to the form window's interior */
    uint32_t flags;          /* FLD_ flags in the low 16 bits */
    int help;                /* help category */
    int32_t limit_low;       /* numeric fields: smallest value accepted */
    int32_t limit_high;      /* numeric fields: largest value accepted */
    int key;                 /* key code handed to FldKey; KEY_NONE: none */
    KVVALID validate_fn;     /* 0 accepts the text; NULL: none */
    KVFN before_fn;          /* run when the cursor enters the field */
    KVFN after_fn;           /* run when the cursor leaves it */
    const char *picture;     /* picture format; its input positions are the width */
} FIELD;

/* A menu: a bar or a pull-down, drawn in its window. */
typedef struct KvMenu {
    int window;              /* window[] row of the menu's window */
    int bar_attr;            /* colour of the selection bar */
    int quick_attr;          /* colour of the quick-select characters */
    int dim_attr;            /* colour of items that cannot be selected */
    int normal_attr;         /* colour of the items */
    int desc_attr;           /* colour of the item description line */
    int desc_row, desc_col;  /* where item descriptions show (MnuTxt) */
    int item_gap;            /* handed to MnuEnd after item_width */
    int item_width;
    int menu_type;           /* MNU_HOR, MNU_VER, MNU_OMN or MNU_PUL */
    int first_item;          /* first menu_item[] row, also the starting tag */
    int item_count;          /* number of menu_item[] rows */
    int initial_item;        /* reserved; 0 */
} MENU;

/* One entry of a menu. */
typedef struct KvMenuItem {
    int row, col;            /* inside the menu's window */
    char quick_char;         /* quick-select character; ' ': none */
    int submenu;             /* menu[] row pulled down from here; -1: none */
    int hot_key;             /* key code choosing the item from anywhere; KEY_NONE: none */
    int help;                /* help category */
    const char *description; /* text for the description line; NULL: none */
    int item_flags;          /* ITM_NOR or a sum of ITM_ flags */
    KVFN select_fn;          /* NULL: pull down the submenu or end the menu tree */
    KVFN before_fn;          /* run when the bar reaches the item */
    KVFN after_fn;           /* run when the bar leaves it */
    const char *text;        /* the entry's text */
} MENU_ITEM;

#ifdef __cplusplus
}
#endif

#endif /* KV_STRUC_H */

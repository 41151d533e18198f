/***********************  HEADER FILE  ***********************

  Created by KORVANE (from Quorvex)

  Date: 12-24-2026

  Time: 22:31

*********************************************/


#include "kv_struc.h"
#include "krvnkeys.def"

/* All three names are 0 without clashing because each indexes its own table: window[], form[] or
   menu[]. */
#define GREETING          0


#define ASKNAME           0


#define MAINMENU          0





/* Row 0 carries the same corners, colours and title that OpenGreeting passes to Wopen and Wtitle,
   so a change to one must be made in both. */
WINDOW window[] = {

{0, 0,  2, 15,  8, 64, BOX_DBL, YELLOW|_BLUE, YELLOW|_BLUE, DGREY|_BLACK,   0,  0, NULL,  0,  2, TTL_CNT, WHITE|_BLUE, " Hello ", NULL, ' '},
{0, 0, 12, 15, 16, 64, BOX_DBL, YELLOW|_BLUE, YELLOW|_BLUE, DGREY|_BLACK,   0,  0, NULL,  2,  0, TTL_CNT, WHITE|_BLUE, " Your name ", NULL, ' '},
{0, 0, 10,  2, 14, 13, BOX_DBL, YELLOW|_BLUE, YELLOW|_BLUE, DGREY|_BLACK,   0,  0, NULL,  2,  0, TTL_LFT, WHITE|_BLUE, "", NULL, ' '},

};



WIN_STRING win_string[] = {

{ 0,  1,  2, YELLOW|_BLUE, "Welcome to a program designed in KORVANE."},
{ 0,  3,  2, YELLOW|_BLUE, "Pick an item from the menu; Esc ends."},

};



FORM form[] = {

{ 1, BLACK|_LGREY, LGREY|_BLUE, FLD_CHG, FALSE, FALSE,  0,  1,  0,  0, NULL, NULL, NULL, ask_load, ask_unload, NULL},

};



/* The 20 X positions must agree with NAME_LENGTH in main.c, since ask_load and ask_unload copy
   exactly that many bytes to and from the field's text. */
FIELD field[] = {

{ 1,  2, FLD_NUL,  0,      0,      0, KEY_NONE, NULL, NULL, NULL, "\'Your name: \'XXXXXXXXXXXXXXXXXXXX"},

};



MENU menu[] = {

{ 2, BLACK|_LGREY, WHITE|_BLUE, LGREY|_BLUE, YELLOW|_BLUE, YELLOW|_BLUE,  0,  0,  0,  0, MNU_VER,  0,  3,  0},

};



/* Row order must match main.c's ITEM_ enum: the choice less first_item selects the action, so row
   1 runs greet. */
MENU_ITEM menu_item[] = {

{ 0,  0, 'N', -1, KEY_NONE,  0, NULL, ITM_NOR, NULL, NULL, NULL, " Name     "},
{ 1,  0, 'G', -1, KEY_NONE,  0, NULL, ITM_NOR, NULL, NULL, NULL, " Greet    "},
{ 2,  0, 'Q', -1, KEY_NONE,  0, NULL, ITM_NOR, NULL, NULL, NULL, " Quit     "},

};




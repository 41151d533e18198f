/*
 * One row of each UI table in the exact text the header generator writes,
 * with the includes a generated header starts with.  It only has to compile
 * (as C99 and as C++, warnings as errors): that proves kv_struc.h takes the
 * generated member order and types, and krvnkeys.def the key names.  The
 * second window's fill character is the raw code page 437 byte 0xB1, as the
 * generator writes characters 128-255.
 */
#include "kv_struc.h"
#include "krvnkeys.def"

#include "kvkit.h" /* a program's own sources include the kit too */

#define MAIN_MENU         0
#define SUB_MENU          1

void show_help(void);
void open_file(void);
void edit_load(void);
void edit_unload(int result);
int edit_get_key(void);
int check_name(char *text);
extern int edit_key;

WINDOW window[] = {

{0, CNT_CNT,  5, 10, 15, 60, BOX_DBL, YELLOW|_BLUE, WHITE|_BLUE, -1,   0,  1, NULL,  0,  2, TTL_CNT, WHITE|_BLUE, "Title", NULL, ' '},
{0, 0,  1,  0,  3, 79, BOX_SPA, BLACK|_CYAN, BLACK|_CYAN, DGREY|_BLACK,   1,  0, NULL,  2,  0, TTL_LFT, WHITE|_CYAN, "", show_help, '±'},

};

WIN_STRING win_string[] = {

{ 0,  1,  2, WHITE|_BLUE, "Name:"},
{ 1,  3,  0, YELLOW|_BLUE|_BLINK, "Say \"hi\" it\'s me"},

};

FUNC_KEY func_key[] = {
{KEY_F1, KEY_NONE, show_help},

};

FORM form[] = {

{ 0, BLACK|_CYAN, DGREY|_BLUE, FLD_CHG, TRUE, FALSE,  0,  2,  0, 80, &edit_key, " ,.", NULL, edit_load, edit_unload, NULL},
{ 1, BLACK|_CYAN, DGREY|_BLUE, FLD_INI, FALSE, TRUE,  2,  0,  0, 81, NULL, NULL, edit_get_key, NULL, NULL, NULL},

};

FIELD field[] = {

{ 1, 10, FLD_UPR|FLD_LJS|FLD_REQ, 100,      0,      0, KEY_F2, check_name, NULL, NULL, "XXXXXXXX"},
{ 2, 10, FLD_NUL, 101, -99999,  99999, KEY_NONE, NULL, show_help, show_help, "\'Tel: \'999"},

};

MENU menu[] = {

{ 1, WHITE|_RED, RED|_CYAN, DGREY|_CYAN, BLACK|_CYAN, YELLOW|_BLUE, 24,  0,  0,  0, MNU_HOR,  0,  2,  0},
{ 0, WHITE|_RED, RED|_CYAN, DGREY|_CYAN, BLACK|_CYAN, YELLOW|_BLUE, 24,  0,  1, 12, MNU_VER,  2,  1,  0},

};

MENU_ITEM menu_item[] = {

{ 0,  1, 'F', SUB_MENU, ALT_F, 200, "File commands", ITM_PUL, NULL, NULL, NULL, " File "},
{ 0,  8, ' ', -1, KEY_NONE, 201, NULL, ITM_NOR, show_help, NULL, NULL, " Help "},
{ 0,  0, 'O', -1, CTRL_O, 202, NULL, ITM_AFT|ITM_ALL, open_file, show_help, show_help, "Open \"file\""},

};

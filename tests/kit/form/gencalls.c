/*
 * gencalls.c - kit calls written the way KORVANE's code generators write
 * them: one window, one form and one menu function as a user's program gets
 * them, plus the other menu, form, pick-list, line-reader and help calls.
 * The test compiles this file with the system C compiler as C99 with
 * warnings as errors and links it against the kit: a generated call that
 * the kit's header or library does not take breaks the test.  Run without
 * arguments the program only checks that it linked.
 */
#include <string.h>

#include "kvkit.h"
#include "krvnkeys.def"

char cust_name[9];
char cust_phone[4];
char cust_code[4];
int term_key;

void win_open(void) { Wshadow(8); }
void key_fn(void) {}
void before_fn(void) { FldUpd(FldCur()); }
void after_fn(void) {}
void select_fn(void) {
  if (MnuTag() == 1) ItmDisable(3);
  else ItmEnable(3);
}
int check_phone(char *text) { return text[0] == ' '; }
int getkey(void) { return KeyGet(); }

/*  File: /work/out.c

    Created by KORVANE.

*/

int OpenMain(void)
{
  int ret;

    ret = Wopen(5, 10, 15, 60, BOX_DBL, WHITE|_BLUE, YELLOW|_BLUE);

    if (ret == -1)
        return (ret);  /* Open failed */

    Wshadow(DGREY|_BLACK);

  /* Open function you designated for this window */
    win_open();

    Wtitle("Help", TTL_CNT, WHITE|_BLUE);

    WprtCen(0, YELLOW|_BLUE, "Say \"hello\"");
    Wprts(2, 3, LGREY|_BLUE|_BLINK, "It\'s here");

    ret = KbndSet(KEY_F2, key_fn, KEY_NONE);
    ret = KbndSet(ALT_X, NULL, KEY_ESC);

    return (ret);  /* Returns window handle */

}  /* ---------------------  end of OpenMain  --------------------- */

int CustForm(void)
{
  int ret;

    ret = WpopUp(CNT_CNT, 3, 5, 12, 50, BOX_SNG, WHITE|_BLUE, YELLOW|_BLUE);

    if (ret == -1)
        return (ret);  /* Open failed */

    ret = EntDef(YELLOW|_BLUE, BLACK|_LGREY, 3);

    if (ret != ERR_NUL)
        return (ret);

    EntDis(LGREY|_BLUE);
    EntKey(getkey, &term_key);
    EntOpt(FALSE, TRUE);
    EntSep(" ,.");

    EntFld(0, 9, cust_name, "UUUUUUUU", FLD_UPR|FLD_REQ, 0, FLD_CHG, NULL, 0);
        FldKey(KEY_F2);
        FldFun(before_fn, NULL);
    EntFld(1, 2, cust_phone, "\"Tel: \"999", FLD_NUL, 1, FLD_CHG, check_phone, 12);
        FldFun(NULL, after_fn);
    EntFld(1, 20, cust_code, "<ABC>99", FLD_LWR|FLD_PAS|FLD_DEC|FLD_CUR|FLD_NWR|FLD_LJS|FLD_RJS|FLD_TRM|FLD_SUB|FLD_DIS, 2, FLD_INI, NULL, 0);
    EntFld(2, 2, cust_code, "999", FLD_MIX, 3, FLD_CND, NULL, 0);

    ret = EntGet(0);

    return (ret);  /* Returns EntGet return */

}  /* ---------------------  end of CustForm  --------------------- */

int MainMenu(void)
{
  int ret;

    ret = MnuDef(0, 0, 0, 79, BOX_SPA, BLACK|_LGREY, BLACK|_LGREY, NULL, 2);

    if (ret)
        return (ret);

    MnuTxt(24, 1, WHITE|_BLUE);

    MnuItm(0, 1, "File", 'F', 0, ITM_NOR, NULL, KEY_NONE, 0);
    ItmFun(before_fn, after_fn);
    ItmTxt("File commands");
    ret = MnuDef(1, 0, 4, 12, BOX_SNG|BOX_EXP, WHITE|_BLUE, YELLOW|_BLUE, win_open, 2);

    if (ret)
        return (ret);

    MnuItm(0, 1, "Open", 'O', 1, ITM_ALL, select_fn, ALT_O, 5);
    MnuItm(1, 1, "Quit \"now\"", '\0', 2, ITM_PUL|ITM_NSL|ITM_AFT|ITM_BEF, NULL, KEY_NONE, 0);
    MnuEnd(1, MNU_VER, 10, 0, YELLOW|_BLUE, WHITE|_BLUE, DGREY|_BLUE, BLACK|_LGREY);
    MnuItm(0, 8, "Edit", 'E', 3, ITM_PUL, NULL, ALT_E, 0);
    MnuEnd(0, MNU_HOR, 6, 2, BLACK|_LGREY, RED|_LGREY, DGREY|_LGREY, WHITE|_BLACK);

    ret = MnuGet();

    return (ret);  /* Returns MnuGet return */

}  /* ---------------------  end of MainMenu  --------------------- */

/* The remaining services, with the arguments the designer passes them. */
static const char *const names[] = {"FLD_INI", "FLD_CHG", "FLD_CND", NULL};

int OtherServices(void)
{
  char line[41];
  int ret = HlpDef("/work/KORVANE.HLP", KEY_F1, 0x21, 0x21, 0x21, 0x2F, 0x1F, 1, win_open);
  HlpCat(80);
  HlpShow();
  ret += PickList(5, 20, 9, -1, BOX_SNG, 0x30, 0x30, 0x4F, names, 1, win_open);
  ret += LinRead(line, (int)sizeof line - 1);
  ret += PicWidth("'('999') '999");
  return ret;
}

int main(int argc, char **argv)
{
  int (*const calls[])(void) = {OpenMain, CustForm, MainMenu, OtherServices};
  if (argc > 1 && strcmp(argv[1], "--run") == 0) {
    unsigned i;
    int ret = 0;
    KitInit();
    for (i = 0; i < sizeof calls / sizeof calls[0]; ++i) ret += calls[i]();
    KitEnd();
    return ret < 0;
  }
  return 0;
}

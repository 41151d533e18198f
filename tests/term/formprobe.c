/*
 * formprobe.c - a small entry form and a pick list for the terminal tests,
 * built the way generated code builds its forms.
 *
 * Three fields with the pictures 999, 'Tel: '999 and <ABC>99; the phone
 * field's validate function refuses "000" and says so on the window's last
 * row, where every field's before function also names the field.  After
 * the form a pick list of three colours runs.  The program then leaves the
 * kit and prints EntGet's answer, the three buffers and the pick.  With the
 * argument "esc" only the form runs.
 */
#include <stdio.h>
#include <string.h>

#include "kvkit.h"

static char number[4] = "   ";
static char phone[4] = "555";
static char code[4] = "   ";

static void status(const char *text) {
  char line[40];
  snprintf(line, sizeof line, "%-30s", text);
  Wprts(5, 1, 0x1F, line);
}
static void entering(void) {
  char text[32];
  snprintf(text, sizeof text, "in field %d", FldCur());
  status(text);
}
static int check_phone(char *text) {
  if (strcmp(text, "000") == 0) {
    status("000 refused");
    return 1;
  }
  return 0;
}
static void shadow(void) { Wshadow(0x08); }

static int run_form(void) {
  int ret;

  ret = Wopen(5, 10, 12, 50, BOX_DBL, 0x1E, 0x1E);
  if (ret == -1)
    return (ret);
  Wtitle(" Customer ", TTL_CNT, 0x1F);
  Wprts(0, 1, 0x1E, "Number:");
  Wprts(1, 1, 0x1E, "Phone:");
  Wprts(2, 1, 0x1E, "Code:");
  ret = EntDef(0x1E, 0x70, 3);
  if (ret != ERR_NUL)
    return (ret);
  EntDis(0x17);
  EntFld(0, 10, number, "999", FLD_NUL, 0, FLD_CND, NULL, 0);
  FldFun(entering, NULL);
  EntFld(1, 10, phone, "'Tel: '999", FLD_NUL, 1, FLD_CHG, check_phone, 0);
  FldFun(entering, NULL);
  EntFld(2, 10, code, "<ABC>99", FLD_UPR, 2, FLD_CND, NULL, 0);
  FldFun(entering, NULL);
  ret = EntGet(0);
  Wclose();
  return (ret);
}

int main(int argc, char **argv) {
  static const char *const colours[] = {"Red", "Green", "Blue", NULL};
  int form, pick = -2;

  KitInit();
  VidFill(0xB1, 0x78);
  form = run_form();
  if (argc < 2 || strcmp(argv[1], "esc") != 0)
    pick = PickList(14, 20, 18, -1, BOX_SNG, 0x30, 0x30, 0x4F, colours, 0, shadow);
  KitEnd();
  printf("formprobe result %d [%s] [%s] [%s] pick %d\n", form, number, phone, code, pick);
  return 0;
}

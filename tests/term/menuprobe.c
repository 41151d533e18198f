/*
 * menuprobe.c - a small menu program for the terminal tests, built as the
 * generated code of a user's program builds its menus.
 *
 * A vertical menu of four options on the shaded desktop: option 1 pulls
 * down a submenu of two items, options 3 and 4 and the submenu's items
 * show a box until a key is pressed, option 2 ends the tree.  Menus take
 * mouse mode 2, so a click on an item moves the bar there.  When the tree
 * ends the program leaves the kit and prints MnuGet's answer.
 */
#include <stdio.h>

#include "kvkit.h"

static void box(const char *text) {
  WpopUp(CNT_CNT, 0, 0, 4, 17, BOX_DBL, 0x1E, 0x1E);
  Wshadow(0x08);
  Wprts(1, 2, 0x1E, text);
  Wlabel(BRD_BOT, 1, 0x1F, " Press any key ");
  KeyGet();
  Wclose();
}

static void option_three(void) { box("Option Three"); }
static void option_four(void) { box("Option Four"); }
static void option_a(void) { box("OptA selected"); }
static void option_b(void) { box("OptB selected"); }
static void shadow(void) { Wshadow(0x08); }

static int define_menus(void) {
  int ret;

  ret = MnuDef(8, 40, 13, 56, BOX_DBL, 0x30, 0x30, shadow, 4);
  if (ret)
    return (ret);
  MnuItm(0, 0, "  option 1   ", '1', 0, ITM_NOR, NULL, 0, 0);
  ret = MnuDef(10, 51, 13, 70, BOX_DBL, 0x1E, 0x1E, shadow, 2);
  if (ret)
    return (ret);
  MnuItm(0, 0, "  sub1 opt A  ", 'A', 4, ITM_NOR, option_a, 0, 0);
  MnuItm(1, 0, "  sub1 opt B   ", 'B', 5, ITM_NOR, option_b, 0, 0);
  MnuEnd(4, MNU_VER, 0, 0, 0x1E, 0x1F, 0, 0x70);
  MnuItm(1, 0, "  option 2   ", '2', 1, ITM_NOR, NULL, 0, 0);
  MnuItm(2, 0, "  option 3   ", '3', 2, ITM_NOR, option_three, 0, 0);
  MnuItm(3, 0, "  option 4   ", '4', 3, ITM_NOR, option_four, 0, 0);
  return MnuEnd(0, MNU_VER, 0, 0, 0x30, 0x34, 0, 0x4F);
}

int main(void) {
  int ret;

  KitInit();
  VidFill(0xB1, 0x78);
  MsMode(MS_MENU, 2);
  ret = define_menus();
  if (ret == 0)
    ret = MnuGet();
  KitEnd();
  printf("menuprobe result %d\n", ret);
  return 0;
}

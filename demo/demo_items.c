/*
 * demo_items.c - the select functions of the demo's menu items.  Each one
 * shows its text in a small centred box until a key is pressed; the menu
 * that called it stays up behind the box.
 *
 * selected_box is written as KORVANE's source command writes a window
 * function (open, the "Open failed" test, the shadow, the handle as the
 * result), so the item functions show how a program uses such output.
 */
#include "demo.h"

static int selected_box(void)
{
  int ret;

    ret = WpopUp(CNT_CNT, 0, 0, 4, 17, BOX_DBL, YELLOW|_BLUE, YELLOW|_BLUE);

    if (ret == -1)
        return (ret);  /* Open failed */

    Wshadow(DGREY|_BLACK);

    return (ret);  /* Returns window handle */

}  /* ---------------------  end of selected_box  --------------------- */

/* The box with its text and the key hint on its bottom border; any key
 * closes it.  When the box cannot open there is nothing to wait for. */
static void show_selected(const char *text)
{
    if (selected_box() == -1)
        return;
    Wprts(1, 2, YELLOW|_BLUE, text);
    Wlabel(BRD_BOT, 1, WHITE|_BLUE, " Press any key ");
    KeyGet();
    Wclose();
}

void option_three(void)
{
    show_selected("Option Three");
}

void option_four(void)
{
    show_selected("Option Four");
}

void option_a(void)
{
    show_selected("OptA selected");
}

void option_b(void)
{
    show_selected("OptB selected");
}

/*
 * main.c - the KORVANE demo: a menu program whose windows and menus are
 * rows of UI tables in the layout that KORVANE's header generator writes,
 * run by the kit's table runtime.
 *
 * The menu comes up over a shaded desktop; "option 1" pulls down a
 * submenu, the other items show a box or end the program, as does Esc.
 */
#include <korvane/kvtables.h>

#include "demo.h"

int main(void)
{
    KitInit();  /* on failure the kit ends the program with its message */
    TblRegister(window, NULL, NULL, NULL, NULL, menu, menu_item);

    VidFill(0xB1, DGREY|_LGREY);
    TblMenu(MAIN_MENU);

    VidFill(' ', LGREY|_BLACK);
    CurSet(0, 0);
    KitEnd();
    return 0;
}

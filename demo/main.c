/*
 * main.c - the KORVANE demo: a menu program whose windows and menus are
 * rows of UI tables in the layout that KORVANE's header generator writes,
 * run by the program's own small table runtime on the text-window kit.
 *
 * The menu comes up over a shaded desktop; "option 1" pulls down a
 * submenu, the other items show a box or end the program, as does Esc.
 */
#include "demo.h"
#include "table_runtime.h"

int main(void)
{
    KitInit();  /* on failure the kit ends the program with its message */
    register_tables(window, NULL, NULL, NULL, NULL, menu, menu_item);

    VidFill(0xB1, DGREY|_LGREY);
    run_menu(MAIN_MENU);

    VidFill(' ', LGREY|_BLACK);
    CurSet(0, 0);
    KitEnd();
    return 0;
}

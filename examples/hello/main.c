/*
 * main.c - hello, a small program on screens designed in KORVANE: a
 * greeting window, a form that asks for a name and a menu.
 *
 * The designs are the design file hello.kvd; from it the build makes two
 * files with korvane (the Makefile and CMakeLists.txt say how):
 *   hello_ui.h   (korvane header, as Shift-F8) the project's seven
 *                tables, and a #define naming the row of the window
 *                GREETING, the form ASKNAME and the menu MAINMENU;
 *   hello_win.c  (korvane source, as F8) the window GREETING as a C
 *                function, OpenGreeting.
 * The greeting is opened by its function; the menu and the form run from
 * the tables through the kit's table runtime.  Esc on the menu, or its
 * item Quit, ends the program.
 */
#include <stdio.h>
#include <string.h>

#include <korvane/kvtables.h>

/* What the designs name: the load and unload functions of ASKNAME. */
static void ask_load(void);
static void ask_unload(int result);

#include "hello_ui.h"
#include "hello_win.c"

/* The items of MAINMENU, in the order they were designed. */
enum { ITEM_NAME, ITEM_GREET, ITEM_QUIT };

#define NAME_LENGTH 20              /* input positions of the form's field */
static char name[NAME_LENGTH + 1];  /* the name as last accepted, blank-padded */

/* The form starts with the name as it is. */
static void ask_load(void)
{
    memcpy(TblText(ASKNAME, 0), name, NAME_LENGTH);
}

/* Accepted (not left with Esc): the typed name is kept. */
static void ask_unload(int result)
{
    if (result != -1)
        memcpy(name, TblText(ASKNAME, 0), NAME_LENGTH);
}

/* Says hello on the greeting window's last row. */
static void greet(int greeting)
{
    char line[45];
    int length = NAME_LENGTH;

    while (length > 0 && name[length - 1] == ' ')
        length--;
    if (length == 0)
        snprintf(line, sizeof line, "%-44s", "Hello!  Tell me your name first.");
    else
        snprintf(line, sizeof line, "Hello, %.*s!%*s", length, name, 36 - length, "");
    Wactivate(greeting);
    Wprts(4, 2, YELLOW|_BLUE, line);
}

int main(void)
{
    const char *failed = NULL;  /* what could not be shown, if anything */
    int greeting;
    int running = 1;

    memset(name, ' ', NAME_LENGTH);
    KitInit();  /* on failure the kit ends the program with its message */
    /* The header has no function keys: that table is NULL. */
    TblRegister(window, form, field, win_string, NULL, menu, menu_item);
    VidFill(0xB1, DGREY|_LGREY);

    greeting = OpenGreeting();
    if (greeting == -1)
        failed = "the greeting window";
    while (running && !failed) {
        const int choice = TblMenu(MAINMENU);

        if (choice == TBL_FAIL)
            failed = "the menu";
        if (choice == -1 || choice == TBL_FAIL)
            break;
        /* An item's tag is its menu_item[] row. */
        switch (choice - menu[MAINMENU].first_item) {
        case ITEM_NAME:
            if (TblForm(ASKNAME) == TBL_FAIL)
                failed = "the form";
            break;
        case ITEM_GREET:
            greet(greeting);
            break;
        default:
            running = 0;
            break;
        }
    }

    VidFill(' ', LGREY|_BLACK);
    CurSet(0, 0);
    KitEnd();
    if (failed) {
        fprintf(stderr, "hello: %s could not be shown (kit error %d)\n", failed,
                greeting == -1 ? KitError() : TblError());
        return 1;
    }
    return 0;
}

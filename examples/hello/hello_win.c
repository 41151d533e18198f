/*  File: hello_win.c

    Created by KORVANE (from Quorvex).

    Date: 12-24-2026

    Time: 22:29

*/


int OpenGreeting(void)
{
  int ret;

    ret = Wopen(2, 15, 8, 64, BOX_DBL, YELLOW|_BLUE, YELLOW|_BLUE);

    if (ret == -1)
        return (ret);  /* Open failed */

    Wshadow(DGREY|_BLACK);

    Wtitle(" Hello ", TTL_CNT, WHITE|_BLUE);

    Wprts(1, 2, YELLOW|_BLUE, "Welcome to a program designed in KORVANE.");
    Wprts(3, 2, YELLOW|_BLUE, "Pick an item from the menu; Esc ends.");

    return (ret);  /* Returns window handle */

}  /* ---------------------  end of OpenGreeting  --------------------- */


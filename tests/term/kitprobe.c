/*
 * kitprobe.c - a small kit program for the terminal tests.
 *
 * Fills the screen with the medium shade, opens a window in yellow on blue
 * (0x1E) and one in black on cyan (0x30), then shows the BIOS code of every
 * key typed, its source and the cursor ("3: key 5600 src 0 at 5,6") until
 * F10 ends it.  F2 switches mouse events on and off; each event shows as
 * "4: event 1 button 0 at 6,11".  Its process id is on the
 * screen so that a test can send it signals.  With the argument "exit" F10
 * calls exit(3) without KitEnd, as a program that gives up might.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "kvkit.h"

#define KEY_END_PROBE 0x4400 /* F10 */
#define KEY_EVENTS_PROBE 0x3C00 /* F2 */

int main(int argc, char **argv) {
  char line[48];
  int count = 0;
  int key;
  int row;
  int col;
  int events = 0;
  MSEVENT ev;

  KitInit();
  VidFill(0xB1, 0x07);
  Wopen(12, 10, 16, 50, BOX_SNG, 0x30, 0x30);
  Wprts(0, 1, 0x30, "Black on cyan");
  Wopen(2, 4, 8, 40, BOX_DBL, 0x1E, 0x1E);
  Wtitle(" Key probe ", TTL_CNT, 0x1E);
  Wprts(0, 1, 0x1E, "Type keys; F10 ends.");
  snprintf(line, sizeof line, "pid %ld", (long)getpid());
  Wprts(1, 1, 0x1E, line);
  Wprts(3, 1, 0x1E, "no key yet");
  for (;;) {
    key = KeyGet();
    ++count;
    CurGet(&row, &col);
    if (key == KEY_EVENTS_PROBE) {
      events = !events;
      MsEvents(events);
    }
    if (key == MS_EVENT && MsLast(&ev) == 0)
      snprintf(line, sizeof line, "%d: event %d button %d at %d,%d      ", count, ev.action,
               ev.button, ev.row, ev.col);
    else
      snprintf(line, sizeof line, "%d: key %04X src %d at %d,%d      ", count,
               (unsigned)key & 0xFFFF, KeySource(), row, col);
    Wprts(3, 1, 0x1E, line);
    if (key == KEY_END_PROBE && argc > 1 && strcmp(argv[1], "exit") == 0) exit(3);
    if (key == KEY_END_PROBE) break;
  }
  KitEnd();
  printf("kitprobe ended after %d keys\n", count);
  return 0;
}

// shell/screen.h - the desktop pattern, switching between 25, 43 and 50
// screen lines and between colour and monochrome, and the open functions of
// the menus that offer those switches.
#pragma once

namespace shell {

inline constexpr int startup_fill = 0xB1;  // a light shade block
inline constexpr int startup_attr = 0x78;  // dark grey on light grey

// Fills the whole screen with `fill` in `attr`.
void paint_desktop(int fill, int attr);

// kind 1: video mode, value 0 mono, 1 colour; kind 2: screen lines, value
// 25, 43 or 50.  Closes the windows of the open objects, switches, repaints
// the desktop of the open project (the objects are not drawn again yet).
void switch_screen(int kind, int value);

// True when every window of the open objects fits on a screen of `lines`
// rows: at most that tall, and, unless centred, ending above its last row.
bool open_windows_fit(int lines);

// Select function of "25 lines" and "43 lines": refuses the switch while a
// window of an open object would not fit, else sets the pending command.
void check_screen_lines();

// Menu open functions.
void screen_lines_menu_open();
void video_mode_menu_open();
void misc_menu_open();

}  // namespace shell

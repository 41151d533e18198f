# demo_menu.sh - the demo program on a real terminal: its menu over the
# shaded desktop in the colours of its table rows, the item boxes with the
# key hint on their border, the submenu under "option 1" and Esc back out
# of it, and the three ways out (Esc, "option 2", Esc with the screen left
# cleared on a terminal without an alternate screen), each with exit code
# 0 and the terminal restored.
. "$(dirname "$0")/lib.sh"
demo="$KORVANE_BUILD/korvane-demo"

# expect_cell ROW COL "CHAR FG BG"
expect_cell() {
  local got
  got=$(term_cell "$1" "$2") || fail "no cell $1,$2"
  [ "$got" = "$3" ] || fail "cell $1,$2 is '$got', wanted '$3'"
}
# ends_cleanly: exit code 0, normal terminal modes, nothing left on screen.
ends_cleanly() {
  local rc
  rc=$(term_wait_exit 10) || fail "the demo did not end"
  [ "$rc" = 0 ] || fail "exit code $rc"
  term_check_restored
  term_screen | grep -q '[^[:space:]]' && fail "screen not cleared"
  return 0
}
# box KEY TEXT: KEY chooses an item whose function shows TEXT in a box
# centred on the screen (rows 10-14, columns 31-48) with its shadow and
# " Press any key " on its bottom border; a key closes it again.
box() {
  term_keys "$1"
  term_wait "$2" || fail "no box for key $1"
  term_wait "╚ Press any key ═╝" || fail "no key hint on the border of '$2'"
  expect_cell 12 34 "${2:0:1} 93 44"   # text in 0x1E
  expect_cell 14 33 "P 97 44"          # hint in 0x1F
  expect_cell 15 33 "▒ 90 40"          # shadow 0x08 over the desktop
  term_keys Space
  term_gone "$2"
}

term_start 80 25 "$demo"
term_wait "option 4" || fail "the menu did not show"
# Desktop 0xB1 in 0x78; menu frame and items 0x30, bar 0x4F on option 1,
# quick characters 0x34.
expect_cell 0 0 "▒ 90 47"
expect_cell 8 40 "╔ 30 46"
expect_cell 9 43 "o 97 41"
expect_cell 10 43 "o 30 46"
expect_cell 10 50 "2 31 46"
term_screen | grep -qF "║  option 1     ║" || fail "option 1 not at its place"

# Options 3 (quick character) and 4 (Down, Enter) show their boxes; the
# menu stays up behind them.
box 3 "Option Three"
term_wait "option 3" || fail "the menu went with the box"
term_keys Down
box Enter "Option Four"

# Option 1 pulls down the submenu: frame and items 0x1E, bar 0x70 on
# "sub1 opt A", quick characters 0x1F.  Its items show their boxes and it
# stays up; Esc closes only the submenu.
term_keys 1
term_wait "sub1 opt A" || fail "no submenu"
expect_cell 10 51 "╔ 93 44"
expect_cell 11 54 "s 30 47"
expect_cell 12 54 "s 93 44"
expect_cell 12 63 "B 97 44"
box Enter "OptA selected"
box B "OptB selected"
term_wait "sub1 opt B" || fail "the submenu went with the box"
term_keys Escape
term_gone "sub1 opt A"
term_wait "option 4" || fail "Esc in the submenu closed the menu"
expect_cell 9 43 "o 97 41"

# Esc on the top menu ends the demo.
term_keys Escape
ends_cleanly
term_stop

# "option 2" has neither function nor submenu: it ends the demo too.
term_start 80 25 "$demo"
term_wait "option 4" || fail "the menu did not show"
term_keys 2
ends_cleanly
term_stop

# Without an alternate screen to leave, what stays is the demo's own last
# screen: cleared, no desktop and no menu.
term_start 80 25 "env TERM=linux $demo"
term_wait "option 4" || fail "the menu did not show"
term_keys Escape
ends_cleanly
echo "demo_menu: ok"

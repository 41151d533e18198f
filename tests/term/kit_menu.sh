# kit_menu.sh - a kit menu tree on a real terminal: the bar and quick
# letters in their colours, a select function's box over the menu, a
# submenu by quick key and arrows, Esc one level up, a click on an item in
# mouse mode 2, and the tag (or -1 for Esc) that MnuGet answers.
. "$(dirname "$0")/lib.sh"
probe="$KORVANE_BUILD/menuprobe"

# expect_cell ROW COL "CHAR FG BG"
expect_cell() {
  local got
  got=$(term_cell "$1" "$2") || fail "no cell $1,$2"
  [ "$got" = "$3" ] || fail "cell $1,$2 is '$got', wanted '$3'"
}

term_start 80 25 "$probe"
term_wait "option 4" || fail "menu did not show"
# Window (8,40)-(13,56): the bar (0x4F, white on red) on option 1, the quick
# letter of option 2 in 0x34 (red on cyan), the other text in 0x30.
expect_cell 9 43 "o 97 41"
expect_cell 10 50 "2 31 46"
expect_cell 10 43 "o 30 46"

# Option 3's select function shows its box; a key closes it, the menu stays.
term_keys 3
term_wait "Option Three" || fail "option 3 box"
term_keys Space
term_gone "Option Three"
term_wait "option 3" || fail "menu gone after option 3"

# Option 1 pulls its submenu down; Down and Enter choose "sub1 opt B".
term_keys 1
term_wait "sub1 opt A" || fail "submenu"
term_keys Down
sleep 0.2
expect_cell 12 54 "s 30 47"
term_keys Enter
term_wait "OptB selected" || fail "sub1 opt B box"
term_keys Space
term_gone "OptB selected"
# Esc closes only the submenu.
term_keys Escape
term_gone "sub1 opt A"
term_wait "option 2" || fail "main menu closed with the submenu"

# A click on option 2 (no function, no submenu) ends the tree with tag 1.
term_click 10 45 0
rc=$(term_wait_exit 10) || fail "probe did not end"
[ "$rc" = 0 ] || fail "exit code $rc"
term_wait "menuprobe result 1" || fail "MnuGet should answer tag 1"
term_check_restored
term_stop

# Esc on the top menu: MnuGet answers -1.
term_start 80 25 "$probe"
term_wait "option 4" || fail "menu did not show"
term_keys Escape
rc=$(term_wait_exit 10) || fail "probe did not end on Esc"
term_wait "menuprobe result -1" || fail "Esc should give -1"
echo "kit_menu: ok"

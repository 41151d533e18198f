# shell_start.sh - the designer's first minutes on a real terminal: the
# about box, the bar with the Project menu pulled down by itself, the
# project gate, the Create menu without a project, the colours of the
# desktop and the bar, and the way out through Quit with a restored
# terminal.
. "$(dirname "$0")/lib.sh"
home=$(mktemp -d)
trap 'term_stop; rm -rf "$home"' EXIT

# cell_is ROW COL "CHAR FG BG": one cell of the pane.
cell_is() {
  local got
  got=$(term_cell "$1" "$2") || fail "no cell $1,$2"
  [ "$got" = "$3" ] || fail "cell $1,$2 is '$got', wanted '$3'"
}
# key NAME...: one key, then time for the designer to act on it (an Esc
# followed too soon by another key would read as Alt-key).
key() { term_keys "$@"; sleep 0.3; }

term_start 80 25 "KORVANE_HOME=$home $KORVANE_BUILD/korvane"
term_wait " version 1.00a " 5 || fail "no about box"
# The desktop: 0xB1 in 0x78, dark grey on light grey.
cell_is 2 2 "▒ 90 47"
cell_is 24 79 "▒ 90 47"

# Without a key the about box gives way to the bar and the Project menu.
term_wait "cReate" 10 || fail "the Project menu did not come down"
term_screen | grep -qF " version 1.00a " && fail "the about box stayed"
[ "$(term_screen | head -1 | cut -c1-79)" = " Project     Create     Modify     Output     oBject     mIsc     Help     Quit" ] ||
  fail "menu bar: $(term_screen | head -1)"
cell_is 0 77 "i 30 46"    # the bar is black on cyan
cell_is 2 3 "C 90 46"     # Close is greyed without a project
cell_is 2 4 "l 90 46"
cell_is 6 4 "p 30 46"     # Open is selectable
cell_is 4 4 "E 90 46"     # dEstroy is greyed as well

# Leave the menus; an arrow key is refused until a project is open.
key Escape
key Escape
term_screen | grep -qF "cReate" && fail "the Project menu is still open"
key Down
term_wait "You MUST open a project before any" 5 || fail "no project gate"
term_wait " Press any key " 2 || fail "no key prompt on the box"
key x
term_screen | grep -qF "You MUST open a project" && fail "the gate box stayed"

# The Create menu from the bar: every item greyed.
key /
key c
term_wait "menu Item" 5 || fail "no Create menu"
row=$(term_screen | grep -n "menu Item" | head -1 | cut -d: -f1)
row=$((row - 1))
for r in $((row - 5)) $((row - 4)) $((row - 3)) $((row - 2)) $((row - 1)) $row; do
  got=$(term_cell "$r" 15) || fail "no cell $r,15"
  [ "${got#* }" = "90 46" ] || fail "Create item on row $r not greyed: $got"
done
key Escape
key Escape

# Quit: Enter at "Exit now?" answers N and the designer goes on; y ends it.
key /
key q
term_wait "Exit now?" 5 || fail "no exit question"
key Enter
term_screen | grep -qF "Exit now?" && fail "Enter did not answer N"
[ -s "$TERM_RC" ] && fail "the designer ended on N"
key /
key q
term_wait "Exit now?" 5 || fail "no exit question the second time"
key y
rc=$(term_wait_exit 5) || fail "the designer did not end on y"
[ "$rc" = 0 ] || fail "exit code $rc"
term_check_restored
echo "shell_start: ok"

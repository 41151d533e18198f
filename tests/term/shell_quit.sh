# shell_quit.sh - with a project open the keys act: the mouse's buttons
# stand for F5 and the menu bar, and Alt-Q asks "Exit now?" (Enter keeps the
# designer, y ends it with exit code 0 and a restored terminal).
. "$(dirname "$0")/lib.sh"
home=$(mktemp -d)
trap 'term_stop; rm -rf "$home"' EXIT
mkdir "$home/proj"

key() { term_keys "$@"; sleep 0.3; }
# past_about_box: a key ends the about box's wait at once (shell_start.sh
# shows the box going by itself).
past_about_box() {
  term_wait " version 1.00a " 5 || fail "no about box"
  key x
}

term_start 80 25 "KORVANE_HOME=$home $KORVANE_BUILD/korvane"
past_about_box
term_wait "cReate" 5 || fail "the Project menu did not come down"

# cReate a project (name, directory, database name; the defaults menu is
# left with Esc and the changes saved), then Open it.
key r
key p
term_wait "Project Definition" 5 || fail "no project definition dialog"
key demo
key Enter
key "$home/proj"
key Enter
key DEMO
key C-j
key Escape
term_wait "Save changes" 5 || fail "no save question"
key y
key o
term_wait "demo" 5 || fail "no project list"
key Enter
for i in $(seq 40); do [ -f "$home/proj/DEMO.DDD" ] && break; sleep 0.1; done
[ -f "$home/proj/DEMO.DDD" ] || fail "the project did not open"
term_screen | grep -qF "Open" && fail "the menus stayed after Open"

# Keys now act: the arrows move without the gate.
key Down
term_screen | grep -qF "You MUST open a project" && fail "gate with a project open"
# The right button opens the bar; the left one is F5 with nothing selected.
term_click 20 60 2
term_wait " Project     Create" 5 || fail "right click did not open the bar"
key Escape
term_click 20 60 0
term_wait "No object is selected.  You" 5 || fail "left click did not act as F5"
key x

# Alt-Q: Enter answers N, y ends the designer.
key M-q
term_wait "Exit now? N" 5 || fail "no exit question"
key Enter
term_screen | grep -qF "Exit now?" && fail "Enter did not answer N"
key M-q
term_wait "Exit now? N" 5 || fail "no exit question the second time"
key y
rc=$(term_wait_exit 5) || fail "the designer did not end"
[ "$rc" = 0 ] || fail "exit code $rc"
term_check_restored
echo "shell_quit: ok"

# shell_help.sh - the designer's help on a real terminal: with KORVANE.HLP
# in KORVANE_HOME, F1 on "Open" of the Project menu shows that item's help
# window; any key closes it and the menu is there again.  Back in the main
# loop, F1 shows the keys of the design screen, from the copy in
# KORVANE_HOME.  With KORVANE_HOME a fresh directory, the help file beside
# the program is shown.  A FIFO in the help file's place is refused at once
# instead of hanging F1.
. "$(dirname "$0")/lib.sh"
home=$(mktemp -d)
fresh=$(mktemp -d)
trap 'term_stop; rm -rf "$home" "$fresh"' EXIT
# The copy in KORVANE_HOME says where it comes from.
sed 's/^Keys of the design screen:/Keys of the design screen (home):/' \
  "$KORVANE_BUILD/KORVANE.HLP" >"$home/KORVANE.HLP" || fail "no KORVANE.HLP next to korvane"
grep -qF "(home):" "$home/KORVANE.HLP" || fail "the main loop's help text changed"

key() { term_keys "$@"; sleep 0.3; }

term_start 80 25 "KORVANE_HOME=$home $KORVANE_BUILD/korvane"
trap 'term_stop; rm -rf "$home" "$fresh"' EXIT
term_wait "cReate" 10 || fail "the Project menu did not come down"
# The bar (white on red) down to "Open", row 6 of the screen.
for i in 1 2 3 4 5 6; do
  [ "$(term_cell 6 4)" = "p 97 41" ] && break
  key Down
done
[ "$(term_cell 6 4)" = "p 97 41" ] || fail "the bar did not reach Open"
key F1
term_wait "Opens a project: choose it from the list with the" 5 || fail "no help for Open"
term_screen | grep -qF "Only one project can be open: close it first." || fail "help text cut short"
term_screen | grep -F " Open " | grep -qF "═" || fail "no title on the help window's border"
key Escape
term_screen | grep -qF "Opens a project" && fail "the help window stayed"
term_screen | grep -qF "cReate" || fail "the Project menu went away with the help"
key Escape
key Escape
term_screen | grep -qF "cReate" && fail "the Project menu is still open"
key F1
term_wait "Keys of the design screen (home):" 5 || fail "no help from KORVANE_HOME in the main loop"
term_screen | grep -F " KORVANE " | grep -qF "═" || fail "no title on the main loop's help"
key Escape
term_screen | grep -qF "Keys of the design screen" && fail "the main loop's help stayed"
term_stop

# KORVANE_HOME without a help file: the one beside the program.
term_start 80 25 "KORVANE_HOME=$fresh $KORVANE_BUILD/korvane"
trap 'term_stop; rm -rf "$home" "$fresh"' EXIT
term_wait "cReate" 10 || fail "the Project menu did not come down"
key Escape
key Escape
term_gone "cReate"
key F1
term_wait "Keys of the design screen:" 5 || fail "no help beside the program with KORVANE_HOME set"
term_screen | grep -qF "(home)" && fail "help from the wrong file"
key Escape
term_stop

# A FIFO in the help file's place, with nothing writing to it: F1 says the
# file cannot be read at once, and the designer goes on.
rm "$home/KORVANE.HLP"
mkfifo "$home/KORVANE.HLP"
term_start 80 25 "KORVANE_HOME=$home $KORVANE_BUILD/korvane"
trap 'term_stop; rm -rf "$home" "$fresh"' EXIT
term_wait "cReate" 10 || fail "the Project menu did not come down with a FIFO for help"
key F1
term_wait "The help file cannot be read." 5 || fail "F1 on a FIFO did not say so"
key Escape
term_gone "The help file cannot be read."
term_screen | grep -qF "cReate" || fail "the Project menu went away after the FIFO's help"
echo "shell_help: ok"

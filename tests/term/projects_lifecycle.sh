# projects_lifecycle.sh - a project's whole life on a real terminal: cReate
# through the project definition dialog (the F2 current-directory hint, a
# changed desktop colour) writes PROJECTS.LST; Open makes the empty object
# database and repaints the desktop, as Modify does with a new colour; the
# open project cannot be deleted; Close and Delete shorten the list and
# keep the database; dEstroy removes it.
. "$(dirname "$0")/lib.sh"
home=$(mktemp -d)
proj=$(mktemp -d)
list=$home/PROJECTS.LST
trap 'term_stop; rm -rf "$home" "$proj"' EXIT

# Keys (lib.sh's key) may be typed ahead; where a box would flush them the
# script waits for the box first.
size() { stat -c %s "$1" 2>/dev/null || echo missing; }
count() { od -An -tu2 -j64 -N2 "$list" | tr -d ' '; }
cell_is() {
  local got
  got=$(term_cell "$1" "$2") || fail "no cell $1,$2"
  [ "$got" = "$3" ] || fail "cell $1,$2 is '$got', wanted '$3'"
}

# create_project NAME DATABASE: from the Project menu, through menu 13's
# "Project" item; the directory is the designer's current one.
create_project() {
  key r
  term_wait "Project" 5 || fail "no project defaults menu"
  key p
  term_wait "Project Definition" 5 || fail "no project definition dialog"
  key -l "$1"
  key Enter
  term_wait "Press F2 to use current directory" 5 || fail "no directory hint"
  key F2
  term_wait "Directory: $proj" 5 || fail "F2 did not fill in the current directory"
  key -l "$2"
  key Enter
  key Enter                    # fill character: left as it is
  key Y E L L O W Enter        # desktop foreground
  key _ B L U E Enter          # desktop background
  key Enter                    # blink, the last field: the dialog is accepted
  term_gone "Project Definition"
  key Escape                   # leave menu 13
  term_wait "Save changes to project defaults?" 5 || fail "no save question"
  key y
  term_gone "Save changes to project defaults?"
  term_wait "cReate" 5 || fail "no Project menu after creating"
}

# choose NAME [DOWNS]: the project chooser, DOWNS entries below the first.
choose() {
  local i
  term_wait "║ $1" 5 || fail "no project chooser with $1"
  for ((i = 0; i < ${2:-0}; i++)); do key Down; done
  key Enter
}
project_menu() {
  key M-p
  term_wait "cReate" 5 || fail "no Project menu"
}

term_start 80 25 "KORVANE_HOME=$home sh -c 'cd $proj && exec $KORVANE_BUILD/korvane'"
term_wait "cReate" 10 || fail "the Project menu did not come down"

create_project Demo DEMO
[ "$(size "$list")" = 450 ] || fail "PROJECTS.LST is $(size "$list") bytes, wanted 450"
[ "$(count)" = 1 ] || fail "project count $(count)"

key o
choose Demo
sleep 0.5
[ "$(size "$proj/DEMO.DDD")" = 20 ] || fail "DEMO.DDD is $(size "$proj/DEMO.DDD") bytes"
[ "$(size "$proj/DEMO.III")" = 589 ] || fail "DEMO.III is $(size "$proj/DEMO.III") bytes"
# The desktop in the project's fill and colour: 0xB1, yellow on blue.
cell_is 12 40 "▒ 93 44"
cell_is 24 0 "▒ 93 44"

# Modify the open project's colour: the desktop takes it once the menus
# are left.  A key other than F2 at the directory hint reaches the field.
project_menu
key m
choose Demo
key p
term_wait "Project Definition" 5 || fail "no project definition dialog for modify"
key Enter                      # name: its own name is accepted
term_wait "Press F2 to use current directory" 5 || fail "no directory hint"
key Enter                      # directory: kept
key Enter                      # database name: kept
key Enter                      # fill character: kept
key W H I T E Space Enter
key _ R E D Space Enter
key Enter
term_gone "Project Definition"
key Escape
term_wait "Save changes to project defaults?" 5 || fail "no save question after modify"
key y
term_gone "Save changes to project defaults?"
key Escape
key Escape
cell_is 12 40 "▒ 97 41"
cell_is 24 0 "▒ 97 41"
[ "$(size "$list")" = 450 ] || fail "modify changed the list's size: $(size "$list")"
[ "$(od -An -tx1 -j$((66 + 118)) -N2 "$list" | tr -d ' ')" = 4f00 ] || fail "modify did not write the colour"

# The open project cannot be deleted.
project_menu
key d
choose Demo
term_wait "You can not delete or destroy a" 5 || fail "deleting the open project was not refused"
key x
[ "$(size "$list")" = 450 ] || fail "the list changed: $(size "$list") bytes"

# Close, then Delete: the list loses 384 bytes, the database stays.
project_menu
key c
term_wait "cReate" 5 || fail "no Project menu after closing"
key d
choose Demo
sleep 0.5
[ "$(size "$list")" = 66 ] || fail "after delete PROJECTS.LST is $(size "$list") bytes"
[ "$(count)" = 0 ] || fail "project count $(count) after delete"
[ -f "$proj/DEMO.DDD" ] && [ -f "$proj/DEMO.III" ] || fail "delete removed the database files"

# Zeta opened, then Demo created before it in name order: the open project
# is still Zeta, so Zeta cannot be deleted, and dEstroy (offered only while
# a project is open) removes Demo with its database files.
create_project Zeta ZETA
key o
choose Zeta
sleep 0.5
[ -f "$proj/ZETA.DDD" ] || fail "opening Zeta made no database"
project_menu
create_project Demo DEMO
[ "$(size "$list")" = $((66 + 2 * 384)) ] || fail "PROJECTS.LST is $(size "$list") bytes with two projects"
project_menu
key d
choose Demo 1
term_wait "You can not delete or destroy a" 5 || fail "deleting the open Zeta was not refused"
key x
project_menu
key e
choose Demo
sleep 0.5
[ "$(size "$list")" = 450 ] || fail "after destroy PROJECTS.LST is $(size "$list") bytes"
[ -e "$proj/DEMO.DDD" ] && fail "destroy left DEMO.DDD"
[ -e "$proj/DEMO.III" ] && fail "destroy left DEMO.III"
[ -f "$proj/ZETA.DDD" ] && [ -f "$proj/ZETA.III" ] || fail "destroy touched the open project's files"
echo "projects_lifecycle: ok"

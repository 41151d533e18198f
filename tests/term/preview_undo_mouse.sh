# preview_undo_mouse.sh - on a real terminal: F7 tries out a designed
# form (typed keys show in its field through the picture) and Esc gives
# back the screen exactly, colours included; a window dragged by its title
# with the mouse moves, Alt-U puts it back, Alt-R moves it again, F10
# stores it where it was moved (closed and opened again, it comes back
# there); a click acts where it lands.
. "$(dirname "$0")/lib.sh"
home=$(mktemp -d)
proj=$(mktemp -d)
trap 'term_stop; rm -rf "$home" "$proj"' EXIT

mouse() { term_mouse "$@"; sleep 0.1; }
# row_of TEXT: the first screen row that shows TEXT; col_of ROW: the column
# of the top-left frame corner on that row.
row_of() { term_screen | grep -nF -- "$1" | head -1 | cut -d: -f1 | awk '{print $1 - 1}'; }
col_of() { term_screen | sed -n "$(($1 + 1))p" | perl -CS -ne 'print index($_, "\x{2554}")'; }

term_start 80 25 "KORVANE_HOME=$home sh -c 'cd $proj && exec $KORVANE_BUILD/korvane'"
term_wait "cReate" 10 || fail "the Project menu did not come down"
key r
term_wait "Project" 5 || fail "no project defaults menu"
key p
term_wait "Project Definition" 5 || fail "no project definition dialog"
key -l Road
key Enter
term_wait "Press F2 to use current directory" 5 || fail "no directory hint"
key F2
key -l ROAD
repeat 5 Enter
term_gone "Project Definition"
key Escape
term_wait "Save changes to project defaults?" 5 || fail "no save question"
key y
key o
term_wait "║ Road" 5 || fail "no project chooser"
key Enter
term_gone "║ Road"

# The form EDIT at (2, 5)-(8, 45), placed with the mouse: a press and a
# release put each corner.  A field with the picture 'Code: 'UUU'-'999.
key S-F3
term_wait "Enter Object Name:" 5 || fail "no object name dialog"
key -l EDIT
key Enter
term_wait "Move cursor to desired top left window corner." 5 || fail "no corner prompt"
mouse press 2 5
mouse release 2 5
term_wait "Move cursor to set desired window size." 5 || fail "no size prompt"
mouse press 8 45
mouse release 8 45
term_gone "Move cursor to set desired window size."
key Home
repeat 3 Down
repeat 7 Right
key S-F6
term_wait "Field Information" 5 || fail "no field dialog"
key Enter
term_wait "Press F2 to enter keystroke" 5 || fail "no key capture prompt"
key Enter
key -l code
key Enter
key -l "'Code: 'UUU'-'999"
key Enter
key C-j
term_gone "Field Information"
term_wait "Code: UUU-999" 5 || fail "the field's template is not drawn"

# F7: the form runs; what is typed shows through the picture; Esc.
before=$(term_screen_e)
key F7
term_wait "Testing the form: type into its fields; Esc returns to the designer." 5 ||
  fail "no preview"
key -l ab1c234                 # the 1 is no letter
term_wait "Code: ABC-234" 5 || fail "the typed text does not show through the picture"
key Escape
term_gone "Testing the form"
[ "$(term_screen_e)" = "$before" ] || fail "the screen after the preview differs from before"
key F10
key F9
term_gone "Code: UUU-999"

# The window MAIN at (5, 10)-(12, 32), by the keyboard.
key F3
term_wait "Enter Object Name:" 5 || fail "no object name dialog for the window"
key -l MAIN
key Enter
term_wait "Move cursor to desired top left window corner." 5 || fail "no corner prompt"
key Home
repeat 5 Down
repeat 10 Right
key Enter
term_wait "Move cursor to set desired window size." 5 || fail "no size prompt"
repeat 5 Down                  # from the corner's first size, (7, 12)
repeat 20 Right
key Enter
term_gone "Move cursor to set desired window size."
top="╔═════════════════════╗"
[ "$(row_of "$top")" = 5 ] || fail "the window is not at row 5"

# Dragged by its title from (5, 15) to (9, 35): the corner goes to (9, 30).
mouse press 5 15
mouse drag 7 20
mouse drag 8 30
mouse release 9 35
term_gone "Move cursor to set desired window position."
[ "$(row_of "$top")" = 9 ] || fail "the drag did not move the window to row 9"
[ "$(col_of 9)" = 30 ] || fail "the drag did not move the window to column 30"
key M-u
term_wait "Undone: move window" 5 || fail "no undo message"
[ "$(row_of "$top")" = 5 ] || fail "Alt-U did not put the window back"
key M-r
term_wait "Redone: move window" 5 || fail "no redo message"
[ "$(row_of "$top")" = 9 ] || fail "Alt-R did not move the window again"

# F10 with the cursor on the moved window (where the button was let go);
# F9 closes it without a question; opened again it is at row 9.
key F10
key F9
term_gone "$top"
key S-F10
term_wait "Window" 5 || fail "no object kind menu"
key w
term_wait "MAIN" 5 || fail "no object chooser"
key Enter
term_wait "$top" 5 || fail "the window did not open again"
[ "$(row_of "$top")" = 9 ] && [ "$(col_of 9)" = 30 ] ||
  fail "the stored window is not where it was moved"

# A click on the window opens its window menu at once.
mouse press 12 40
mouse release 12 40
term_wait "window Color" 5 || fail "a click did not open the clicked window's menu"
key Escape
term_gone "window Color"

key M-q
term_wait "Exit now?" 5 || fail "no exit question"
key y
rc=$(term_wait_exit 10) || fail "the designer did not end"
[ "$rc" = 0 ] || fail "exit code $rc"
term_check_restored
echo "ok"

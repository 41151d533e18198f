# window_road.sh - a window's whole road on a real terminal: a project is
# created and opened; F3 names a window and places its corners; F6 types a
# text into it; F10 stores it; F8 writes its C function; Shift-F8 writes the
# project's header; F9 closes it; the oBject chooser opens it again with its
# text; the generated function and header compile against the SDK.
. "$(dirname "$0")/lib.sh"
home=$(mktemp -d)
proj=$(mktemp -d)
trap 'term_stop; rm -rf "$home" "$proj"' EXIT

term_start 80 25 "KORVANE_HOME=$home sh -c 'cd $proj && exec $KORVANE_BUILD/korvane'"
road_project

# F3: the window MAIN from (5, 10) to (12, 32).
key F3
term_wait "Enter Object Name:" 5 || fail "no object name dialog"
key -l MAIN
key Enter
term_wait "Move cursor to desired top left window corner." 5 || fail "no corner prompt"
key Home
repeat 5 Down
repeat 10 Right
key Enter
term_wait "Move cursor to set desired window size." 5 || fail "no size prompt"
repeat 5 Down
repeat 20 Right
key Enter
term_gone "Move cursor to set desired window size."
term_wait "╔═════════════════════╗" 5 || fail "the window is not on the screen"

# F6 at (7, 12), inside the window: a text with a double quote.  The main
# loop's cursor came back to the screen centre (12, 40).
repeat 5 Up
repeat 28 Left
key F6
key -l 'Say "hi"'
key Enter
term_wait '║ Say "hi"' 5 || fail "the text is not in the window"

# F10 stores the window and its text: two records.
key F10
for ((i = 0; i < 40; i++)); do [ "$(size "$proj/ROAD.DDD")" -gt 279 ] && break; sleep 0.05; done
[ "$(size "$proj/ROAD.DDD")" -gt 279 ] || fail "F10 stored nothing ($(size "$proj/ROAD.DDD") bytes)"

# F8: the window's C function.  The file name starts as the directory.
key F8
term_wait "Source Code Output" 5 || fail "no source output dialog"
term_wait "File name....: $proj/" 5 || fail "the file name does not start as the project directory"
key End
key -l main.c
key Enter
key -l OpenMain
key Enter
term_gone "Source Code Output"
src=$proj/main.c
for ((i = 0; i < 40; i++)); do [ -s "$src" ] && break; sleep 0.05; done
grep -qF 'int OpenMain(void)' "$src" || fail "no function head in main.c"
grep -qF '    ret = Wopen(5, 10, 12, 32, BOX_DBL, YELLOW|_BLUE, YELLOW|_BLUE);' "$src" ||
  fail "no Wopen line in main.c: $(cat "$src")"
grep -qF '    Wprts(1, 1, YELLOW|_BLUE, "Say \"hi\"");' "$src" || fail "no escaped Wprts line in main.c"

# Shift-F8: the project's header from the database.
key S-F8
term_wait "Header File" 5 || fail "no header file dialog"
key End
key -l road.h
key Enter
term_gone "Header File"
hdr=$proj/road.h
for ((i = 0; i < 40; i++)); do [ -s "$hdr" ] && grep -q '^};' "$hdr" && break; sleep 0.05; done
grep -qE '^#define MAIN +0$' "$hdr" || fail "no #define MAIN 0 in the header"
grep -qF 'WINDOW window[] = {' "$hdr" || fail "no window table in the header"
grep -qF '"Say \"hi\""},' "$hdr" || fail "no window string row in the header"
ls "$proj" | grep -qvE '^(ROAD\.DDD|ROAD\.III|main\.c|road\.h)$' && fail "section files left behind: $(ls "$proj")"

# The generated code compiles against the SDK.
printf '#include "kvkit.h"\n#include "%s"\n#include "%s"\n' "$hdr" "$src" > "$proj/both.c"
cc -std=c99 -Wall -Werror -fsyntax-only -I"$KORVANE_SRC/sdk" -I"$KORVANE_SRC/kit" "$proj/both.c" ||
  fail "the generated function and header do not compile"
rm -f "$proj/both.c"

# F9 closes the stored window without a question; the oBject chooser opens
# it again, text included.
key F9
term_gone '║ Say "hi"'
key S-F10
term_wait "Window" 5 || fail "no object kind menu"
key w
term_wait "MAIN" 5 || fail "no object chooser with MAIN"
key Enter
term_wait '║ Say "hi"' 5 || fail "the window did not open again with its text"

key M-q
term_wait "Exit now?" 5 || fail "no exit question"
key y
rc=$(term_wait_exit 10) || fail "the designer did not end"
[ "$rc" = 0 ] || fail "exit code $rc"
echo "ok"

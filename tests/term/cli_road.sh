# cli_road.sh - the command line against the designer: a project made in
# the designer on a real terminal (a window with a text and an open
# function, a form with a field, a menu with an item, each stored with F10
# and written with F8, the header with Shift-F8); then, with no terminal,
# korvane header and source write the same bytes as Shift-F8 and F8 (dates
# aside), export writes a design file with no raw bytes in it, and import
# and export again give the same design.
. "$(dirname "$0")/lib.sh"
home=$(mktemp -d)
proj=$(mktemp -d)
trap 'term_stop; rm -rf "$home" "$proj"' EXIT

term_start 80 25 "KORVANE_HOME=$home sh -c 'cd $proj && exec $KORVANE_BUILD/korvane'"
road_project

# The window MAIN from (5, 10) to (12, 32), a text with a quote and a
# backslash, and an open function.  (The project's desktop fill, a shade,
# is the design file's character above 0x7F.)
key F3
term_wait "Enter Object Name:" 5 || fail "no object name dialog"
key -l MAIN
key Enter
place 5 10 7 22
key Home
repeat 7 Down
repeat 12 Right
key F6
key -l 'Say "hi" \'
key Enter
term_wait '║ Say "hi" \' 5 || fail "the text is not in the window"
# F5 on the window's empty first row, away from the text.
key Home
repeat 6 Down
repeat 11 Right
key F5
term_wait "Open function" 5 || fail "no window menu"
key o
term_wait "Window Open Function" 5 || fail "no open function dialog"
key -l draw_logo
key Enter
term_gone "Window Open Function"
key Escape
key F10
source_of main.c OpenMain
key F9

# The form EDIT with the field phone, as in the form and menu road.
key S-F3
term_wait "Enter Object Name:" 5 || fail "no object name dialog for the form"
key -l EDIT
key Enter
place 2 5 6 40
key Home
repeat 4 Down
repeat 8 Right
key S-F6
term_wait "Field Information" 5 || fail "no field dialog"
key Enter
term_wait "Press F2 to enter keystroke" 5 || fail "no key capture prompt"
key Enter
key -l phone
key Enter
key -l "'Tel: '999"
key Enter
key C-j
term_gone "Field Information"
key F10
source_of form.c EditForm
key F9
term_gone "Tel: 999"

# The menu MAINMENU with the item Open.
key C-F3
term_wait "Enter Object Name:" 5 || fail "no object name dialog for the menu"
key -l MAINMENU
key Enter
place 2 5 4 14
key Home
repeat 3 Down
repeat 6 Right
key C-F6
term_wait "Menu Item Information" 5 || fail "no item dialog"
key -l Open
key Enter
key Enter
key Enter
key -l O
key Enter
key C-j
term_gone "Menu Item Information"
key F10
source_of menu.c MainMenu

key S-F8
term_wait "Header File" 5 || fail "no header file dialog"
key End
key -l all.h
key Enter
term_gone "Header File"
for ((i = 0; i < 40; i++)); do grep -q 'MENU_ITEM menu_item' "$proj/all.h" 2>/dev/null && break; sleep 0.05; done
key M-q
term_wait "Exit now?" 5 || fail "no exit question"
key y
rc=$(term_wait_exit 10) || fail "the designer did not end"
[ "$rc" = 0 ] || fail "exit code $rc"
term_stop

# From here on no terminal: korvane in a session of its own, no TERM.
kv() { KORVANE_HOME=$home setsid -w env -u TERM "$KORVANE_BUILD/korvane" "$@" </dev/null; }
same_but_dates() {
  diff <(grep -vE '^ *(Date|Time): ' "$1") <(grep -vE '^ *(Date|Time): ' "$2") >&2 ||
    fail "$2 differs from what the designer wrote in $1"
}
cd "$proj" || fail "no project directory"
[ -n "${KEEP_ROAD:-}" ] && cp -r "$proj" "$KEEP_ROAD"
grep -q 'Wprts' main.c && grep -q 'draw_logo();' main.c || fail "the designer's main.c lacks the text or open function"

mv all.h designer.h
kv header Road -o "$proj/all.h" || fail "korvane header failed"
same_but_dates designer.h all.h
for f in main.c:MAIN=OpenMain form.c:EDIT=EditForm menu.c:MAINMENU=MainMenu; do
  file=${f%%:*}
  mv "$file" "designer-$file"
  kv source Road "${f#*:}" -o "$proj/$file" || fail "korvane source ${f#*:} failed"
  same_but_dates "designer-$file" "$file"
done
SOURCE_DATE_EPOCH=86400 kv header Road -o once.h
SOURCE_DATE_EPOCH=86400 kv header ROAD.DDD -o twice.h
cmp -s once.h twice.h || fail "two headers with SOURCE_DATE_EPOCH differ"
grep -qx '  Date: 01-02-1970' once.h || fail "the header is not dated from SOURCE_DATE_EPOCH"

kv export Road -o road.kvd || fail "korvane export failed"
grep -q 'bytes at' road.kvd && fail "a project made in the designer needs raw bytes: $(grep 'bytes at' road.kvd)"
grep -qx 'text = "Say \\"hi\\" \\\\"' road.kvd || fail "the text is not in the design file: $(grep '^text' road.kvd)"
grep -qx 'desktop fill = "▒"' road.kvd || fail "no desktop fill: $(grep 'desktop fill' road.kvd)"
grep -qx 'open function = "draw_logo" padded to 32' road.kvd || fail "no open function: $(grep 'open function' road.kvd)"
mkdir again
kv import road.kvd --into "$proj/again" --name Again || fail "korvane import failed"
kv export Again -o again.kvd || fail "korvane export of the import failed"
diff <(grep -vE '^(name|directory) = ' road.kvd) <(grep -vE '^(name|directory) = ' again.kvd) >&2 ||
  fail "export, import, export changed the design"
kv header road.kvd -o from-design.h || fail "korvane header from the design file failed"
same_but_dates designer.h from-design.h
echo "ok"

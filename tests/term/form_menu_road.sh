# form_menu_road.sh - a form and a menu on a real terminal: Shift-F3 makes
# the form EDIT and Shift-F6 drops a field into it through the Field
# Information dialog; Ctrl-F3 makes the menu MAINMENU and Ctrl-F6 an item,
# whose description shows on the last row while the cursor is on it;
# F10 stores each and F8 writes each one's C function; Shift-F8 writes the
# header with all four tables; the generated code compiles against the SDK.
. "$(dirname "$0")/lib.sh"
home=$(mktemp -d)
proj=$(mktemp -d)
trap 'term_stop; rm -rf "$home" "$proj"' EXIT

term_start 80 25 "KORVANE_HOME=$home sh -c 'cd $proj && exec $KORVANE_BUILD/korvane'"
road_project

# The form EDIT from (2, 5) to (10, 47).  The main loop's cursor comes back
# to where it was before the command: Home starts each move from (0, 0).
key S-F3
term_wait "Enter Object Name:" 5 || fail "no object name dialog for the form"
key -l EDIT
key Enter
place 2 5 6 40
# Shift-F6 at (4, 8), the interior's row 1, column 2.
key Home
repeat 4 Down
repeat 8 Right
key S-F6
term_wait "Field Information" 5 || fail "no field dialog"
term_wait "Field Name: field0" 5 || fail "no proposed field name"
key Enter                      # field name as proposed
term_wait "Press F2 to enter keystroke" 5 || fail "no key capture prompt"
key Enter                      # the hot key stays KEY_NONE
key -l phone
key Enter
key -l "'Tel: '999"
key Enter
key C-j                        # Ctrl-Enter accepts the dialog
term_gone "Field Information"
term_wait "Tel: 999" 5 || fail "the field's template is not drawn"
key F10
source_of form.c EditForm
grep -qF '    ret = EntDef(YELLOW|_BLUE, BLACK|_LGREY, 1);' "$proj/form.c" || fail "no EntDef line: $(cat "$proj/form.c")"
grep -qF "    EntFld(1, 2, phone, \"\\'Tel: \\'999\", FLD_NUL, 0, FLD_CHG, NULL, 0);" "$proj/form.c" ||
  fail "no EntFld line: $(cat "$proj/form.c")"
grep -qF '    ret = EntGet(0);' "$proj/form.c" || fail "no EntGet line"
key F9
term_gone "Tel: 999"

# The menu MAINMENU from (2, 5) to (8, 21) with the item "Open" at (3, 6).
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
key Enter                      # string
key -l "Opens a file"
key Enter                      # item text: its description
key Enter                      # submenu
key -l O                       # select character
key Enter
key C-j
term_gone "Menu Item Information"
term_wait "║Open" 5 || fail "the item is not drawn"
# The cursor is on the item: its description shows where the program will
# show it, on the last screen row.
term_wait "Opens a file" 5 || fail "the item's description is not shown"
[[ $(term_screen | sed -n 25p) == "Opens a file"* ]] || fail "description not on the last row: $(term_screen | sed -n 25p)"
key Up
term_gone "Opens a file"
key Down
term_wait "Opens a file" 5 || fail "the description did not come back on the item"
key F10
source_of menu.c MainMenu
grep -qF "    MnuItm(0, 0, \"Open\", 'O', 0, ITM_NOR, NULL, KEY_NONE, 0);" "$proj/menu.c" ||
  fail "no MnuItm line: $(cat "$proj/menu.c")"
grep -qF '    ret = MnuGet();' "$proj/menu.c" || fail "no MnuGet line"
grep -qF '    MnuTxt(24, 0, ' "$proj/menu.c" || fail "no MnuTxt line on the last row: $(cat "$proj/menu.c")"
grep -qF '    ItmTxt("Opens a file");' "$proj/menu.c" || fail "no ItmTxt line"

# The header holds the form, its field, the menu, its item and both windows.
key S-F8
term_wait "Header File" 5 || fail "no header file dialog"
key End
key -l all.h
key Enter
term_gone "Header File"
hdr=$proj/all.h
for ((i = 0; i < 40; i++)); do [ -s "$hdr" ] && grep -q 'MENU_ITEM menu_item' "$hdr" && break; sleep 0.05; done
for table in 'WINDOW window[]' 'FORM form[]' 'FIELD field[]' 'MENU menu[]' 'MENU_ITEM menu_item[]'; do
  grep -qF "$table = {" "$hdr" || fail "no $table in the header: $(cat "$hdr")"
done
grep -qE '^#define EDIT +0$' "$hdr" || fail "no #define EDIT 0"
grep -qE '^#define MAINMENU +0$' "$hdr" || fail "no #define MAINMENU 0"

# Header and both functions compile together against the SDK; the form's
# buffer is the program's own.
{
  printf '#include "kvkit.h"\n#include "%s"\nstatic char phone[4];\n' "$hdr"
  printf '#include "%s"\n#include "%s"\n' "$proj/form.c" "$proj/menu.c"
} > "$proj/all.c"
cc -std=c99 -Wall -Werror -Wno-unused-variable -fsyntax-only -I"$KORVANE_SRC/sdk" -I"$KORVANE_SRC/kit" "$proj/all.c" ||
  fail "the generated code does not compile"

key M-q
term_wait "Exit now?" 5 || fail "no exit question"
key y
term_wait "This menu has been changed" 2 && key n
rc=$(term_wait_exit 10) || fail "the designer did not end"
[ "$rc" = 0 ] || fail "exit code $rc"
echo "ok"

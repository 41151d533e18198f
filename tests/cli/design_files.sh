# design_files.sh - projects made from design files and written back: a
# mistake is reported as FILE:LINE with nothing written; export, import and
# export again give the same text, wherever the project lies; import keeps
# existing projects unless told to replace them; a hand-edited file
# generates the edited code; the declarations header compiles with the
# header and the program's callbacks under gcc and clang, and catches a
# callback of the wrong type; names that would break the generated C are
# refused, and names merely like them compile.
. "$(dirname "$0")/lib.sh"
write_sample app.kvd

# A mistake: FILE:LINE, exit 1, and nothing written at all.
sed 's/^title = "Main"$/title = "Main/' app.kvd > bad.kvd
line=$(grep -n '^title = "Main$' bad.kvd | cut -d: -f1)
expect 1 import bad.kvd --into proj
err_is "korvane: bad.kvd:$line: title: the quoted text has no closing quote"
[ -e "$home/PROJECTS.LST" ] && fail "a refused import wrote the project list"
[ -e proj ] && [ -n "$(ls -A proj)" ] && fail "a refused import wrote into proj: $(ls -A proj)"
expect 1 header bad.kvd -o bad.h
err_is "korvane: bad.kvd:$line: title: the quoted text has no closing quote"
[ -e bad.h ] && fail "a refused header wrote bad.h"

# A name holding an escape sequence is shown with the escape written out,
# never sent to the terminal: refused in a design file, listed from a
# database made before names were checked (MAIN's name changed in its data
# file, the index then rebuilt).
printf 'korvane design 1\n[window "\\x1b]2;T\\x07X"]\n' > escape.kvd
expect 1 list escape.kvd
err_is "korvane: escape.kvd:2: '\\x1b]2;T\\x07X' is no C name (letters, digits and _, not starting with a digit); an object's name is its #define in the header"
expect 0 import app.kvd --into old --name Old
for at in $(grep -obUaP 'MAIN {28}' old/SAMPLE.DDD | cut -d: -f1); do
  printf '\033]2\a' | dd of=old/SAMPLE.DDD bs=1 seek="$at" conv=notrunc 2>/dev/null
done
expect 0 check Old --repair
expect 0 list Old
[ "$(head -n1 out)" = 'window  \x1b]2\x07  11x51' ] || fail "list says: $(od -c out)"

# Import, list, export; import the export under another name; the second
# export is the first but for the project's name.
expect 0 import app.kvd --into proj
[ -s proj/SAMPLE.DDD ] && [ -s proj/SAMPLE.III ] || fail "no database in proj: $(ls -A proj)"
[ -z "$(ls -A proj | grep -v '^SAMPLE\.\(DDD\|III\)$')" ] || fail "left in proj: $(ls -A proj)"
expect 0 list Sample
[ "$(cat out)" = "$(printf 'window  MAIN  11x51\nform    EDIT  11x47\nmenu    BAR   3x80')" ] ||
  fail "list says: $(cat out)"
expect 0 export Sample -o one.kvd
grep -q "directory\|$work" one.kvd && fail "the export names the project's directory: $(grep -n "directory\|$work" one.kvd)"
expect 0 import one.kvd --into copy --name Copy
expect 0 export Copy -o two.kvd
diff <(grep -vE '^name = ' one.kvd) <(grep -vE '^name = ' two.kvd) ||
  fail "export, import, export changed the design"
# The same project in another place, with another project list, exports
# the same file; a file that an older korvane wrote with the directory in
# it reads as one without.
KORVANE_HOME=$home/elsewhere expect 0 import one.kvd --into "$work/far/away"
KORVANE_HOME=$home/elsewhere expect 0 export Sample -o far.kvd
cmp -s one.kvd far.kvd || fail "the export of the project elsewhere differs: $(diff one.kvd far.kvd)"
sed '/^\[project\]$/a directory = "/home/someone/proj"' one.kvd > old.kvd
expect 0 export old.kvd -o old_again.kvd
cmp -s one.kvd old_again.kvd || fail "an old file's directory line was kept: $(diff one.kvd old_again.kvd)"
# and import's help says so.
expect 0 import --help
out_has "a design file holds no directory"
grep -q "directory named in the file" out && fail "import's help speaks of a directory in the file: $(cat out)"
cmp -s <(tail -c +21 proj/SAMPLE.DDD) <(tail -c +21 copy/SAMPLE.DDD) || fail "the two databases' records differ"
# A path to the database names the project as well as its name does.
expect 0 export "$work/copy/SAMPLE.DDD" -o three.kvd
cmp -s two.kvd three.kvd || fail "the export by path differs from the export by name"

# The project list's directory is made when it is not there yet; a name
# given in UTF-8 is held in code page 437 as the design file's texts are.
KORVANE_HOME=$home/not/yet expect 0 import app.kvd --into fresh --name "Röd été"
[ -s "$home/not/yet/PROJECTS.LST" ] || fail "import made no project list in a new directory"
KORVANE_HOME=$home/not/yet expect 0 export fresh/SAMPLE.DDD
out_has 'name = "Röd été"'
# and found by that name as the terminal shows it.
KORVANE_HOME=$home/not/yet expect 0 list "Röd été"
out_has "window  MAIN  11x51"
KORVANE_HOME=$home/not/yet expect 0 header "Röd été" -o röd.h
grep -q '^#define MAIN ' röd.h || fail "the header of 'Röd été' has no MAIN"

# With no directory for the project list (an installed korvane, no
# KORVANE_HOME, XDG_DATA_HOME or HOME) there is no list to look a name up
# in; paths and design files are read as ever.
mkdir bin && cp "$KORVANE_BUILD/korvane" bin/
rc=0
env -i PATH="$PATH" bin/korvane list Sample </dev/null >out 2>err || rc=$?
[ "$rc" = 1 ] || fail "list by name with no project list ended with $rc"
err_is "korvane: no project called 'Sample': there is no project list (no directory for it: set KORVANE_HOME, XDG_DATA_HOME or HOME), and no database or design file of that name"
env -i PATH="$PATH" bin/korvane list proj/SAMPLE.DDD </dev/null >out 2>err || fail "list by path with no project list: $(cat err)"
out_has "window  MAIN  11x51"

# Import keeps what exists: a project of that name, or its database files.
expect 1 import app.kvd --into proj
err_is "korvane: a project called 'Sample' exists already; --replace replaces it"
expect 1 import app.kvd --into proj --name Other
err_is "korvane: $work/proj/SAMPLE.DDD is the database of the project 'Sample'; nothing was imported"
sed 's/^title = "Main"$/title = "Replaced"/' app.kvd > new.kvd
expect 0 import new.kvd --into proj --replace
expect 0 export Sample
out_has 'title = "Replaced"'
[ -z "$(ls -A proj | grep -v '^SAMPLE\.\(DDD\|III\)$')" ] || fail "left in proj after --replace: $(ls -A proj)"
mkdir loose && cp proj/SAMPLE.DDD loose/
expect 1 import app.kvd --into loose --name Loose
err_is "korvane: $work/loose/SAMPLE.DDD exists already; --replace replaces it"
expect 1 import app.kvd
err_is "korvane: a project called 'Sample' exists already; --replace replaces it"

# Hand edits: MAIN moved down two rows, its colour changed, and a new field
# (written without a number) with a validate function.
sed -e '/^\[window MAIN\]$/,/^\[/{s/^top = 5$/top = 7/;s/^bottom = 15$/bottom = 17/;s/^colour = yellow on blue$/colour = white on red/}' \
    one.kvd > edited.kvd
cat >> edited.kvd <<'EOF'

[form EXTRA]
top = 3
left = 3
bottom = 8
right = 40
[field]
buffer = "code"
row = 1
column = 1
picture = "UUU"
options = upper, required
validate function = "check_code"
EOF
expect 0 import edited.kvd --into edited --name Edited
expect 0 header Edited -o edited.h
grep -qF '{0, 0,  7, 10, 17, 60, BOX_DBL, YELLOW|_BLUE, WHITE|_RED, DGREY|_BLACK,' edited.h ||
  fail "the moved, recoloured window is not in the header: $(grep -A3 'WINDOW window' edited.h)"
grep -qE '^#define EXTRA +1$' edited.h || fail "no #define EXTRA 1 (after EDIT)"
grep -qF '{ 1,  1, FLD_UPR|FLD_REQ,  0,      0,      0, KEY_NONE, check_code, NULL, NULL, "UUU"},' edited.h ||
  fail "the new field is not in the header: $(grep -A4 'FIELD field' edited.h)"
expect 0 source Edited EXTRA=run_extra
out_has '    EntFld(1, 1, code, "UUU", FLD_UPR|FLD_REQ, 0, FLD_CHG, check_code, 0);'

# The declarations header: with it first, the header and the program's
# callbacks compile as C99 with every warning an error, in gcc and clang;
# another file of the program reaches the tables through it alone.
mkdir -p inc/korvane
cp "$KORVANE_SRC/sdk/kv_struc.h" "$KORVANE_SRC/sdk/krvnkeys.def" "$KORVANE_SRC/kit/kvkit.h" inc/korvane/
expect 0 header app.kvd --declarations -o app_decl.h
grep -qx '#ifndef APP_DECL_H' app_decl.h || fail "no include guard: $(head -8 app_decl.h)"
grep -qx '#include <korvane/kv_struc.h>' app_decl.h || fail "no kv_struc.h include"
for line in 'extern WINDOW window[3];' 'extern FIELD field[2];' 'void draw_logo(void);' \
            'int check_name(char *text);' 'int my_key(void);' 'void edit_unload(int result);' \
            'extern int last_key;' 'extern char name[];' 'extern char age[];'; do
  grep -qxF "$line" app_decl.h || fail "no '$line' in the declarations: $(cat app_decl.h)"
done
expect 0 header app.kvd -o app.h
expect 0 source app.kvd MAIN=open_main EDIT=run_edit BAR=run_bar -o app_ui.c
cat > callbacks.c <<'EOF'
#include "app_decl.h"
#include "app.h"
char name[5];
char age[3];
int last_key;
void draw_logo(void) {}
void show_help(void) {}
void open_file(void) {}
void after_age(void) {}
void edit_load(void) {}
void edit_unload(int result) { (void)result; }
int my_key(void) { return 0; }
int check_name(char *text) { return text[0] == ' '; }
EOF
cat > other.c <<'EOF'
#include "app_decl.h"
int first_row(void) { return window[MAIN].top + form[EDIT].window + menu[BAR].window; }
EOF
printf '#include "app_decl.h"\n#include "app_ui.c"\n' > sources.c
sed 's/^int check_name(char \*text).*/void check_name(void) {}/' callbacks.c > wrong.c
compilers="cc"
command -v gcc >/dev/null && compilers="gcc"
command -v clang >/dev/null && compilers="$compilers clang"
for compiler in $compilers; do
  for file in callbacks.c other.c sources.c; do
    "$compiler" -std=c99 -Wall -Wextra -Werror -pedantic -c -o /dev/null -Iinc \
      -I"$KORVANE_SRC/sdk" -I"$KORVANE_SRC/kit" "$file" 2>cc.err ||
      fail "$compiler does not compile $file: $(cat cc.err)"
  done
  "$compiler" -std=c99 -Wall -Wextra -Werror -pedantic -c -o /dev/null -Iinc \
    -I"$KORVANE_SRC/sdk" -I"$KORVANE_SRC/kit" wrong.c 2>/dev/null &&
    fail "$compiler took a validate function of the wrong type"
done

# Names that the generated code uses itself, and a function named as an
# object (whose #define would replace it), are refused as the designer's
# dialogs refuse them: FILE:LINE, and nothing written.
sed 's/^\[menu BAR\]$/[menu menu]/' app.kvd > reserved.kvd
line=$(grep -n '^\[menu menu\]$' reserved.kvd | cut -d: -f1)
expect 1 import reserved.kvd --into reserved
err_is "korvane: reserved.kvd:$line: 'menu' is a name the generated code uses itself (the tables and their types, the kit's calls, ret, main, the constants); an object's name is its #define in the header"
[ -e reserved ] && [ -n "$(ls -A reserved)" ] && fail "a refused import wrote into reserved: $(ls -A reserved)"
expect 1 header reserved.kvd -o reserved.h
[ -e reserved.h ] && fail "a refused header wrote reserved.h"
sed 's/^open function = "draw_logo"$/open function = "EDIT"/' app.kvd > named.kvd
line=$(grep -n '^open function = "EDIT"$' named.kvd | cut -d: -f1)
form_line=$(grep -n '^\[form EDIT\]$' named.kvd | cut -d: -f1)
expect 1 header named.kvd -o named.h
err_is "korvane: named.kvd:$line: open function: 'EDIT' is the name of the form at line $form_line, whose #define in the header would take the function's place in the generated code"
[ -e named.h ] && fail "a refused header wrote named.h"

# Names like those but in another case or longer are the program's own:
# the header, the declarations and the sources compile.
cat > near.kvd <<'KVD'
korvane design 1
[project]
name = "Near"
[window Menu]
bottom = 5
right = 30
open function = "menu_open"
[key 0]
key = KEY_F1
function = "Wopen_help"
[form Field]
bottom = 8
right = 40
key variable = "keys"
load function = "main_load"
[field 0]
buffer = "fields"
picture = "XXXX"
validate function = "ret_check"
[menu Window]
bottom = 2
right = 79
[item 0]
text = "Go"
select function = "Main"
[item 1]
text = "Sub"
submenu = "Window"
KVD
expect 0 header near.kvd -o near.h
expect 0 header near.kvd --declarations -o near_decl.h
expect 0 source near.kvd Menu=open_menu Field=run_field Window=run_window -o near_ui.c
cat > near.c <<'EOF'
#include "near_decl.h"
#include "near.h"
char fields[5];
int keys;
void Main(void) {}
void Wopen_help(void) {}
void main_load(void) {}
void menu_open(void) {}
int ret_check(char *text) { return text[0] == ' '; }
#include "near_ui.c"
EOF
for compiler in $compilers; do
  "$compiler" -std=c99 -Wall -Wextra -Werror -pedantic -c -o /dev/null -Iinc \
    -I"$KORVANE_SRC/sdk" -I"$KORVANE_SRC/kit" near.c 2>cc.err ||
    fail "$compiler does not compile the names like the generated ones: $(cat cc.err)"
done

# One name with two meanings cannot be declared.
sed 's/^after function = "after_age"$/after function = "check_name"/' app.kvd > clash.kvd
expect 1 header clash.kvd --declarations -o clash.h
err_has "'check_name' is a validate function of field 0 of form EDIT and a function of field 1 of form EDIT"
[ -e clash.h ] && fail "a refused declarations header was written"
echo "ok"

# save_failures.sh - saves the file system refuses, on a real terminal.
# Under a file-size limit (ulimit -f 2) a first save of the window MAIN
# works and a bigger one fails part way: F10 says what failed and why, the
# window stays open and changed, the terminal stays sane, and Alt-Q lists
# MAIN before leaving. A fresh designer opens MAIN as last saved whole. A
# save into a directory that may not be written, into a database file that
# may not be written, and into a data file replaced under the designer is
# refused the same way, changing nothing; once the files may be written
# again, Alt-Q saves MAIN. While the designer has the project open, another
# program's import --replace and check --repair leave the files alone.
. "$(dirname "$0")/lib.sh"
home=$(mktemp -d)
proj=$(mktemp -d)
# Immutable files (the way to stop root writing) must be made mutable again
# before they can be removed.
cleanup() {
  term_stop
  chattr -i "$proj" "$proj/ROAD.DDD" 2>/dev/null
  chmod -R u+w "$proj" 2>/dev/null
  rm -rf "$home" "$proj"
}
trap cleanup EXIT
export KORVANE_HOME=$home

designer() {
  # bash: its ulimit -f counts blocks of 1024 bytes.
  term_start 80 25 "KORVANE_HOME=$home bash -c 'cd $proj && $1 exec $KORVANE_BUILD/korvane'"
  trap cleanup EXIT
  term_wait " version 1.00a " 10 || fail "no about box"
  key x
}
# text ROW: F6 types "row ROW" at screen row ROW, column 40 (inside MAIN).
text() {
  key F6
  key -l "row $1"
  key Enter
  term_wait "row $1" 5 || fail "text row $1 not shown"
}
cursor_to() {  # from the screen centre (12, 40) to row $1
  if [ "$1" -lt 12 ]; then repeat $((12 - $1)) Up; else repeat $(($1 - 12)) Down; fi
}
# saved_message: F10, then the box that tells why the save failed.
saved_refused() {
  key F10
  term_wait "The window MAIN could not be saved:" 5 || fail "no message for the failed save"
  term_wait "stays open" 5 || fail "the message does not say the window stays open"
}
# ends_with_code_0: the designer ended, with code 0, the terminal restored.
ends_with_code_0() {
  rc=$(term_wait_exit 10) || fail "the designer did not end"
  [ "$rc" = 0 ] || fail "exit code $rc"
  term_check_restored
  term_stop
}
# reopened: a fresh designer with the project Road and its window MAIN open.
reopened() {
  designer ""
  term_wait "cReate" 10 || fail "the Project menu did not come down"
  key o
  term_wait "║ Road" 5 || fail "no project chooser"
  key Enter
  term_gone "║ Road"
  open_main
}
open_main() {
  key S-F10
  term_wait "Window" 5 || fail "no object kind menu"
  key w
  term_wait "MAIN" 5 || fail "no object chooser with MAIN"
  key Enter
  term_wait "row 5" 5 || fail "MAIN did not open"
}
# read_only PATH: PATH may no longer be written, by root either.
read_only() {
  chmod a-w "$1"
  if [ "$(id -u)" = 0 ]; then chattr +i "$1" || return 1; fi
}
writable() {
  [ "$(id -u)" = 0 ] && chattr -i "$1"
  chmod u+w "$1"
}

# ---- 1. A file-size limit of 2048 bytes --------------------------------
designer "ulimit -f 2 &&"
road_project
key F3
term_wait "Enter Object Name:" 5 || fail "no object name dialog"
key -l MAIN
key Enter
place 2 5 20 60
cursor_to 5
for row in 5 6 7; do text $row; key Down; done
key F10
for ((i = 0; i < 40; i++)); do [ "$(size "$proj/ROAD.DDD")" = 1056 ] && break; sleep 0.05; done
[ "$(size "$proj/ROAD.DDD")" = 1056 ] || fail "the first save did not store MAIN and its three texts"
saved=$(md5sum < "$proj/ROAD.DDD")$(md5sum < "$proj/ROAD.III")

# Five more texts make the data file longer than the limit.
for row in 8 9 10 11 12; do text $row; key Down; done
saved_refused
term_wait "writing a record failed" 5 || fail "the message does not say what failed"
term_wait "$proj/ROAD.DDD" 5 || fail "the message does not name the file"
term_wait "KORVANE may not write files longer than 2048 bytes (ulimit -f)." 5 ||
  fail "the message does not name the file-size limit"
[ "$(md5sum < "$proj/ROAD.DDD")$(md5sum < "$proj/ROAD.III")" = "$saved" ] ||
  fail "the failed save changed the database"
[ -e "$proj/ROAD.DDD.journal" ] && fail "the journal stayed"
key x
term_gone "could not be saved"
term_screen | grep -qF "row 12" || fail "the window lost its unsaved texts"

# Alt-Q lists the changed window; L leaves without saving it.
key M-q
term_wait "Changes to these objects are not saved:" 5 || fail "no list of unsaved objects"
term_wait "window  MAIN" 5 || fail "MAIN is not listed"
term_wait "L           leave KORVANE without saving them" 5 || fail "no choice to leave"
key Escape
term_gone "Changes to these objects are not saved:"
key M-q
term_wait "Changes to these objects are not saved:" 5 || fail "no list the second time"
key l
ends_with_code_0

# ---- 2. A fresh designer opens MAIN as last saved whole -------------------
reopened
term_screen | grep -qF "row 7" || fail "MAIN opened without its saved texts"
term_screen | grep -qF "row 8" && fail "MAIN opened with a text of the failed save"

# ---- 3. The data file replaced under the designer --------------------------
mv "$proj/ROAD.DDD" "$proj/moved.DDD"
cp "$proj/moved.DDD" "$proj/ROAD.DDD"
cursor_to 14
text 14
saved_refused
term_wait "removed or replaced since it was opened" 5 || fail "the replaced file is not named"
key x
cmp -s "$proj/ROAD.DDD" "$proj/moved.DDD" || fail "the save wrote into a file"
term_screen | grep -qF "row 14" || fail "the window lost its unsaved text"
# Back as it was: the designer's open file is the moved one.
mv "$proj/moved.DDD" "$proj/ROAD.DDD"

# ---- 4. A directory that may not be written ---------------------------
if read_only "$proj"; then
  saved_refused
  term_wait "the journal could not be created" 5 || fail "the message does not say what failed"
  term_wait "The directory may not be written" 5 || fail "the message does not say why"
  [ "$(md5sum < "$proj/ROAD.DDD")$(md5sum < "$proj/ROAD.III")" = "$saved" ] ||
    fail "the refused save changed the database"
  key x
  writable "$proj"
else
  echo "save_failures: the directory could not be made read-only; that part is skipped" >&2
fi

# ---- 5. Another program while the designer has the project open -----------
"$KORVANE_BUILD/korvane" export Road -o "$proj/road.kvd" || fail "export failed beside the designer"
cp "$proj/ROAD.III" "$proj/index.kept"
if "$KORVANE_BUILD/korvane" import "$proj/road.kvd" --into "$proj" --name Road --replace 2>"$proj/err"; then
  fail "import --replace replaced the database the designer has open"
fi
grep -qF "not replaced: the database is in use by another program" "$proj/err" ||
  fail "import --replace said: $(cat "$proj/err")"
printf '\0\0\0\0' | dd of="$proj/ROAD.III" bs=1 seek=40 conv=notrunc 2>/dev/null
cp "$proj/ROAD.III" "$proj/index.broken"
if "$KORVANE_BUILD/korvane" check Road --repair >/dev/null 2>"$proj/err"; then
  fail "check --repair repaired the database the designer has open"
fi
grep -qF "not repaired: the database is in use by another program" "$proj/err" ||
  fail "check --repair said: $(cat "$proj/err")"
cmp -s "$proj/ROAD.III" "$proj/index.broken" || fail "check --repair changed the index"
cp "$proj/index.kept" "$proj/ROAD.III"
rm -f "$proj/index.kept" "$proj/index.broken" "$proj/road.kvd" "$proj/err"

# ---- 6. A data file that may not be written ---------------------------
# (Under an open file only root can make it so: immutable.)
if [ "$(id -u)" = 0 ] && chattr +i "$proj/ROAD.DDD"; then
  saved_refused
  term_wait "The file may not be written" 5 || fail "the message does not say why"
  # Its rollback could not write either: the database is closed, and the
  # next save (Alt-Q's below) opens it again, finishing the rollback.
  term_wait "Nor could the database be put back as it was" 5 || fail "the closed database is not said"
  key x
  chattr -i "$proj/ROAD.DDD"
  [ "$(md5sum < "$proj/ROAD.DDD")$(md5sum < "$proj/ROAD.III")" = "$saved" ] ||
    fail "the refused save changed the database"
fi

# ---- 7. Alt-Q saves MAIN when asked to ---------------------------------
key M-q
term_wait "window  MAIN" 5 || fail "MAIN is not listed"
key s
ends_with_code_0
reopened
term_screen | grep -qF "row 14" || fail "Alt-Q did not save MAIN"
echo "ok"

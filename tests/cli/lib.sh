# lib.sh - helpers for the command-line tests.  Source it: it makes a
# private program directory ($home, PROJECTS.LST lives there) and a work
# directory ($work), both removed at the end.
set -u
: "${KORVANE_BUILD:?KORVANE_BUILD must name the build directory}"
: "${KORVANE_SRC:?KORVANE_SRC must name the source directory}"
home=$(mktemp -d)
work=$(mktemp -d)
trap 'rm -rf "$home" "$work"' EXIT
export KORVANE_HOME=$home
unset SOURCE_DATE_EPOCH
cd "$work"

fail() { echo "FAIL: $*" >&2; exit 1; }

# kv ARGS...: korvane in a session of its own with no terminal: no
# controlling tty, no TERM, standard input from /dev/null.  Its standard
# output and error go to $work/out and $work/err; its exit code to $rc.
kv() {
  rc=0
  setsid -w env -u TERM "$KORVANE_BUILD/korvane" "$@" </dev/null >"$work/out" 2>"$work/err" || rc=$?
}
# expect CODE ARGS...: kv, which must end with CODE.
expect() {
  local code=$1; shift
  kv "$@"
  [ "$rc" = "$code" ] || fail "korvane $* ended with $rc, not $code; stderr: $(cat "$work/err")"
}
# err_is TEXT: stderr is exactly TEXT (one line).
err_is() { [ "$(cat "$work/err")" = "$1" ] || fail "stderr is '$(cat "$work/err")', not '$1'"; }
err_has() { grep -qF -- "$1" "$work/err" || fail "stderr has no '$1': $(cat "$work/err")"; }
out_has() { grep -qF -- "$1" "$work/out" || fail "stdout has no '$1': $(cat "$work/out")"; }
# without_dates FILE: the file without the banners' Date and Time lines.
without_dates() { grep -vE '^ *(Date|Time): ' "$1"; }

# A small design file: a window with a text and a key, a form with two
# fields and a menu with an item, the functions and buffers they name.
write_sample() {
  cat > "$1" <<'KVD'
korvane design 1
[project]
name = "Sample"
database = "SAMPLE"

[window MAIN]
top = 5
left = 10
bottom = 15
right = 60
title = "Main"
open function = "draw_logo"
[string 0]
row = 1
column = 2
text = "Hello"
[key 0]
key = KEY_F1
function = "show_help"

[form EDIT]
top = 2
left = 4
bottom = 12
right = 50
get key function = "my_key"
key variable = "last_key"
load function = "edit_load"
unload function = "edit_unload"
[field 0]
buffer = "name"
row = 1
column = 2
picture = "XXXX"
validate function = "check_name"
[field 1]
buffer = "age"
row = 2
column = 2
picture = "99"
after function = "after_age"

[menu BAR]
top = 0
left = 0
bottom = 2
right = 79
menu type = horizontal
[item 0]
row = 0
column = 1
text = "File"
select character = "F"
select function = "open_file"
KVD
}

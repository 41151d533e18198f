# outputs.sh - the subcommands' exit codes and messages for bad input, and
# their output files: whole or not there, never partial; the old file kept
# when a command fails; --append; SOURCE_DATE_EPOCH.
. "$(dirname "$0")/lib.sh"
write_sample app.kvd

# Usage mistakes: usage on stderr, exit 2, nothing on stdout.
for args in "frobnicate" "header" "header app.kvd --frob" "header app.kvd -x" \
            "source app.kvd" "export app.kvd extra" "header app.kvd -o" "check app.kvd --repair=yes" \
            "header app.kvd --append --append"; do
  # shellcheck disable=SC2086
  expect 2 $args
  err_has "usage: korvane"
  [ -s out ] && fail "korvane $args wrote to stdout"
done
# An empty value is no file, directory or name.
expect 2 header app.kvd -o ""
err_has "korvane: header: --output needs a value"
expect 2 import app.kvd --name=
err_has "korvane: import: --name needs a value"
# An option the program does not know is named.
expect 2 -x
err_has "korvane: unknown option '-x'"
expect 2 --version now
err_has "korvane: --version takes no arguments"
# Every command's --help: exit 0, its usage on stdout.
for c in list header source export import check; do
  expect 0 "$c" --help
  out_has "usage: korvane $c"
done
# Each says what it does to the project: only check --repair changes it.
for c in list header source export; do
  kv "$c" --help
  out_has "The project is read from a private copy and never changed."
done
kv check --help
grep -qF "never changed." out && ! grep -qF -- "--repair mends the database in place" out &&
  fail "check --help says the project is never changed, --repair included: $(cat out)"

# Failures: one line "korvane: ..." on stderr, exit 1.
expect 1 list nosuch
err_is "korvane: no project called 'nosuch' in $home/PROJECTS.LST, and no database or design file of that name"
expect 1 list missing.kvd
err_is "korvane: missing.kvd: No such file or directory"
mkdir dir.kvd
expect 1 export dir.kvd
err_is "korvane: dir.kvd: is a directory"
expect 1 list no/such/DB.DDD
err_is "korvane: no/such/DB.DDD: there is no database no/such/DB.DDD"
expect 1 source app.kvd NOPE
err_is "korvane: app.kvd: there is no window, form or menu called 'NOPE'"
# A function's name is refused when the generated code cannot take it:
# no C name, a keyword, a name of the generated code itself, or the name
# of an object, whose #define in the header would stand in its place.
while IFS='|' read -r arg message; do
  expect 1 source app.kvd "$arg" -o refused.c
  err_is "korvane: $arg: $message"
  [ -e refused.c ] && fail "source $arg wrote refused.c"
done <<'CASES'
two words|'two words' is no C name (letters, digits and _, not starting with a digit); name the function as NAME=FUNCTION
MAIN=2go|'2go' is no C name (letters, digits and _, not starting with a digit); the function needs another name
MAIN=int|'int' is a keyword of C; the function needs another name
MAIN=menu|'menu' is a name the generated code uses itself (the tables and their types, the kit's calls, ret, main, the constants); the function needs another name
MAIN=main|'main' is a name the generated code uses itself (the tables and their types, the kit's calls, ret, main, the constants); the function needs another name
MAIN=EDIT|'EDIT' is the name of a form of app.kvd, whose #define in the header would take the function's place in the generated code
EDIT=EDIT|'EDIT' is the name of a form of app.kvd, whose #define in the header would take the function's place in the generated code
BAR=MAIN|'MAIN' is the name of a window of app.kvd, whose #define in the header would take the function's place in the generated code
MAIN=BAR|'BAR' is the name of a menu of app.kvd, whose #define in the header would take the function's place in the generated code
CASES
# One file holds each function once.
expect 1 source app.kvd MAIN=show EDIT=show -o refused.c
err_is "korvane: EDIT=show: the function 'show' is made already for MAIN; each function needs a name of its own (NAME=FUNCTION)"
[ -e refused.c ] && fail "two functions of one name wrote refused.c"
expect 1 source app.kvd MAIN MAIN
err_is "korvane: MAIN: the function 'MAIN' is made already for MAIN; each function needs a name of its own (NAME=FUNCTION)"
# A name the project's objects do not have, but one of theirs in another
# case, is a name of its own in C.
expect 0 source app.kvd MAIN=edit -o taken.c
grep -q '^int edit(void)' taken.c || fail "MAIN=edit wrote no function edit: $(grep '^int ' taken.c)"
SOURCE_DATE_EPOCH=yesterday expect 1 header app.kvd -o h.h
err_is "korvane: SOURCE_DATE_EPOCH is 'yesterday', not a number of seconds since 1970"
[ -e h.h ] && fail "a failed header left h.h"

# A full disk: /dev/full as the output file and as standard output.
expect 1 header app.kvd -o /dev/full
err_is "korvane: /dev/full: cannot write: No space left on device"
rc=0
setsid -w env -u TERM "$KORVANE_BUILD/korvane" export app.kvd </dev/null >/dev/full 2>err || rc=$?
[ "$rc" = 1 ] || fail "export to a full standard output ended with $rc"
err_is "korvane: standard output: cannot write: No space left on device"

# Reports, help and the version on a full standard output fail as well.
for args in "check app.kvd" "list --help" "--help" "--version"; do
  rc=0
  # shellcheck disable=SC2086
  setsid -w env -u TERM "$KORVANE_BUILD/korvane" $args </dev/null >/dev/full 2>err || rc=$?
  [ "$rc" = 1 ] || fail "korvane $args to a full standard output ended with $rc"
  err_is "korvane: standard output: cannot write: No space left on device"
done

# A write that fails half-way (a file size limit of three blocks stands in
# for a disk that fills up: the database copy fits, the design file not)
# leaves the old file as it was and nothing beside it.  The command is
# not ended by SIGXFSZ: it says what stopped it.
expect 0 import app.kvd --into proj
expect 0 export Sample -o whole.kvd
[ "$(stat -c %s proj/SAMPLE.DDD)" -lt 3072 ] && [ "$(stat -c %s whole.kvd)" -gt 3072 ] ||
  fail "the sample no longer straddles the limit: $(stat -c '%n %s' proj/SAMPLE.DDD whole.kvd)"
echo "the old design" > kept.kvd
# limited BLOCKS ARGS...: korvane under a file size limit, as kv runs it.
limited() {
  local blocks=$1; shift
  rc=0
  (ulimit -f "$blocks"; exec setsid -w env -u TERM "$KORVANE_BUILD/korvane" "$@") </dev/null >out 2>err || rc=$?
}
limited 3 export Sample -o kept.kvd
[ "$rc" = 1 ] || fail "an export that could not be written whole ended with $rc: $(cat err)"
err_is "korvane: kept.kvd: cannot write: File too large"
[ "$(cat kept.kvd)" = "the old design" ] || fail "the old kept.kvd was changed: $(head -3 kept.kvd)"
[ -z "$(ls -A | grep '^\.kept')" ] || fail "a partial file was left: $(ls -A)"
# The private copy of a database larger than the limit; an import whose
# new database outgrows it: a message, nothing left in the temporary or
# the project's directory, no entry in the project list.
mkdir lim_tmp lim_proj
TMPDIR=$work/lim_tmp limited 1 list proj/SAMPLE.DDD
[ "$rc" = 1 ] || fail "a list whose copy outgrows the limit ended with $rc: $(cat err)"
err_has "proj/SAMPLE.DDD: cannot be copied to $work/lim_tmp/.korvane-"
err_has ": File too large"
limited 2 import app.kvd --into lim_proj --name Limited
[ "$rc" = 1 ] || fail "an import beyond the limit ended with $rc: $(cat err)"
err_has "lim_proj/SAMPLE.DDD: the new database could not be written"
[ -z "$(find lim_tmp lim_proj -mindepth 1)" ] || fail "temporaries were left: $(find lim_tmp lim_proj -mindepth 1)"
expect 1 list Limited
expect 1 export app.kvd -o no/such/dir/app.kvd
err_has "korvane: no/such/dir/app.kvd: cannot create a file beside it"

# Generated code never replaces the project it is made from.
cp app.kvd self.kvd
expect 1 header self.kvd -o self.kvd
err_is "korvane: self.kvd: is the project being read; nothing was written"
cmp -s app.kvd self.kvd || fail "header over its own design file changed it"
expect 0 export self.kvd -o self.kvd      # the design file again, as export writes it
expect 0 import app.kvd --into own --name Own
cp own/SAMPLE.III index.before
expect 1 source own/SAMPLE.DDD MAIN=open_main -o ./own/../own/SAMPLE.III
err_is "korvane: ./own/../own/SAMPLE.III: is the project being read; nothing was written"
cmp -s own/SAMPLE.III index.before || fail "source over the project's index changed it"
expect 1 export Own -o own/SAMPLE.DDD
err_is "korvane: own/SAMPLE.DDD: is the project being read; nothing was written"

# SOURCE_DATE_EPOCH: the banner's date and time in UTC, the same bytes
# every time; without it the header is dated now.
export SOURCE_DATE_EPOCH=1700000000
expect 0 header app.kvd -o one.h
expect 0 header app.kvd -o two.h
cmp -s one.h two.h || fail "two headers with SOURCE_DATE_EPOCH differ"
grep -qx '  Date: 11-14-2023' one.h || fail "no date from SOURCE_DATE_EPOCH: $(head -8 one.h)"
grep -qx '  Time: 22:13' one.h || fail "no time from SOURCE_DATE_EPOCH"
expect 0 source app.kvd MAIN=open_main EDIT -o s.c
mv s.c first.c
expect 0 source app.kvd MAIN=open_main EDIT -o s.c
cmp -s first.c s.c || fail "two sources with SOURCE_DATE_EPOCH differ"
unset SOURCE_DATE_EPOCH
expect 0 header app.kvd -o now.h
grep -qx "  Date: $(date +%m-%d-%Y)" now.h || fail "the header without SOURCE_DATE_EPOCH is not dated today"

# Sources: one function per name in the order given, the first "Created",
# the ones after it "Updated" with two blank lines before their banner;
# with --append to a file that exists, all of them "Updated".
expect 0 source app.kvd BAR=run_bar MAIN=open_main -o ui.c
[ "$(grep -c 'Created by KORVANE' ui.c)" = 1 ] || fail "not one Created banner"
[ "$(grep -c 'Updated by KORVANE' ui.c)" = 1 ] || fail "not one Updated banner"
grep -n '^int ' ui.c | cut -d: -f2 | tr '\n' ' ' | grep -qx 'int run_bar(void) int open_main(void) ' ||
  fail "functions not in the order given: $(grep '^int ' ui.c)"
grep -q '^/\*  File: ui.c$' ui.c || fail "the banner does not name ui.c"
cp ui.c before.c
expect 0 source app.kvd EDIT=run_edit -o ui.c --append
cmp -s before.c <(head -c "$(stat -c %s before.c)" ui.c) || fail "--append changed what was there"
[ "$(grep -c 'Updated by KORVANE' ui.c)" = 2 ] || fail "the appended function is not Updated"
expect 0 header app.kvd -o twice.h
expect 0 header app.kvd -o twice.h --append
[ "$(grep -c 'HEADER FILE' twice.h)" = 2 ] || fail "--append did not add a second header"

# Standard output, as "-o -" or no -o at all.
expect 0 source app.kvd MAIN
out_has "int MAIN(void)"
out_has "/*  File: (standard output)"
expect 0 export app.kvd -o -
out_has "korvane design 1"
echo "ok"

# signals.sh - a command ended by SIGINT, SIGTERM or SIGHUP in the middle
# leaves none of its temporaries: not import's directory with the new
# database beside the project's, not an output file's new contents beside
# the target, not a read command's private copy of the project; it ends by
# that signal (exit status 128 + its number), the old files as they were.
. "$(dirname "$0")/lib.sh"
write_sample app.kvd
mkdir tmp
export TMPDIR=$work/tmp
# Background commands get SIGINT as a foreground one does.
set -m

# A command is stopped at a known point by stand-ins for rename(2) and
# fsync(2) that stop the process (SIGSTOP): before renaming onto a path
# holding $STOP_AT_RENAME (the new files are complete then, not yet in
# place), or at the first flush to disk when $STOP_AT_FSYNC is set.
cat > stop.c <<'C'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
int rename(const char *from, const char *to)
{
    int (*real)(const char *, const char *) = (int (*)(const char *, const char *))dlsym(RTLD_NEXT, "rename");
    const char *stop = getenv("STOP_AT_RENAME");
    if (stop && strstr(to, stop))
        raise(SIGSTOP);
    return real(from, to);
}
int fsync(int fd)
{
    int (*real)(int) = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
    if (getenv("STOP_AT_FSYNC"))
        raise(SIGSTOP);
    return real(fd);
}
C
cc -shared -fPIC -o stop.so stop.c -ldl || fail "the rename stand-in does not build"
# The sanitizers' runtime wants to come first; the stand-in holds no memory.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"

# wait_stopped PID: until the process has stopped itself.
wait_stopped() {
  for _ in $(seq 200); do
    [ "$(cut -d' ' -f3 "/proc/$1/stat" 2>/dev/null)" = T ] && return 0
    sleep 0.05
  done
  fail "korvane did not reach its stop"
}
# ended_by SIG PID: signal the stopped command, let it go on, and check
# that the signal ended it.
ended_by() {
  local code=147
  kill -"$1" "$2"
  kill -CONT "$2"
  # Under job control wait also answers the stop (128 + SIGSTOP).
  while [ "$code" = 147 ]; do
    code=0
    wait "$2" || code=$?
  done
  [ "$code" = $((128 + $(kill -l "$1"))) ] || fail "SIG$1 did not end korvane: exit status $code"
}
# no_temporaries DIR...: no file or directory of ours (a dot name) is left.
no_temporaries() {
  local left
  left=$(find "$@" -mindepth 1 -name '.*')
  [ -z "$left" ] || fail "temporaries were left: $left"
}

# A big design, so that what export writes fills a pipe: 300 windows.
{
  printf 'korvane design 1\n[project]\nname = "Big"\ndatabase = "BIG"\n'
  for i in $(seq 300); do
    printf '\n[window W%d]\ntop = 1\nleft = 1\nbottom = 20\nright = 70\ntitle = "Window %d"\n' "$i" "$i"
    printf '[string 0]\nrow = 1\ncolumn = 2\ntext = "A line of text in window %d"\n' "$i"
  done
} > big.kvd
expect 0 import big.kvd --into big

for sig in INT TERM HUP; do
  # import: stopped while it makes the new database, which the signal
  # takes away with the project's directory as it was.
  mkdir "proj_$sig"
  STOP_AT_FSYNC=1 LD_PRELOAD=$work/stop.so "$KORVANE_BUILD/korvane" import app.kvd \
    --into "proj_$sig" --name "Sig$sig" </dev/null >out 2>err &
  pid=$!
  wait_stopped "$pid"
  [ -n "$(find "proj_$sig" -name '.korvane-*')" ] || fail "no new database beside the project"
  ended_by "$sig" "$pid"
  [ -z "$(ls -A "proj_$sig")" ] || fail "SIG$sig left in the project's directory: $(ls -A "proj_$sig")"
  expect 1 list "Sig$sig"

  # import: stopped as it puts the new database in place; the signal waits
  # until the project is whole, in its directory and in the list.
  STOP_AT_RENAME=SAMPLE.DDD LD_PRELOAD=$work/stop.so "$KORVANE_BUILD/korvane" import app.kvd \
    --into "proj_$sig" --name "Sig$sig" </dev/null >out 2>err &
  pid=$!
  wait_stopped "$pid"
  ended_by "$sig" "$pid"
  no_temporaries "proj_$sig"
  expect 0 check "Sig$sig"
  out_has "no problems found"

  # An output file: stopped before its new contents replace it.
  echo "the old header" > "ui_$sig.h"
  STOP_AT_RENAME="ui_$sig.h" LD_PRELOAD=$work/stop.so "$KORVANE_BUILD/korvane" header app.kvd \
    -o "ui_$sig.h" </dev/null >out 2>err &
  pid=$!
  wait_stopped "$pid"
  [ -n "$(find . -maxdepth 1 -name ".ui_$sig.h.*")" ] || fail "no new file beside ui_$sig.h"
  ended_by "$sig" "$pid"
  [ "$(cat "ui_$sig.h")" = "the old header" ] || fail "SIG$sig changed ui_$sig.h"
  no_temporaries . tmp

  # A read command, held up by a full pipe with its private copy made.
  rm -f pipe && mkfifo pipe
  exec 3<>pipe
  "$KORVANE_BUILD/korvane" export Big <&- >pipe 2>err &
  pid=$!
  for _ in $(seq 200); do
    [ -n "$(ls -A tmp)" ] && break
    sleep 0.05
  done
  [ -n "$(ls -A tmp)" ] || fail "export made no private copy"
  kill -"$sig" "$pid"
  code=0
  wait "$pid" || code=$?
  exec 3<&-
  [ "$code" = $((128 + $(kill -l "$sig"))) ] || fail "SIG$sig did not end export: exit status $code"
  [ -z "$(ls -A tmp)" ] || fail "SIG$sig left the private copy: $(ls -AR tmp)"
done

# Killed outright between the renames of a replacing import, the project
# keeps a whole data file (here the new one) and no index of other data
# beside it: it reads as the new design, its index made anew on opening.
expect 0 import app.kvd --into replaced --name Replaced
sed 's/title = "Main"/title = "Main, replaced"/' app.kvd > new.kvd
STOP_AT_RENAME=SAMPLE.III LD_PRELOAD=$work/stop.so "$KORVANE_BUILD/korvane" import new.kvd \
  --into replaced --name Replaced --replace </dev/null >out 2>err &
pid=$!
wait_stopped "$pid"
kill -KILL "$pid"
wait "$pid" || true
expect 0 export Replaced
grep -q 'title = "Main, replaced"' out || fail "the replaced project does not read as the new design: $(cat out)"

# Everything of the project is as it was.
expect 0 check Big
out_has "no problems found"
echo "ok"

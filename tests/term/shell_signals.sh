# shell_signals.sh - a signal that ends the designer leaves the terminal as
# it found it: normal modes, the main screen, the cursor shown and no mouse
# reporting, with the signal's own exit status; SIGUSR1, SIGALRM and the
# others that end a program by default alike.  SIGXFSZ does not end it: the
# designer ignores it, so that a write past a file-size limit is an error
# it reports.
. "$(dirname "$0")/lib.sh"
home=$(mktemp -d)
trap 'term_stop; rm -rf "$home"' EXIT

# start: the designer with its Project menu down, and its process id.
start() {
  term_start 80 25 "KORVANE_HOME=$home $KORVANE_BUILD/korvane"
  trap 'term_stop; rm -rf "$home"' EXIT
  term_wait " version 1.00a " 10 || fail "no about box"
  term_keys x  # a key ends the about box's wait
  term_wait "cReate" 10 || fail "the Project menu did not come down"
  pid=$(pgrep -P "$(term_flag pane_pid)" -x korvane)
  [ -n "$pid" ] || fail "no designer process"
  [ "$(term_flag mouse_any_flag)" = 1 ] || fail "no mouse reporting while the designer runs"
  [ "$(term_flag alternate_on)" = 1 ] || fail "not on the alternate screen while the designer runs"
}

for sig in USR1 ALRM USR2 VTALRM PROF XCPU RTMIN HUP TERM; do
  start
  kill -s "$sig" "$pid"
  rc=$(term_wait_exit 5) || fail "SIG$sig did not end the designer"
  want=$((128 + $(kill -l "$sig")))
  [ "$rc" = "$want" ] || fail "SIG$sig ended the designer with $rc, wanted $want"
  term_check_restored
  term_stop
done

start
kill -s XFSZ "$pid"
sleep 0.3
kill -0 "$pid" 2>/dev/null || fail "SIGXFSZ ended the designer"
term_keys Escape
sleep 0.3
term_keys q
term_wait "Exit now?" 5 || fail "the designer does not answer after SIGXFSZ"
term_keys y
rc=$(term_wait_exit 5) || fail "the designer did not end"
[ "$rc" = 0 ] || fail "exit code $rc"
term_check_restored
echo "shell_signals: ok"

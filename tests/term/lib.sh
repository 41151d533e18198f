# lib.sh - helpers for the terminal tests: a private tmux server per test,
# keys in, screen out.  Source it; every test sets up with term_start.
set -u
: "${KORVANE_BUILD:?KORVANE_BUILD must name the build directory}"
TERM_SOCK="korvane-test-$$-$RANDOM"
T() { tmux -L "$TERM_SOCK" -f /dev/null "$@"; }

# term_start WIDTH HEIGHT COMMAND...: a detached session running COMMAND;
# when it ends, its exit code is written to $TERM_RC.
term_start() {
  local w=$1 h=$2; shift 2
  TERM_RC=$(mktemp)
  rm -f "$TERM_RC"
  T new-session -d -s t -x "$w" -y "$h" \
    "env LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=tmux-256color $* ; echo \$? > $TERM_RC; stty -a > $TERM_RC.stty 2>&1; sleep 30"
  T set-option -g default-terminal tmux-256color >/dev/null
  trap term_stop EXIT
}
term_stop() { T kill-server 2>/dev/null || true; rm -f "$TERM_RC" "$TERM_RC.stty"; }

term_keys() { T send-keys -t t "$@"; }
term_screen() { T capture-pane -p -t t; }            # plain text
term_screen_e() { T capture-pane -p -e -t t; }       # with SGR colour codes

# term_wait TEXT [SECONDS]: polls the screen until it shows TEXT.
term_wait() {
  local text=$1 limit=${2:-10} i
  for ((i = 0; i < limit * 20; i++)); do
    if term_screen | grep -qF -- "$text"; then return 0; fi
    sleep 0.05
  done
  echo "timed out waiting for: $text" >&2
  term_screen >&2
  return 1
}
# term_wait_exit [SECONDS]: waits until the program ended; prints its code.
term_wait_exit() {
  local limit=${1:-10} i
  for ((i = 0; i < limit * 20; i++)); do
    if [ -s "$TERM_RC" ]; then cat "$TERM_RC"; return 0; fi
    sleep 0.05
  done
  echo "timed out waiting for the program to end" >&2
  return 1
}
fail() { echo "FAIL: $*" >&2; term_screen >&2; exit 1; }

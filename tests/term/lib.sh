# lib.sh - helpers for the terminal tests: a private tmux server per test,
# keys in, screen out.  Source it; every test sets up with term_start.
set -u
: "${KORVANE_BUILD:?KORVANE_BUILD must name the build directory}"
TERM_SOCK="korvane-test-$$-$RANDOM"
T() { tmux -L "$TERM_SOCK" -f /dev/null "$@"; }

# In a sanitizer build the programs find the leak suppressions of the
# libraries they use; the allocation stacks are unwound in full, since the
# suppressed frames lie beyond code built without frame pointers.  Other
# builds ignore both variables.
SANITIZER_ENV="LSAN_OPTIONS=suppressions=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/lsan.supp:print_suppressions=0 ASAN_OPTIONS=fast_unwind_on_malloc=0"

# term_start WIDTH HEIGHT COMMAND...: a detached session running COMMAND
# (a shell command line; it may set its own TERM with env, or redirect).
# When it ends, `stty -a` of the pane goes to $TERM_RC.stty, then its exit
# code to $TERM_RC, so both are there once $TERM_RC is.
term_start() {
  local w=$1 h=$2; shift 2
  TERM_RC=$(mktemp)
  rm -f "$TERM_RC"
  T new-session -d -s t -x "$w" -y "$h" \
    "env LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=tmux-256color $SANITIZER_ENV $* ; rc=\$?; stty -a > $TERM_RC.stty 2>&1; echo \$rc > $TERM_RC.tmp; mv $TERM_RC.tmp $TERM_RC; sleep 30"
  T set-option -g default-terminal tmux-256color >/dev/null
  trap term_stop EXIT
}
term_stop() {
  T kill-server 2>/dev/null || true
  if [ -n "${TERM_RC:-}" ]; then rm -f "$TERM_RC" "$TERM_RC.stty" "$TERM_RC.tmp"; fi
}

term_keys() { T send-keys -t t "$@"; }
term_screen() { T capture-pane -p -t t; }            # plain text
term_screen_e() { T capture-pane -p -e -t t; }       # with SGR colour codes
term_flag() { T display-message -p -t t "#{$1}"; }   # a tmux pane format
# term_click ROW COL [BUTTON]: a mouse press and release at a cell, as the
# terminal reports it to a program that asked for mouse events (X10 form,
# tmux-256color's kmous); BUTTON 0 left, 1 middle, 2 right.
term_click() {
  local b=${3:-0}
  T send-keys -t t -H 1b 5b 4d "$(printf %x $((32 + b)))" \
    "$(printf %x $((33 + $2)))" "$(printf %x $((33 + $1)))"
  T send-keys -t t -H 1b 5b 4d 23 "$(printf %x $((33 + $2)))" "$(printf %x $((33 + $1)))"
}
# term_mouse press|drag|release ROW COL [BUTTON]: one mouse event in SGR
# form, as a terminal in button-event tracking reports it; BUTTON 0 left,
# 1 middle, 2 right.
term_mouse() {
  local b=${4:-0} final=M
  case $1 in
    drag) b=$((b + 32)) ;;
    release) final=m ;;
  esac
  T send-keys -t t -l "$(printf '\033[<%d;%d;%d%s' "$b" $(($3 + 1)) $(($2 + 1)) "$final")"
}
term_resize() { T resize-window -t t -x "$1" -y "$2"; }

# term_cell ROW COL: the character at a cell of the pane and its colours,
# "CHAR FG BG", with FG/BG the SGR colour numbers (30-37, 90-97, 40-47,
# 100-107, 38:5:n / 48:5:n for 256 colours, "d" for the default).
term_cell() {
  term_screen_e | perl -CS -e '
    my ($row, $col) = @ARGV;
    my ($fg, $bg) = ("d", "d");
    sub sgr {
      my @p = split /;/, ($_[0] eq "" ? "0" : $_[0]);
      while (@p) {
        my $n = shift @p;
        if ($n == 0) { ($fg, $bg) = ("d", "d"); }
        elsif (($n >= 30 && $n <= 37) || ($n >= 90 && $n <= 97)) { $fg = $n; }
        elsif (($n >= 40 && $n <= 47) || ($n >= 100 && $n <= 107)) { $bg = $n; }
        elsif ($n == 39) { $fg = "d"; }
        elsif ($n == 49) { $bg = "d"; }
        elsif (($n == 38 || $n == 48) && @p) {
          my $kind = shift @p;
          my $v = $kind == 5 ? "$n:5:" . shift(@p) : "$n:2:" . join(":", splice(@p, 0, 3));
          if ($n == 38) { $fg = $v; } else { $bg = $v; }
        }
      }
    }
    my $r = 0;
    while (my $line = <STDIN>) {
      chomp $line;
      my $c = 0;
      while (length $line) {
        if ($line =~ s/^\e\[([0-9;]*)m//) { sgr($1); next; }
        if ($line =~ s/^\e[^A-Za-z]*[A-Za-z]//) { next; }
        my $ch = substr($line, 0, 1, "");
        if ($r == $row && $c == $col) { print "$ch $fg $bg\n"; exit 0; }
        $c++;
      }
      $r++;
    }
    exit 1;' "$1" "$2"
}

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
# term_gone TEXT: polls until the screen no longer shows TEXT (five seconds).
term_gone() {
  local i
  for ((i = 0; i < 100; i++)); do
    term_screen | grep -qF -- "$1" || return 0
    sleep 0.05
  done
  fail "still showing: $1"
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
# term_check_restored: after the program ended, the terminal is in normal
# mode: canonical input with echo, the main screen, the cursor visible, no
# mouse reporting.
term_check_restored() {
  local modes
  modes=$(cat "$TERM_RC.stty") || fail "no stty record"
  for flag in icanon echo isig icrnl ixon opost; do
    grep -qw -- "-$flag" <<<"$modes" && fail "terminal left with -$flag: $modes"
    grep -qw -- "$flag" <<<"$modes" || fail "no $flag in: $modes"
  done
  [ "$(term_flag alternate_on)" = 0 ] || fail "still on the alternate screen"
  [ "$(term_flag cursor_flag)" = 1 ] || fail "cursor left hidden"
  [ "$(term_flag mouse_any_flag)$(term_flag mouse_button_flag)$(term_flag mouse_standard_flag)" = 000 ] ||
    fail "mouse reporting left on"
}
fail() { echo "FAIL: $*" >&2; term_screen >&2; exit 1; }

# ---- Driving the designer --------------------------------------------------
# Scripts with other timing define their own key after sourcing this file.
# key NAME...: keys, then time for the designer to read them; an Esc waits
# longer so that the next key is not read as an Alt-key.
key() {
  term_keys "$@"
  case " $* " in
    *" Escape "*) sleep 0.3 ;;
    *) sleep 0.05 ;;
  esac
}
repeat() { local n=$1 i; shift; for ((i = 0; i < n; i++)); do key "$@"; done; }
size() { stat -c %s "$1" 2>/dev/null || echo 0; }
# road_project: in the designer that has just started in $proj, creates the
# project Road with its database ROAD in $proj and opens it.
road_project() {
  term_wait "cReate" 10 || fail "the Project menu did not come down"
  key r
  term_wait "Project" 5 || fail "no project defaults menu"
  key p
  term_wait "Project Definition" 5 || fail "no project definition dialog"
  key -l Road
  key Enter
  term_wait "Press F2 to use current directory" 5 || fail "no directory hint"
  key F2
  key -l ROAD
  repeat 5 Enter               # database name, fill, colours: as they are
  term_gone "Project Definition"
  key Escape
  term_wait "Save changes to project defaults?" 5 || fail "no save question"
  key y
  term_gone "Save changes to project defaults?"
  key o
  term_wait "║ Road" 5 || fail "no project chooser"
  key Enter
  term_gone "║ Road"
  [ "$(size "$proj/ROAD.DDD")" = 20 ] || fail "the project's database was not made"
}
# place TOP LEFT HEIGHT WIDTH: corner placement and size setting from Home.
place() {
  term_wait "Move cursor to desired top left window corner." 5 || fail "no corner prompt"
  key Home
  repeat "$1" Down
  repeat "$2" Right
  key Enter
  term_wait "Move cursor to set desired window size." 5 || fail "no size prompt"
  repeat "$3" Down
  repeat "$4" Right
  key Enter
  term_gone "Move cursor to set desired window size."
}
# source_of FILE FUNCTION: F8 into FILE in $proj, the project directory.
source_of() {
  key F8
  term_wait "Source Code Output" 5 || fail "no source output dialog"
  key End
  key -l "$1"
  key Enter
  key -l "$2"
  key Enter
  term_gone "Source Code Output"
  for ((i = 0; i < 40; i++)); do [ -s "$proj/$1" ] && break; sleep 0.05; done
  [ -s "$proj/$1" ] || fail "F8 wrote no $1"
}

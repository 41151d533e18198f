# cursor_visible.sh - the free cursor can be seen: under terminal types
# whose "very visible" sequence does not show a hidden cursor (tmux,
# screen) as under xterm, the cursor is shown in the main loop, in a
# dialog, and again in the main loop after the menus close.
. "$(dirname "$0")/lib.sh"
home=$(mktemp -d)

key() { term_keys "$@"; sleep 0.3; }
# visible WHERE: tmux shows the pane's cursor (polled: the designer may
# still be drawing).
visible() {
  local i
  for ((i = 0; i < 40; i++)); do
    [ "$(term_flag cursor_flag)" = 1 ] && return 0
    sleep 0.05
  done
  fail "$type: the cursor is hidden $1"
}

for type in tmux-256color screen xterm-256color; do
  term_start 80 25 "env TERM=$type KORVANE_HOME=$home $KORVANE_BUILD/korvane"
  trap 'term_stop; rm -rf "$home"' EXIT
  term_wait "cReate" 10 || fail "$type: the Project menu did not come down"
  key Escape
  key Escape
  term_gone "cReate"
  visible "in the main loop"
  key Left                     # without a project: the message box
  term_wait "You MUST open a project" 5 || fail "$type: no project gate"
  key x
  term_gone "You MUST open a project"
  visible "in the main loop after the message box"

  key M-p
  term_wait "cReate" 5 || fail "$type: no Project menu"
  key r
  term_wait "Project" 5 || fail "$type: no project defaults menu"
  key p
  term_wait "Project Definition" 5 || fail "$type: no project definition dialog"
  visible "in the project definition dialog"
  key Escape
  term_gone "Project Definition"
  key Escape                   # the defaults menu, unchanged: no question
  term_gone "Window"
  key Escape
  key Escape
  term_gone "cReate"
  visible "in the main loop after the menus closed"
  term_stop
done
echo "cursor_visible: ok"

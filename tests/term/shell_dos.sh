# shell_dos.sh - the Dos shell item of the mIsc menu runs COMSPEC (else
# SHELL) as a child on the normal terminal and comes back to the screen as
# it was; with neither set it explains how to set COMSPEC.
. "$(dirname "$0")/lib.sh"
home=$(mktemp -d)
trap 'term_stop; rm -rf "$home"' EXIT

key() { term_keys "$@"; sleep 0.3; }
# past_about_box: a key ends the about box's wait at once (shell_start.sh
# shows the box going by itself).
past_about_box() {
  term_wait " version 1.00a " 5 || fail "no about box"
  key x
}
# back_from_child: the child has ended and the designer's desktop is shown
# again (the menus closed after the item ran).
back_from_child() {
  local i
  for ((i = 0; i < 100; i++)); do
    if ! term_screen | grep -qF "child running" &&
      term_screen | sed -n 12p | grep -qF "▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒"; then
      return 0
    fi
    sleep 0.05
  done
  return 1
}

# The child writes down its argument 0 and that it ran on a terminal.
cat > "$home/child" <<CHILD
#!/bin/sh
echo "\$0" > "$home/ran"
[ -t 0 ] && echo tty >> "$home/ran"
echo "child running"
sleep 1
CHILD
chmod +x "$home/child"

term_start 80 25 "KORVANE_HOME=$home COMSPEC=$home/child SHELL=/bin/false $KORVANE_BUILD/korvane"
past_about_box
term_wait "cReate" 5 || fail "the Project menu did not come down"
key Escape
key Right
key Right
key Right
key Right
key Right
term_wait "Dos shell" 5 || fail "no mIsc menu"
key d
term_wait "child running" 5 || fail "the child did not show on the terminal"
back_from_child || fail "the screen did not come back"
[ "$(head -1 "$home/ran")" = "$home/child" ] || fail "argument 0: $(cat "$home/ran")"
grep -qx tty "$home/ran" || fail "the child had no terminal"
term_stop

# SHELL serves when COMSPEC is not set.
rm -f "$home/ran"
term_start 80 25 "env -u COMSPEC KORVANE_HOME=$home SHELL=$home/child $KORVANE_BUILD/korvane"
past_about_box
term_wait "cReate" 5 || fail "the Project menu did not come down"
key Escape
for i in 1 2 3 4 5; do key Right; done
key d
term_wait "child running" 5 || fail "SHELL was not run"
back_from_child || fail "the screen did not come back"
term_stop

# Neither: the message, and the designer goes on.
term_start 80 25 "env -u COMSPEC -u SHELL KORVANE_HOME=$home $KORVANE_BUILD/korvane"
past_about_box
term_wait "cReate" 5 || fail "the Project menu did not come down"
key Escape
for i in 1 2 3 4 5; do key Right; done
key d
term_wait "The environment variable COMSPEC has not" 5 || fail "no COMSPEC message"
term_wait "SET COMSPEC=C:COMMAND.COM" 2 || fail "message incomplete"
key x
term_screen | grep -qF "COMSPEC" && fail "the message stayed"
echo "shell_dos: ok"

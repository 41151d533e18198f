# kit_keys.sh - the kit on a real terminal: keys typed in tmux arrive as
# BIOS codes, windows show in their colours and code page 437 characters as
# Unicode, and the terminal is back in normal mode however the program ends.
. "$(dirname "$0")/lib.sh"
probe="$KORVANE_BUILD/kitprobe"

# ---- keys and screen ------------------------------------------------------
term_start 80 25 "$probe"
term_wait "no key yet" || fail "probe did not start"

# Cells: (row col expected-char fg bg).  The 0x1E window is bright yellow on
# blue, the 0x30 window black on cyan, the 0xB1 fill a grey medium shade.
while read -r row col want_ch want_fg want_bg; do
  got=$(term_cell "$row" "$col") || fail "no cell $row,$col"
  [ "$got" = "$want_ch $want_fg $want_bg" ] ||
    fail "cell $row,$col is '$got', wanted '$want_ch $want_fg $want_bg'"
done <<'CELLS'
2 4 ╔ 93 44
3 6 T 93 44
12 10 ┌ 30 46
13 12 B 30 46
0 0 ▒ 37 40
24 79 ▒ 37 40
CELLS

n=0
# press CODE KEY...: one key typed, its decoded code shown as the next line.
press() {
  local want=$1; shift
  term_keys "$@"
  n=$((n + 1))
  term_wait "$n: key $want" 5 || fail "key $* should give $want"
}
press 4800 Up
press 5000 Down
press 4B00 Left
press 4D00 Right
press 4838 S-Up
press 7300 C-Left
press 7400 C-Right
press 2D00 M-x
press 1E00 M-a
press 7800 M-1
press 5600 S-F3
press 6600 C-F9
press 6800 M-F1
press 3B00 F1
press 1C0A C-j
press 1C0D Enter
press 2E03 C-c
press 0E08 BSpace
press 0F09 Tab
press 0F00 BTab
press 4700 Home
press 4F00 End
press 4900 PPage
press 5100 NPage
press 8400 C-PPage
press 5200 IC
press 5300 DC
press 532E S-DC
press 011B Escape
press 1E61 a
# Sequences terminfo does not know: decoded by the kit (Meta-F1 is Alt-F1),
# or dropped whole when they are no key at all.
press 6800 -H 1b 5b 31 3b 39 50
term_keys -H 1b 5b 39 39 7e
press 1E61 a
press 1051 Q
press 00B1 ▒
press 0082 é

# Mouse: a left click is Enter, a right click Esc, both with source 2 and
# the cursor moved to the clicked cell; the middle button is off.
term_click 13 12 0
n=$((n + 1)); term_wait "$n: key 1C0D src 2 at 13,12" 5 || fail "left click"
term_click 20 70 1
term_click 5 4 2
n=$((n + 1)); term_wait "$n: key 011B src 2 at 5,4" 5 || fail "right click"

# The terminal is asked for button-event tracking in SGR form.  With
# events on (F2), a press, a drag and a release come with their cells; a
# drag beyond the screen comes at its edge.
[ "$(term_flag mouse_button_flag)" = 1 ] || fail "no button-event tracking"
[ "$(term_flag mouse_sgr_flag)" = 1 ] || fail "no SGR mouse reports"
press 3C00 F2
term_mouse press 6 11
n=$((n + 1)); term_wait "$n: event 0 button 0 at 6,11" 5 || fail "press event"
term_mouse drag 7 13
n=$((n + 1)); term_wait "$n: event 1 button 0 at 7,13" 5 || fail "drag event"
term_mouse drag 23 90
n=$((n + 1)); term_wait "$n: event 1 button 0 at 23,79" 5 || fail "drag beyond the edge"
term_mouse release 9 14
n=$((n + 1)); term_wait "$n: event 2 button 0 at 9,14" 5 || fail "release event"
press 3C00 F2

# A terminal that shrinks below 80 x 25 gets a message and keys are
# dropped; back at full size the screen is drawn again.
term_resize 70 20
term_wait "Terminal too small" || fail "no size message"
term_keys z
sleep 0.3
term_resize 80 25
term_wait "$n: key" || fail "screen not repainted after the resize"
[ "$(term_cell 2 4)" = "╔ 93 44" ] || fail "window colours lost after the resize"
press 1F73 s

term_keys F10
rc=$(term_wait_exit) || fail "probe did not end on F10"
[ "$rc" = 0 ] || fail "probe ended with $rc"
term_wait "kitprobe ended after $((n + 1)) keys" || fail "keys dropped while too small were counted"
term_check_restored
term_stop

# ---- SIGTERM ----------------------------------------------------------------
term_start 80 25 "$probe"
term_wait "no key yet" || fail "probe did not start"
pid=$(term_screen | sed -n 's/.*pid \([0-9]*\).*/\1/p' | head -1)
[ -n "$pid" ] || fail "no pid on the screen"
kill -TERM "$pid"
rc=$(term_wait_exit) || fail "probe did not end on SIGTERM"
[ "$rc" = 143 ] || fail "SIGTERM should end the probe with 143, got $rc"
term_check_restored
term_stop

# ---- exit() without KitEnd ---------------------------------------------------
term_start 80 25 "$probe exit"
term_wait "no key yet" || fail "probe did not start"
term_keys F10
rc=$(term_wait_exit) || fail "probe did not end on exit()"
[ "$rc" = 3 ] || fail "exit(3) should end the probe with 3, got $rc"
term_check_restored
term_stop

# ---- Ctrl-Z: back to the shell in normal mode, and back again -------------
term_start 80 25 "PS1='prompt\$ ' bash --norc -i"
term_wait "prompt\$" || fail "no shell"
term_keys "$probe" Enter
term_wait "no key yet" || fail "probe did not start under the shell"
term_keys Up
term_wait "1: key 4800" || fail "probe takes no keys"
term_keys C-z
term_wait "Stopped" || fail "Ctrl-Z did not stop the probe"
[ "$(term_flag alternate_on)" = 0 ] || fail "still on the alternate screen while stopped"
[ "$(term_flag mouse_button_flag)" = 0 ] || fail "mouse reporting left on while stopped"
term_keys "echo modes=\$(stty -a | tr ' ;' '\n\n' | grep -cx -e icanon -e echo)x" Enter
term_wait "modes=2x" || fail "terminal not in normal mode while stopped"
term_keys fg Enter
term_wait "1: key 4800" || fail "screen not back after fg"
[ "$(term_cell 2 4)" = "╔ 93 44" ] || fail "window colours lost after fg"
[ "$(term_flag mouse_button_flag)" = 1 ] || fail "no mouse reporting after fg"
term_keys Down
term_wait "2: key 5000" || fail "no keys after fg"
term_keys F10
term_wait "kitprobe ended after 3 keys" || fail "probe did not end after fg"
term_stop

# ---- a terminal whose terminfo knows no mouse: no reporting, keys work -----
term_start 80 25 "env TERM=vt220 $probe"
term_wait "no key yet" || fail "probe did not start as a vt220"
[ "$(term_flag mouse_button_flag)$(term_flag mouse_sgr_flag)" = 00 ] ||
  fail "mouse reporting asked of a terminal without a mouse"
term_keys a
term_wait "1: key 1E61" || fail "no keys on a vt220"
term_keys F10
term_wait_exit >/dev/null || fail "probe did not end on F10 as a vt220"
term_check_restored
term_stop

# ---- too small at start-up: the notice, then the program on a resize --------
term_start 70 20 "$probe"
term_wait "Terminal too small: 70 x 20, needs 80 x 25. Enlarge it or press Esc." ||
  fail "no size notice at start-up"
term_keys z Up
sleep 0.3
[ -s "$TERM_RC" ] && fail "the probe ended while waiting for room"
term_resize 80 25
term_wait "no key yet" || fail "probe did not start after the resize"
[ "$(term_cell 2 4)" = "╔ 93 44" ] || fail "window colours wrong after the wait"
term_keys F10
term_wait_exit >/dev/null || fail "probe did not end on F10 after the wait"
term_wait "kitprobe ended after 1 keys" || fail "keys typed while waiting reached the probe"
term_check_restored
term_stop

# Esc gives up the wait: the reason on stderr, exit code 1, terminal restored.
term_start 70 20 "$probe"
term_wait "Terminal too small" || fail "no size notice at start-up"
term_keys Escape
rc=$(term_wait_exit) || fail "Esc did not end the wait"
[ "$rc" = 1 ] || fail "giving up the wait ended with $rc"
term_wait "kitprobe: the terminal is 70 x 20; it must be at least 80 x 25" 2 ||
  fail "no reason on giving up"
term_check_restored
term_stop

# ---- cannot start: a clear message and exit code 1 --------------------------
while IFS='|' read -r width height command message; do
  term_start "$width" "$height" "$command"
  rc=$(term_wait_exit) || fail "'$command' at $width x $height hangs"
  [ "$rc" = 1 ] || fail "'$command' at $width x $height ended with $rc"
  term_wait "$message" 2 || fail "'$command': no message '$message'"
  term_check_restored
  term_stop
done <<CASES
80|25|env TERM=no-such-terminal $probe|unknown terminal type 'no-such-terminal'
80|25|env -u TERM $probe|TERM is not set
80|25|env TERM=dumb $probe|terminal type 'dumb' cannot place the cursor
80|25|$probe </dev/null|standard input is not a terminal
80|25|$probe <&-|standard input is not a terminal
80|25|$probe >/dev/null|standard output is not a terminal
CASES
echo "kit_keys: all passed"

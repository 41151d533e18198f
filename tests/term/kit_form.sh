# kit_form.sh - a kit entry form on a real terminal: pictures taking and
# refusing keys, literal text and fields in their colours, a validate
# function keeping the cursor in its field, auto-wrap to the next field,
# Enter on the last field accepting; a pick list chosen with the arrows;
# Esc leaving the form with -1 and the buffers as they were.
. "$(dirname "$0")/lib.sh"
probe="$KORVANE_BUILD/formprobe"

expect_cell() {
  local got
  got=$(term_cell "$1" "$2") || fail "no cell $1,$2"
  [ "$got" = "$3" ] || fail "cell $1,$2 is '$got', wanted '$3'"
}

term_start 80 25 "$probe"
term_wait "in field 0" || fail "form did not show"
term_wait "Tel: 555" || fail "phone field text"
# Literal text in the window colour (0x1E), input positions in 0x70.
expect_cell 7 21 "T 93 44"
expect_cell 7 26 "5 30 47"

# 'a' is refused by 999; the full field goes on to the phone field.
term_keys 1 a 2 3
term_wait "in field 1" || fail "no wrap to the phone field"
term_wait "Number:  123" || fail "number field shows 123"
# FLD_CHG: the first digit replaces "555"; "000" is refused on leaving.
term_keys 0 0 0
term_wait "000 refused" || fail "validate did not refuse"
term_wait "Tel: 000" || fail "phone field shows 000"
term_keys Home 4 5 6
term_wait "in field 2" || fail "phone field not left after 456"
# <ABC> refuses 'd' and takes 'b' as B (FLD_UPR).
term_keys d b 1 2
term_wait "Code:    B12" || fail "code field shows B12"
term_keys Enter
term_wait "Green" || fail "pick list did not show"
term_keys Down Enter
rc=$(term_wait_exit 10) || fail "probe did not end"
[ "$rc" = 0 ] || fail "exit code $rc"
term_wait "formprobe result 2 [123] [456] [B12] pick 1" || fail "results"
term_check_restored
term_stop

# Esc: -1, and the buffers hold what they held before the form.
term_start 80 25 "$probe" esc
term_wait "in field 0" || fail "form did not show"
term_keys 7 Tab 9
term_wait "Tel: 9" || fail "typing in the phone field"
term_keys Escape
rc=$(term_wait_exit 10) || fail "probe did not end on Esc"
term_wait "formprobe result -1 [   ] [555] [   ] pick -2" || fail "Esc should give -1, buffers untouched"
echo "kit_form: ok"

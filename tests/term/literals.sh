# literals.sh - generated C means exactly the user's bytes: a header and the
# window, form and menu functions of a project whose texts hold
# backslashes, quotes, trigraph sequences, control bytes, bytes above 0x7F
# and the 0xB1 fill compile with gcc and with clang under -std=c99 -Wall
# -Wextra -Werror -pedantic; each program compares the header's texts with
# the stored bytes and shows them, and the screen shows the exact
# characters.  Its menu shows the item's description on the last row, not
# over the bar.
. "$(dirname "$0")/lib.sh"
work=$(mktemp -d)
trap 'term_stop; rm -rf "$work"' EXIT
. "$KORVANE_BUILD/kit-link.sh" || fail "no kit-link.sh in the build"

"$KORVANE_BUILD/codegen_generate_literals" "$work/literals.c" || fail "generating failed"
for cc in gcc clang; do
  command -v $cc >/dev/null || fail "no $cc"
  $cc -std=c99 -Wall -Wextra -Werror -pedantic -I"$KORVANE_SRC/sdk" -I"$KORVANE_SRC/kit" \
    -c "$work/literals.c" -o "$work/literals_$cc.o" || fail "$cc does not compile the generated code"
  # shellcheck disable=SC2086 # kit_libs is a list
  $link_cxx "$work/literals_$cc.o" $kit_libs -o "$work/literals_$cc" || fail "$cc: link failed"
done

# row N: the pane's row N.
row() { term_screen | sed -n "$(($1 + 1))p"; }
row_is() {
  [ "$(row "$1")" = "$2" ] || fail "$cc: row $1 is '$(row "$1")', wanted '$2'"
}

for cc in gcc clang; do
  term_start 80 25 "$work/literals_$cc"
  trap 'term_stop; rm -rf "$work"' EXIT
  term_wait "header literals:" 5 || fail "$cc: the program did not start"
  row_is 24 "header literals: ok"
  fill=$(printf '▒%.0s' {1..80})
  row_is 0 "$fill"
  # The source's window (rows 1-8) and the header's texts (rows 10-17).
  for top in 1 10; do
    [[ $(row $top) == "▒▒"?"T\\ \"q\" ??! é"* ]] || fail "$cc: title on row $top: $(row $top)"
    for i in 1 2 3 4 5; do
      text=$(row $((top + i)) | perl -CS -Mutf8 -pe 's/^▒▒[║│] //; s/ *[║│]▒▒$//')
      case $i in
        1) want='C:\dir\' ;;
        2) want='a\nb \c' ;;
        3) want='say "hi" it'"'"'s ??! ??= ??/' ;;
        4) want='☺☻⌂é▒█' ;;
        5) want='☺7 ☺77' ;;
      esac
      [ "$text" = "$want" ] || fail "$cc: row $((top + i)) shows '$text', wanted '$want'"
    done
  done
  [[ $(row 16) == *"It's ??! \\"*'Back\slash "q" é'* ]] || fail "$cc: item texts: $(row 16)"

  # The generated menu: the bar on top, the description on the last row.
  term_keys x
  term_wait "It's ??!" 5 || fail "$cc: no menu"
  [[ $(row 1) == *"It's ??! \\"* ]] || fail "$cc: the bar item: $(row 1)"
  [[ $(row 24) == 'Back\slash "q" é'* ]] || fail "$cc: the description is not on the last row: $(row 24)"
  [[ $(row 1) != *Back* ]] || fail "$cc: the description covers the bar"
  term_keys Escape
  rc=$(term_wait_exit 5) || fail "$cc: the program did not end"
  [ "$rc" = 0 ] || fail "$cc: exit code $rc (a header text differs from the stored bytes)"
  term_stop
done
echo "literals: ok"

# projects_damaged.sh - the designer meets files it did not write, on a real
# terminal: a PROJECTS.LST whose count says 32770 projects for the two it
# holds is read as far as it goes and said at start-up; an entry whose
# database name climbs out of its directory is refused at Open; a database
# holding one window record twice writes its header (Shift-F8) at once,
# with one #define and no section file left; a header to /dev/full is said
# to have failed; the damaged list is replaced only after the question, the
# old one kept as PROJECTS.LST.bak.
. "$(dirname "$0")/lib.sh"
home=$(mktemp -d)
proj=$(mktemp -d)
list=$home/PROJECTS.LST
trap 'term_stop; rm -rf "$home" "$proj"' EXIT

count() { od -An -tu2 -j64 -N2 "$1" | tr -d ' '; }

# The list: two projects in $proj with the built-in defaults, the count
# raised to 0x8002.
perl -e '
  my ($proj, $out) = @ARGV;
  sub window { pack("s<8 C C15", 0, 1, 0x1E, 0x1E, 8, 0, 1, 0x1F, 32, 32, (0) x 14) }
  sub project {
    my ($name, $db) = @_;
    my $r = pack("a41 a66 a9 s<2", substr($name . " " x 40, 0, 40), $proj, $db, 0xB1, 0x78)
          . window() . window()
          . pack("s<3 C C a33 a33 s< a20", 0x70, 0x17, 1, 0, 0, " ", " ", 0, " ")
          . window()
          . pack("s<10 a52", 0x70, 0x1F, 0x17, 0x1E, 0x1E, 0, -1, 2, 0x60, 0, " " . "\0" x 11 . " ");
    length($r) == 384 or die "record of " . length($r);
    return $r;
  }
  open my $f, ">", $out or die;
  print $f "\0" x 64, pack("v", 0x8002), project("Climb", "../../zz"), project("Good", "DUP");
' "$proj" "$list"
cp "$list" "$home/damaged"

# The database of "Good": a data file only (the index is made from it when
# the project opens) holding the window MAIN twice under one key.
perl -e '
  my $out = shift;
  my $w = pack("s< a33 V s<12 s<3 s<2 a61 a33 a1 V2 a80",
               0, "MAIN" . " " x 28, 0,
               0, 0, 5, 10, 12, 32, 1, 0x1E, 0x1E, -1, 0, 0,
               0, 0, 0, 1, 0x1F, "", "", " ", 0, 0, "");
  length($w) == 256 or die "window record of " . length($w);
  my $rec = " " . pack("v", 256) . $w;
  my $end = 20 + 2 * length($rec);
  open my $f, ">", $out or die;
  print $f "\x10ESD", pack("l<4", 2, 0, -1, $end), $rec, $rec;
' "$proj/DUP.DDD"

term_start 80 25 "KORVANE_HOME=$home sh -c 'cd $proj && exec $KORVANE_BUILD/korvane'"
trap 'term_stop; rm -rf "$home" "$proj"' EXIT
term_wait "The project list is damaged:" 10 || fail "the damaged list was not reported"
term_screen | grep -qF "It ends before the 32770 projects it counts." || fail "no reason shown"
term_screen | grep -qF "2 projects were read from it." || fail "no count of the projects read"
key x
term_wait "cReate" 5 || fail "no Project menu after the message"

# Open "Climb": refused, and nothing is made where its name points.
key o
term_wait "║ Climb" 5 || fail "no project chooser"
key Enter
term_wait "The project's entry in the list can not be used:" 5 || fail "the climbing entry was opened"
term_screen | grep -qF "Its database name is not a plain file name." || fail "no reason for the refusal"
key x
ls "$proj/../.." | grep -q '^zz\.' && fail "files were made outside the project directory"

# Open "Good", the second entry.
key M-p
term_wait "cReate" 5 || fail "no Project menu after the refusal"
key o
term_wait "║ Good" 5 || fail "no project chooser the second time"
key Down
key Enter
term_gone "║ Good"
for ((i = 0; i < 40; i++)); do [ -f "$proj/DUP.III" ] && break; sleep 0.05; done
[ -f "$proj/DUP.III" ] || fail "the project did not open"

# Shift-F8 with two records of one key: the header is written at once.
key S-F8
term_wait "Header File" 5 || fail "no header file dialog"
key End
key -l dup.h
key Enter
term_gone "Header File"
for ((i = 0; i < 60; i++)); do grep -q '^};' "$proj/dup.h" 2>/dev/null && break; sleep 0.05; done
[ "$(grep -c '^#define MAIN ' "$proj/dup.h")" = 1 ] || fail "MAIN defined $(grep -c '^#define MAIN ' "$proj/dup.h") times"
ls "$proj" | grep -qvE '^(DUP\.DDD|DUP\.III|dup\.h)$' && fail "files left behind: $(ls "$proj")"

# A header to /dev/full: the failure is said.
key S-F8
term_wait "Header File" 5 || fail "no header file dialog the second time"
key -l /dev/full
key Enter
term_wait "Delete or Append" 5 || fail "no question for the existing /dev/full"
key a
term_wait "The header file could not be written:" 5 || fail "the failed write was not reported"
term_screen | grep -qF "No space left on device" || fail "no reason for the failed write"
key x

# Close the project and delete "Climb": the damaged list is replaced only
# after the question, and kept as PROJECTS.LST.bak.
key M-p
term_wait "cReate" 5 || fail "no Project menu"
key c
term_wait "cReate" 5 || fail "no Project menu after Close"
key d
term_wait "║ Climb" 5 || fail "no chooser for Delete"
key Enter
term_wait "Replace the damaged project list?" 5 || fail "no question before replacing the list"
key n
term_wait "The project list on disk was not changed;" 5 || fail "no word on the unchanged list"
key x
cmp -s "$list" "$home/damaged" || fail "the damaged list was changed after No"
[ -e "$list.bak" ] && fail "a backup was made after No"
key d
term_wait "║ Good" 5 || fail "no chooser for the second Delete"
key Enter
term_wait "Replace the damaged project list?" 5 || fail "no question the second time"
key y
for ((i = 0; i < 40; i++)); do [ "$(stat -c %s "$list")" = 66 ] && break; sleep 0.05; done
[ "$(count "$list")" = 0 ] || fail "the new list counts $(count "$list") projects"
[ "$(stat -c %s "$list")" = 66 ] || fail "the new list is $(stat -c %s "$list") bytes"
cmp -s "$list.bak" "$home/damaged" || fail "PROJECTS.LST.bak is not the damaged list"
[ -f "$proj/DUP.DDD" ] || fail "Delete removed the database"

# Without a project the bar's Quit ends the designer.
key Escape
key q
term_wait "Exit now?" 5 || fail "no exit question"
key y
rc=$(term_wait_exit 5) || fail "the designer did not end"
[ "$rc" = 0 ] || fail "exit code $rc"
term_check_restored
echo "projects_damaged: ok"

# check.sh - korvane check on sound and damaged databases: a clean one
# passes; a damaged index, counts out of step and records without their
# object are reported; a header the engine refuses is reported with what
# the repair keeps, and --repair rebuilds the counts, the index and the
# objects' counts and leaves the database openable; a broken chain of
# records is reported and left alone; export refuses a database it cannot
# write whole.
. "$(dirname "$0")/lib.sh"
write_sample app.kvd
expect 0 import app.kvd --into proj
expect 0 check Sample
out_has "objects: 1 window, 1 form, 1 menu; 1 string, 1 function key, 2 fields, 1 menu item"
out_has "no problems found"
expect 0 check app.kvd
out_has "no problems found"

# An index that no longer matches its data file.
cp -r proj broken
printf '\0\0\0\0' | dd of=broken/SAMPLE.III bs=1 seek=40 conv=notrunc 2>/dev/null
cp broken/SAMPLE.III broken.III
expect 1 check broken/SAMPLE.DDD
out_has "problem: broken/SAMPLE.III: the index does not match the data file"
out_has "1 problem found"
cmp -s broken/SAMPLE.III broken.III || fail "check changed the database it checked"
expect 0 check broken/SAMPLE.DDD --repair
out_has "repair: rebuilt the index broken/SAMPLE.III from the data file"
out_has "no problems found"
expect 0 list broken/SAMPLE.DDD
out_has "window  MAIN  11x51"

# A missing index.
rm broken/SAMPLE.III
expect 1 check broken/SAMPLE
out_has "the index file is missing"
expect 0 check broken/SAMPLE --repair
[ -s broken/SAMPLE.III ] || fail "--repair made no index"

# Counts and counters out of step with the sub-records: MAIN's window
# record counting five strings and numbering the next one 0.
sed 's/^\[string 0\]$/bytes at 65 = 05\nbytes at 168 = 00\n[string 0]/' app.kvd > counts.kvd
expect 0 import counts.kvd --into counts --name Counts
expect 1 check Counts
out_has "problem: the window MAIN counts 5 strings; it has 1"
out_has "problem: the window MAIN's next string number 0 is taken already"
expect 0 check Counts --repair
out_has "repair: rebuilt the counts of the window MAIN"
out_has "no problems found"

# A string whose owner is no object (its record's owner name changed in the
# data file, the index then rebuilt): reported by check, and export will
# not leave it out silently.
expect 0 import app.kvd --into orphan --name Orphan
at=$(grep -obUaP '\x32\x00MAIN' orphan/SAMPLE.DDD | cut -d: -f1)
printf 'Z' | dd of=orphan/SAMPLE.DDD bs=1 seek=$((at + 2)) conv=notrunc 2>/dev/null
expect 1 check Orphan --repair
expect 1 check Orphan
out_has "problem: string 0 of ZAIN belongs to no window, form or menu and is left out"
expect 1 export Orphan -o orphan-out.kvd
err_is "korvane: Orphan: string 0 of ZAIN belongs to no window, form or menu and is left out; nothing was exported, so that nothing is lost; 'korvane check Orphan' tells all"
[ -e orphan-out.kvd ] && fail "export wrote a design that leaves a record out"

# A header whose end of data was set back over all records but the first:
# the engine refuses to open it; check says what disagrees and what the
# repair keeps, and changes nothing; --repair gives every record back.
cp -r proj short
first=$(od -An -tu2 -j21 -N2 short/SAMPLE.DDD | tr -d ' ')
printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(( (23 + first) & 255 )) $(( (23 + first) >> 8 )) 0 0)" |
  dd of=short/SAMPLE.DDD bs=1 seek=16 conv=notrunc 2>/dev/null
cp short/SAMPLE.DDD short.DDD
expect 1 check short/SAMPLE.DDD
out_has "problem: short/SAMPLE.DDD: the database is damaged: the header counts 10 records (0 deleted), the chain 1 (0 deleted)"
out_has "short/SAMPLE.DDD: --repair keeps its 10 records (0 deleted)"
cmp -s short/SAMPLE.DDD short.DDD || fail "check changed the damaged database"
expect 1 list short/SAMPLE.DDD
expect 0 check short/SAMPLE.DDD --repair
out_has "repair: rebuilt the counts of short/SAMPLE.DDD from its 10 records (0 deleted)"
out_has "no problems found"
expect 0 list short/SAMPLE.DDD
out_has "window  MAIN  11x51"

# Damage to the data file itself: reported; --repair leaves it as it is.
cp -r proj chain
printf 'X' | dd of=chain/SAMPLE.DDD bs=1 seek=20 conv=notrunc 2>/dev/null
cp chain/SAMPLE.DDD chain.DDD
expect 1 check chain/SAMPLE.DDD
out_has "problem: chain/SAMPLE.DDD: the record at 20 has the status byte 0x58, neither live nor deleted"
expect 1 check chain/SAMPLE.DDD --repair
err_has "not repaired: the data file itself is damaged"
cmp -s chain/SAMPLE.DDD chain.DDD || fail "--repair changed a data file it cannot repair"
expect 1 list chain/SAMPLE.DDD
err_is "korvane: chain/SAMPLE.DDD: cannot be opened: a record could not be read: the chain of records is broken (engine error -1029)"
printf 'not a database, only a few words of text' > junk.DDD
expect 1 check junk.DDD
out_has "problem: ./junk.DDD: the file is not a file of a record database (its tag is wrong)"
echo "ok"

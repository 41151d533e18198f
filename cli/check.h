// cli/check.h - the integrity check of a project's object database, and
// its repair.
//
// The record engine does the checking of the files: it opens a copy of the
// database (taken under its shared lock), and what opening did there - a
// journal played back, an interrupted add cut off, an index rebuilt or
// made anew - or refused to do (damage, with what disagrees) is reported
// of the original; then its full check (db_check) and the B-tree checker
// run. A damaged copy is repaired (db_repair_set) to tell what --repair
// would keep. Above the engine: every record has the size of its type,
// every sub-record its owner, every form and menu its window record, names
// are unique across kinds, counts equal the sub-records and sequence
// counters lie above every number used.
#pragma once

#include <string>
#include <vector>

#include "cli/project_access.h"

namespace cli {

struct CheckReport {
    std::vector<std::string> lines;     // what was looked at, one line each
    std::vector<std::string> problems;  // what is wrong, one sentence each
    bool data_damaged = false;          // the data file itself is damaged
    bool index_damaged = false;         // the index is missing or out of step
    bool objects_mended = false;        // counts or counters can be rebuilt
};

// The whole check of the database at place, on a copy of its files.
CheckReport check_database(const DatabasePlace& place);

// The object checks on an open database.
void check_objects(int database, int index, CheckReport& report);

// Rewrites, in the open database, the counts and sequence counters of every
// owner record that disagrees with its sub-records (the caller runs it in
// one transaction).  Answers one line per record rewritten; an engine
// error is a line too.
std::vector<std::string> repair_objects(int database, int index);

}  // namespace cli

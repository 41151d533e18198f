// cli/check.h - the integrity check of a project's object database, and
// the repairs that can be made with the record engine of today.
//
// Three layers are checked: the data file as it lies on disk (tag, header
// numbers, the chain of records, each record's size for its type), the
// index against the data file (through a copy opened by the engine, which
// rebuilds an index that is out of step: a changed copy means a damaged
// original; then the B-tree checker and one live key per live record), and
// the objects (every sub-record has its owner, every form and menu its
// window record, names unique across kinds, counts equal to the
// sub-records, sequence counters above every number used).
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

// The whole check of the database at place, on its files and a copy.
CheckReport check_database(const DatabasePlace& place);

// The object checks on an open database.
void check_objects(int database, int index, CheckReport& report);

// Rewrites, in the open database, the counts and sequence counters of every
// owner record that disagrees with its sub-records.  Answers one line per
// record rewritten; an engine error is a line too.
std::vector<std::string> repair_objects(int database, int index);

}  // namespace cli

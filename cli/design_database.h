// cli/design_database.h - a design (cli/design_file.h) to and from a
// project's object database: every live record, read in index order and
// sorted to its object, and the records of a design added to a database.
#pragma once

#include <string>
#include <vector>

#include "cli/design_file.h"

namespace cli {

// Reads the objects of the open database (data file number and index)
// into design.objects, in index order.  Records that belong to no object,
// or that no design can hold (an unknown record type, two records with one
// key, a form or menu without its window record, one name used by two
// objects), are left out, each with a line in the answer; the answer is
// empty when every record found its place.
std::vector<std::string> read_design_records(int database, int index, Design& design);

// Adds every record of the design's objects to the open database.  Answers
// 0 or the engine's first error (the database then holds what was added
// before it).
int add_design_records(int database, const Design& design);

// The name of a key without its blank padding, for messages.
std::string shown_name(const store::RecordKey& key);

// What a record of the type is called in messages: "window", "form",
// "menu", "string", "function key", ...
const char* kind_name(int16_t type);

}  // namespace cli

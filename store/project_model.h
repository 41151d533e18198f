// store/project_model.h - the open project's model: opening and closing its
// object database, the stored-object lists built from the database's index,
// and the name tests that keep object names unique within a project.
//
// The state itself is in store/current.h; loading and saving single objects
// are the persistence module's.
#pragma once

#include <string>
#include <string_view>

#include "store/db/db.h"
#include "store/records.h"

namespace store {

// Where a project's object database lies: directory/DBNAME.DDD, its index
// DBNAME.III and, while a transaction writes, its journal.
struct DatabasePaths {
    std::string directory;
    std::string data_name;   // DBNAME.DDD
    std::string index_name;  // DBNAME.III
    std::string data;        // the full paths
    std::string index;
    std::string journal;
};
DatabasePaths database_paths(const ProjectRecord& project);

// Opens the project's object database, creating an empty one when its data
// file does not exist (whole or not at all: it is made in a directory of its
// own beside the project's files and renamed into place, so that neither a
// failure nor an interruption leaves half a file).  A database that is there but cannot be opened -
// damaged, its journal unusable, in use by another program - is left as it
// is.  Sets the database and index numbers of the current state (negative
// on failure) and answers the data file number or the engine's error;
// `report` (may be null) receives what opening found.
int open_object_database(const ProjectRecord& project, db::OpenReport* report = nullptr);

// Mends a damaged object database of the project (db_repair_set): answers
// 0 or the engine's error; `report` says what was mended.
int repair_object_database(const ProjectRecord& project, db::RepairReport& report);

// Walks the index from its first record while the record type is below 50
// and appends a key block per object to the stored list of its kind.
// Answers the number of key blocks appended.
int build_stored_lists();

// Takes the loaded objects' windows off the design screen, frees every
// loaded object and every stored-object key block, closes the object
// database and forgets the current objects.  current_project is left to the
// caller.
void release_open_project();

// 1 when an object of that name (padded to 32 blanks) is loaded: searched in
// the open window, form and menu lists in this order; the list that held it
// then has that element as its current one.  Else 0.
int name_in_use(std::string_view name);

// 1 when a key block of that name is in the stored-window, stored-form or
// stored-menu list, else 0.
int stored_name(std::string_view name);

// The name blank-padded to 32 characters and NUL-terminated, as keys hold it.
void pad_name(char (&out)[33], std::string_view name);

}  // namespace store

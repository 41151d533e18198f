// store/project_model.h - the open project's model: opening and closing its
// object database, the stored-object lists built from the database's index,
// and the name tests that keep object names unique within a project.
//
// The state itself is in store/current.h; loading and saving single objects
// are the persistence module's.
#pragma once

#include <string_view>

#include "store/records.h"

namespace store {

// Opens the project's object database (directory/DBNAME.DDD with the index
// DBNAME.III), creating an empty one when it cannot be opened.  Sets the
// database and index numbers of the current state (negative on failure) and
// answers the data file number or the engine's error.
int open_object_database(const ProjectRecord& project);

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

// store/database_writes.h - every change the designer makes to the open
// project's object database (saving, deleting, copying an object, packing)
// runs as one transaction: committed whole, or rolled back whole when a
// step fails, with a message that says what failed, in which file, and what
// the user has now. And the words for the engine's errors that every
// message of the store uses.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "store/records.h"

namespace store {

// Runs `work` - the command's calls on current().database, answering 0 or
// the first error - in one transaction: committed when it answers 0, rolled
// back otherwise, so that the database holds all of the command or none of
// it. A database that a failed rollback left closed is opened again first
// (opening finishes the rollback from the journal). On an error the message
// box shows `failed` ("The window MAIN could not be saved:"), what failed
// (error_lines) and `outcome`, what the user has now. Answers 0 or the error.
int write_in_transaction(const std::string& failed, const std::vector<std::string>& outcome,
                         const std::function<int()>& work);

// What an engine error means, as lines of a message: the engine's words
// with the code, the file of the open project's database it concerns, the
// likely cause of a failed write (a full disk, a file-size limit, a file or
// directory that may not be written) and what the user can do about it.
std::vector<std::string> error_lines(int code);

// Shows the lines in the message box (they are cut to fit the screen).
void show_lines(const std::vector<std::string>& lines);

}  // namespace store

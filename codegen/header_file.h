// codegen/header_file.h - the header file command (Shift-F8, the Output
// menu's "Header file"): writes the seven UI tables of every window, form
// and menu stored in the open project's object database, with a #define
// naming each object's row, to the file named in the " Header File "
// dialog.
//
// The rows of each table are gathered in a section file of their own while
// the database is walked once in index order (windows, then forms, then
// menus, each in name order), and the sections are joined behind a banner at
// the end.  Objects open in the designer are written as last saved.
#pragma once

#include <cstdio>
#include <ctime>
#include <string_view>

namespace codegen {

// Appends the header of the database's objects to out.  The eight section
// files are named from `stamp` ("%ld." and the section's extension) in
// `directory`; they are created only if no such file exists, and removed
// whatever happens.  Answers 0, or -1 when a section file could not be
// created (out is then left untouched).
int write_header(std::FILE* out, int database, int index, const std::tm& when, long stamp,
                 std::string_view directory);

// Answers -1 for Esc in the dialog, no open project, or a file that could
// not be made (an output file that the command created is then removed
// again; one that was being appended to keeps its contents); 0 when the
// header was written.
int header_command();

}  // namespace codegen

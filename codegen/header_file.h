// codegen/header_file.h - the header file command (Shift-F8, the Output
// menu's "Header file"): writes the seven UI tables of every window, form
// and menu stored in the open project's object database, with a #define
// naming each object's row, to the file named in the " Header File "
// dialog.
//
// The rows of each table are gathered in a section file of their own (beside
// the output file) while the objects of the database are written in index
// order (windows, then forms, then menus, each in name order), and the
// sections are joined behind a banner at the end.  Objects open in the
// designer are written as last saved.
#pragma once

#include <cstdio>
#include <ctime>
#include <string_view>

namespace codegen {

// What write_header answers besides 0.
inline constexpr int header_no_section_files = -1;  // a section file could not be made
inline constexpr int header_write_failed = -2;      // a section could not be written or read back

// Appends the header of the database's objects to out.  The eight section
// files are named from `stamp` ("%ld." and the section's extension) in
// `directory`; each is created only if no such file exists, and none
// outlives the call.  Answers 0, header_no_section_files (out is then left
// untouched) or header_write_failed; on a failure *cause (when given) gets
// the errno.  A failed write to out itself shows in out's error flag.
int write_header(std::FILE* out, int database, int index, const std::tm& when, long stamp,
                 std::string_view directory, int* cause = nullptr);

// The Shift-F8 command.  Answers -1 for Esc in the dialog and for every
// failure, which the message box tells (no open database, an output file
// that cannot be opened or written, section files that cannot be made);
// the output file is then as it was before.  0 when the header was written.
int header_command();

}  // namespace codegen

// store/project_list.h - PROJECTS.LST and the project records in memory:
// the built-in defaults of a new project, reading and writing the list file,
// sorting the list by name and finding the open project in it again.
//
// List file layout (little-endian):
//   0   64 bytes   reserved block, read and written back unchanged
//                  (64 zero bytes in a file written for the first time)
//   64  16-bit     project count n
//   66  384 x n    the project records in list order (ascending by name)
//
// The file is written to a new file beside it, flushed, and renamed over the
// old one, so a crash while writing leaves the previous list whole.  Nothing
// here shows anything: callers tell the user.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "store/records.h"

namespace store {

inline constexpr int list_reserved_size = 64;
inline constexpr int project_name_length = 40;
using ListReserved = std::array<char, list_reserved_size>;

// The record a new project starts with.
ProjectRecord default_project_record();

// PROJECTS.LST in a directory.
std::string project_list_path(std::string_view directory);

// Reads the list file into list (appending) and reserved.  Answers 1 when
// the file was read whole, 0 when it is missing, unreadable or short (the
// list then keeps the records read before the short read).  Names are padded
// to 40 characters with blanks.
int read_project_list(const std::string& path, RecordList<ProjectRecord>& list,
                      ListReserved& reserved);

// Writes the whole list; false when the new file could not be created,
// written or renamed (the old file is then left as it was).
bool write_project_list(const std::string& path, RecordList<ProjectRecord>& list,
                        const ListReserved& reserved);

// Sorts by the byte-wise order of the 40-character names (stable).
void sort_projects(RecordList<ProjectRecord>& list);

// Position of the element that holds block, -1 when none does.
int find_project_block(RecordList<ProjectRecord>& list, const ProjectRecord* block);

// Position of a project whose 40-character name equals name (blank padded
// before comparing), -1 when none.
int find_project_name(RecordList<ProjectRecord>& list, std::string_view name);

// Fixed-size text field helpers: copy text into a field of `size` bytes,
// padded with blanks to `width` characters (cut there) and NUL-terminated.
void set_padded(char* field, std::size_t size, std::string_view text, std::size_t width);
// The text of a NUL-terminated field with trailing blanks removed.
std::string trimmed(const char* field, std::size_t size);

}  // namespace store

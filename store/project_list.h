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
// The file is written to a new file beside it (PROJECTS.LST.new, created
// exclusively, never through a link), flushed, and renamed over the old one,
// so a crash while writing leaves the previous list whole.  A list that was
// read damaged is kept as PROJECTS.LST.bak before it is replaced.  Nothing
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

// What reading the list file found.
enum class ListState {
    whole,    // every project the count names, and nothing after them
    missing,  // no list file: no projects yet
    damaged,  // there, but unreadable, short, or not as long as its count says
};
struct ListReading {
    ListState state = ListState::missing;
    std::string problem;  // when damaged: what is wrong, as one message line
};

// Reads the list file into list (appending) and reserved.  The count is the
// unsigned number it is; the records that are whole in the file are taken,
// up to the count.  Names are padded to 40 characters with blanks and every
// text field is terminated within its width.  The file is opened without
// blocking and read only when it is a regular file.
ListReading read_project_list(const std::string& path, RecordList<ProjectRecord>& list,
                              ListReserved& reserved);

// Writes the whole list; false when the new file could not be created,
// written or renamed (the old file is then left as it was).
bool write_project_list(const std::string& path, RecordList<ProjectRecord>& list,
                        const ListReserved& reserved);

// Copies the list file at path to path + ".bak" (a stale backup of ours is
// replaced).  false, with errno set, when it could not be copied whole.
bool keep_backup(const std::string& path);

// The directory made absolute against the current directory (a relative one
// is resolved as the directory field's check entered it); an absolute one,
// and one that cannot be resolved, is returned unchanged.
std::string absolute_directory(std::string_view directory);

// Why the list entry cannot be used to reach its database: its directory
// is not an absolute path, or its database name is not a plain file name
// (empty, ".", "..", or holding a '/').  nullptr when it can be used.
const char* entry_problem(const ProjectRecord& project);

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

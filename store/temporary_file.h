// store/temporary_file.h - creating the files that the store writes beside
// the ones they stand for (PROJECTS.LST.new, PROJECTS.LST.bak), so that no
// file but a new one of ours is ever written: the name is created
// exclusively and never through a symbolic link.  A file left at that name
// by an earlier run is removed first, but only when it is a regular file
// owned by this user; anything else there (a link, a directory, a FIFO,
// another user's file) makes the creation fail.
#pragma once

#include <string>

namespace store {

// A descriptor open for writing on a new, empty file at path (mode 0666
// less the umask), or -1 with errno set.
int create_exclusive(const std::string& path);

// Puts the file at `path` (a directory's entries, with `directory`) on the
// disk; false with errno set when it cannot be opened or flushed.
bool flush_to_disk(const std::string& path, bool directory = false);

// Copies what is left to read of `in` into `out`, taking interrupted
// calls again; false with errno set when a read or a write fails (which
// one, in *reading when given).
bool copy_contents(int in, int out, bool* reading = nullptr);

}  // namespace store

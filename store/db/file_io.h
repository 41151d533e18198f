// The engine's only way to the file system. Every create, open, seek, read,
// write, truncate, flush, close, rename and delete goes through FileIo so
// that tests can replace it and make a chosen call fail or come short.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace db {

// The advisory lock a program holds on an open data file (locks.cpp).
enum class LockKind : char { none, shared, exclusive };

class FileIo {
 public:
  virtual ~FileIo() = default;
  // Create a new file for reading and writing; a handle >= 0 or -1. Never
  // truncates and never follows a link: anything already at `path`, a link
  // included, makes it fail.
  virtual int create(const std::string& path) = 0;
  // Open an existing file for reading and writing; a handle >= 0 or -1.
  virtual int open(const std::string& path) = 0;
  virtual bool exists(const std::string& path) = 0;
  // Whether `path` names a regular file itself (a link to one does not count).
  virtual bool regular_file(const std::string& path) = 0;
  // The path made absolute, without links and dots (as far as it exists),
  // to tell whether two paths name one file.
  virtual std::string canonical(const std::string& path) = 0;
  virtual bool seek(int handle, std::int64_t position) = 0;
  // Bytes transferred (fewer than asked at the end of the file), -1 on error.
  virtual std::int64_t read(int handle, std::span<std::byte> bytes) = 0;
  virtual std::int64_t write(int handle, std::span<const std::byte> bytes) = 0;
  virtual std::int64_t size(int handle) = 0;
  // Cut (or extend with zeros) the file to `length` bytes.
  virtual bool truncate(int handle, std::int64_t length) = 0;
  // Flush the file's contents to the disk.
  virtual bool sync(int handle) = 0;
  virtual bool close(int handle) = 0;
  virtual bool remove(const std::string& path) = 0;
  // Give the file `from` the name `to`, which must not exist yet, then flush
  // the directory entry.
  virtual bool rename(const std::string& from, const std::string& to) = 0;
  // Take, change or drop the advisory lock of the open file `handle` over
  // the whole file. The lock belongs to the open file itself (not to the
  // process), a change from one kind to the other happens in one step, and
  // nothing waits: false when another open file holds a lock in conflict.
  // A file system that keeps no locks grants every one.
  virtual bool lock(int handle, LockKind kind) = 0;
  // Whether `path` still names the file open at `handle` (same device and
  // inode): false once it was removed, or replaced by another file.
  virtual bool same_file(int handle, const std::string& path) = 0;
};

// The real file system (POSIX, binary, positioned reads and writes).
FileIo& system_io();

// Route the engine's I/O through `io` (nullptr: back to system_io()). The
// object must outlive its use; tests install a failing wrapper.
void set_file_io(FileIo* io);

}  // namespace db

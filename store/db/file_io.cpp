// POSIX implementation of FileIo. Seeking only records the position, which
// the next read or write uses with pread/pwrite: one system call per access.
#include "file_io.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "engine.h"

namespace db {
namespace {

// Flushes the directory that holds `path`, so that a name made or changed
// in it survives a power cut.
bool sync_directory_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  std::string dir = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
  if (dir.empty()) dir.assign(1, '/');
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// Open file description locks over the whole file: unlike flock, a change
// from shared to exclusive that fails keeps the shared lock, so no second
// writer slips in between; unlike classic record locks, closing another
// descriptor of the same file does not drop them.
bool set_lock(int fd, LockKind kind) {
  struct flock request {};
  request.l_type = kind == LockKind::exclusive ? F_WRLCK : kind == LockKind::shared ? F_RDLCK : F_UNLCK;
  request.l_whence = SEEK_SET;
  request.l_start = 0;
  request.l_len = 0;  // to the end of the file, however long it grows
  int rc;
  do rc = ::fcntl(fd, F_OFD_SETLK, &request);
  while (rc != 0 && errno == EINTR);
  if (rc == 0) return true;
  // A conflict is EAGAIN (or EACCES); a file system without locks answers
  // otherwise, and then there is nothing to keep.
  return errno != EAGAIN && errno != EACCES;
}

bool same_inode(int fd, const std::string& path) {
  struct stat open_file, named;
  return ::fstat(fd, &open_file) == 0 && ::stat(path.c_str(), &named) == 0 && open_file.st_dev == named.st_dev &&
         open_file.st_ino == named.st_ino;
}

class SystemIo final : public FileIo {
 public:
  int create(const std::string& path) override {
    return track(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  }
  int open(const std::string& path) override {
    return track(::open(path.c_str(), O_RDWR | O_CLOEXEC));
  }
  bool exists(const std::string& path) override {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
  }
  bool regular_file(const std::string& path) override {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  }
  std::string canonical(const std::string& path) override {
    std::error_code error;
    std::string out = std::filesystem::weakly_canonical(path, error).string();
    return error ? path : out;
  }
  bool seek(int handle, std::int64_t position) override {
    if (!valid(handle) || position < 0) return false;
    positions_[handle] = position;
    return true;
  }
  std::int64_t read(int handle, std::span<std::byte> bytes) override {
    if (!valid(handle)) return -1;
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t got = ::pread(handle, bytes.data() + done, bytes.size() - done, positions_[handle]);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return -1;
      if (got == 0) break;
      done += static_cast<std::size_t>(got);
      positions_[handle] += got;
    }
    return static_cast<std::int64_t>(done);
  }
  std::int64_t write(int handle, std::span<const std::byte> bytes) override {
    if (!valid(handle)) return -1;
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t put = ::pwrite(handle, bytes.data() + done, bytes.size() - done, positions_[handle]);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return done ? static_cast<std::int64_t>(done) : -1;
      done += static_cast<std::size_t>(put);
      positions_[handle] += put;
    }
    return static_cast<std::int64_t>(done);
  }
  std::int64_t size(int handle) override {
    struct stat st;
    if (!valid(handle) || ::fstat(handle, &st) != 0) return -1;
    return st.st_size;
  }
  bool truncate(int handle, std::int64_t length) override {
    if (!valid(handle) || length < 0) return false;
    int rc;
    do rc = ::ftruncate(handle, length);
    while (rc != 0 && errno == EINTR);
    return rc == 0;
  }
  bool sync(int handle) override { return valid(handle) && ::fsync(handle) == 0; }
  bool close(int handle) override {
    if (!valid(handle)) return false;
    positions_[handle] = -1;
    return ::close(handle) == 0;
  }
  bool remove(const std::string& path) override { return ::unlink(path.c_str()) == 0; }
  bool rename(const std::string& from, const std::string& to) override {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
      // File systems without the no-replace rename: a hard link never
      // replaces either.
      if (errno != EINVAL && errno != ENOSYS) return false;
      if (::link(from.c_str(), to.c_str()) != 0) return false;
      ::unlink(from.c_str());
    }
    return sync_directory_of(to);
  }
  bool lock(int handle, LockKind kind) override { return valid(handle) && set_lock(handle, kind); }
  bool same_file(int handle, const std::string& path) override { return valid(handle) && same_inode(handle, path); }

 private:
  int track(int fd) {
    if (fd < 0) return -1;
    if (static_cast<std::size_t>(fd) >= positions_.size()) positions_.resize(fd + 1, -1);
    positions_[fd] = 0;
    return fd;
  }
  bool valid(int handle) const {
    return handle >= 0 && static_cast<std::size_t>(handle) < positions_.size() && positions_[handle] >= 0;
  }

  std::vector<std::int64_t> positions_;  // file position per descriptor, -1 = not ours
};

}  // namespace

FileIo& system_io() {
  static SystemIo io;
  return io;
}

void set_file_io(FileIo* io) { detail::engine().io = io ? io : &system_io(); }

// Not the engine's own I/O, which goes through FileIo: a program's hold on
// files it reads or replaces itself, with the very locks the engine takes.
std::int16_t DatabaseLock::take(std::string_view path_view, bool exclusive) {
  release();
  const std::string path(path_view);
  const auto deadline = std::chrono::steady_clock::now() + detail::open_lock_wait;
  const LockKind kind = exclusive ? LockKind::exclusive : LockKind::shared;
  for (;;) {
    const int fd = ::open(path.c_str(), (exclusive ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? err::file_missing : err::open_failed;
    const bool locked = set_lock(fd, kind);
    // A file replaced while we waited is not the one to hold.
    if (locked && same_inode(fd, path)) {
      handle_ = fd;
      return 0;
    }
    ::close(fd);
    if (std::chrono::steady_clock::now() >= deadline) return err::in_use;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void DatabaseLock::release() {
  if (handle_ >= 0) ::close(handle_);
  handle_ = -1;
}

}  // namespace db

// POSIX implementation of FileIo. Seeking only records the position, which
// the next read or write uses with pread/pwrite: one system call per access.
#include "file_io.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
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

}  // namespace db

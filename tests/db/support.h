// Shared helpers of the record database tests: a fresh engine and a private
// directory per test, whole-file reads, record builders, and a FileIo that
// fails chosen calls.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "db.h"
#include "file_io.h"

namespace dbtest {

using Bytes = std::vector<std::byte>;

inline Bytes read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Bytes out(chars.size());
  if (!chars.empty()) std::memcpy(out.data(), chars.data(), chars.size());
  return out;
}

inline void write_file(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

template <typename T>
T load(const Bytes& bytes, std::size_t offset) {
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

// A record of `size` bytes starting with the object key (type, name, seq),
// the rest filled with `fill`.
inline Bytes object_record(std::int16_t type, const std::string& name, std::uint32_t sequence,
                           std::size_t size = 256, std::byte fill = std::byte{0x5A}) {
  Bytes r(size, fill);
  db::ObjectKey key = db::make_object_key(type, name, sequence);
  std::memcpy(r.data(), &key, sizeof key);
  return r;
}

inline Bytes key_of(std::int16_t type, const std::string& name, std::uint32_t sequence) {
  db::ObjectKey key = db::make_object_key(type, name, sequence);
  auto b = db::key_bytes(key);
  return Bytes(b.begin(), b.end());
}

// Every live record in key order (each cut to `size` bytes when given).
inline std::vector<Bytes> walk(int file, int index, std::size_t size = 0) {
  std::vector<Bytes> out;
  Bytes buffer(65535);
  for (std::int16_t rc = db::rec_first(file, index, buffer); rc == 0; rc = db::rec_next(file, index, buffer))
    out.emplace_back(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(size ? size : 256));
  return out;
}

// Runs `work` in a child process that reports to the parent by writing
// records of type R to the descriptor it gets; the parent reads them while
// the child works (so that it never waits on the pipe), hands each to
// `report`, and kills the child with SIGKILL after `delay`. True when the
// child was killed, false when it ended by itself.
template <typename R>
bool run_and_kill(const std::function<void(int fd)>& work, std::chrono::microseconds delay,
                  const std::function<void(const R&)>& report) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    close(fds[0]);
    work(fds[1]);
    _exit(1);
  }
  close(fds[1]);
  fcntl(fds[0], F_SETFL, O_NONBLOCK);
  std::vector<char> pending;
  auto drain = [&] {
    char chunk[4096];
    ssize_t got;
    while ((got = read(fds[0], chunk, sizeof chunk)) > 0) pending.insert(pending.end(), chunk, chunk + got);
    std::size_t used = 0;
    for (; used + sizeof(R) <= pending.size(); used += sizeof(R)) {
      R r;
      std::memcpy(&r, pending.data() + used, sizeof r);
      report(r);
    }
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(used));
  };
  const auto deadline = std::chrono::steady_clock::now() + delay;
  while (std::chrono::steady_clock::now() < deadline) {
    drain();
    usleep(100);
  }
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  drain();
  close(fds[0]);
  return WIFSIGNALED(status);
}

// Fresh engine and an empty directory for every test.
class DbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db::db_shutdown();
    ASSERT_EQ(db::db_init(), 0);
    std::string pattern = (std::filesystem::temp_directory_path() / "kvdb-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    db::db_shutdown();
    db::set_file_io(nullptr);
    std::filesystem::remove_all(dir);
  }
  std::string path(const std::string& name) const { return dir + "/" + name; }

  // An object database "T" (T.DDD, T.III) with the object index; returns the file.
  int create_object_db(std::int16_t& index, const std::string& name = "T") {
    data_name = name + ".DDD";
    index_name = name + ".III";
    const db::IndexDefinition def = db::object_index_definition(index, index_name);
    return db::db_create_set(dir, data_name, -1, std::span(&def, 1));
  }
  int open_object_db(std::int16_t& index) {
    const db::IndexDefinition def = db::object_index_definition(index, index_name);
    return db::db_open_set(dir, data_name, std::span(&def, 1));
  }
  std::int16_t repair_object_db(db::RepairReport* report = nullptr) {
    std::int16_t unused = -1;
    const db::IndexDefinition def = db::object_index_definition(unused, index_name);
    return db::db_repair_set(dir, data_name, std::span(&def, 1), report);
  }
  // Both files of the object database, data file first.
  std::pair<Bytes, Bytes> files() const { return {read_file(path(data_name)), read_file(path(index_name))}; }
  std::string journal() const { return path(data_name) + ".journal"; }

  std::string dir;
  std::string data_name = "T.DDD";
  std::string index_name = "T.III";
};

// Passes every call to the real file system, except that call number
// `fail_at` (counting from 1, every call but exists, regular_file,
// canonical, size, remove, lock and same_file) fails; a failing write first writes half of its bytes, as a full
// disk would. With `fail_after` set, every call from fail_at on fails.
class FaultyIo final : public db::FileIo {
 public:
  long calls = 0;
  long fail_at = -1;
  bool fail_after = false;
  bool fail_after_rename = false;  // every call after the first rename fails
  bool closes_count = true;        // false: closes are neither counted nor failed
  std::vector<long> rename_calls;  // call numbers of the renames seen

  int create(const std::string& p) override { return hit() ? -1 : real().create(p); }
  int open(const std::string& p) override { return hit() ? -1 : real().open(p); }
  bool exists(const std::string& p) override { return real().exists(p); }
  bool regular_file(const std::string& p) override { return real().regular_file(p); }
  std::string canonical(const std::string& p) override { return real().canonical(p); }
  bool seek(int h, std::int64_t pos) override { return !hit() && real().seek(h, pos); }
  std::int64_t read(int h, std::span<std::byte> b) override { return hit() ? -1 : real().read(h, b); }
  std::int64_t write(int h, std::span<const std::byte> b) override {
    if (!hit()) return real().write(h, b);
    if (b.size() > 1) real().write(h, b.first(b.size() / 2));
    return -1;
  }
  std::int64_t size(int h) override { return real().size(h); }
  bool truncate(int h, std::int64_t length) override { return !hit() && real().truncate(h, length); }
  bool sync(int h) override { return !hit() && real().sync(h); }
  // A failing close still closes, so that no descriptor is left open.
  bool close(int h) override {
    bool fails = closes_count && hit();
    return real().close(h) && !fails;
  }
  bool remove(const std::string& p) override { return real().remove(p); }
  // Locks and the identity check pass through, neither counted nor failed.
  bool lock(int h, db::LockKind kind) override { return real().lock(h, kind); }
  bool same_file(int h, const std::string& p) override { return real().same_file(h, p); }
  bool rename(const std::string& a, const std::string& b) override {
    bool fails = hit();
    rename_calls.push_back(calls);
    bool ok = !fails && real().rename(a, b);
    if (ok && fail_after_rename) {
      fail_at = calls + 1;
      fail_after = true;
    }
    return ok;
  }

 private:
  static db::FileIo& real() { return db::system_io(); }
  bool hit() {
    ++calls;
    return fail_at > 0 && (calls == fail_at || (fail_after && calls > fail_at));
  }
};

}  // namespace dbtest

// Locks between programs that open the same database. The engine keeps
// each data file's header and its indexes' nodes in memory, so a program
// must never see the files change under it, and a journal must be played
// back only by a program that is alone with the files. The rules:
//   1. An open data file entry holds an advisory lock on its data file,
//      which stands for the whole set (the data file and its indexes):
//      shared while it is merely open.
//   2. Every write needs the exclusive lock: a transaction takes it at
//      db_begin and goes back to shared at commit or rollback; a call that
//      writes outside a transaction takes it for the call.
//   3. Nothing waits for the exclusive lock: when another program has the
//      file open, the write (or db_begin) fails with err::in_use before it
//      changes anything. So while a program has a database open, no other
//      one writes it, and what it holds in memory stays true.
//   4. Open waits a moment for its lock (another program's transaction may
//      be ending), and plays back a journal, cuts off an interrupted add or
//      rebuilds an index only with the exclusive lock; with the shared one
//      those answer err::in_use and change nothing.
//   5. Once locked, the path must still name the file: one replaced while
//      open waited is opened again. db_begin checks the same for every file
//      of the set (err::file_replaced), so nothing is written into a file
//      that was removed or replaced since it was opened.
#include <thread>

#include "engine.h"

namespace db::detail {

namespace {

constexpr auto lock_poll = std::chrono::milliseconds(10);
constexpr int reopen_attempts = 3;

}  // namespace

std::int16_t open_locked(const std::string& path, DataFile& out, bool exclusive_only) {
  for (int attempt = 0; attempt < reopen_attempts; ++attempt) {
    const int handle = io().open(path);
    if (handle < 0) return err::open_failed;
    LockKind held = LockKind::none;
    const auto deadline = std::chrono::steady_clock::now() + open_lock_wait;
    for (;;) {
      if (io().lock(handle, LockKind::exclusive)) {
        held = LockKind::exclusive;
        break;
      }
      if (!exclusive_only && io().lock(handle, LockKind::shared)) {
        held = LockKind::shared;
        break;
      }
      if (std::chrono::steady_clock::now() >= deadline) break;
      std::this_thread::sleep_for(lock_poll);
    }
    if (held == LockKind::none) {
      io().close(handle);
      return err::in_use;
    }
    if (!io().same_file(handle, path)) {
      io().close(handle);
      continue;
    }
    out.handle = handle;
    out.lock = held;
    out.exclusive_holds = held == LockKind::exclusive ? 1 : 0;
    return 0;
  }
  return err::in_use;
}

std::int16_t take_exclusive(DataFile& f) {
  if (f.exclusive_holds == 0) {
    if (!io().lock(f.handle, LockKind::exclusive)) return err::in_use;
    f.lock = LockKind::exclusive;
  }
  ++f.exclusive_holds;
  return 0;
}

void release_exclusive(DataFile& f) {
  if (f.exclusive_holds == 0) return;
  if (--f.exclusive_holds == 0 && f.lock == LockKind::exclusive) {
    // Going down from exclusive never meets a conflict.
    io().lock(f.handle, LockKind::shared);
    f.lock = LockKind::shared;
  }
}

std::int16_t check_identity(DataFile& f) {
  if (!io().same_file(f.handle, f.path)) return err::file_replaced;
  for (const auto& ix : f.indexes)
    if (ix && !io().same_file(ix->handle, ix->path)) return err::file_replaced;
  return 0;
}

}  // namespace db::detail

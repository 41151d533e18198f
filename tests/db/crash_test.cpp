// Crash tests. A child process runs a random workload (adds, deletes,
// updates with and without relocation, packs) and reports every operation
// before and after it runs; the parent kills it at a random moment, some
// children also have their I/O fail at a chosen call (KVDB_CRASH_ROUNDS sets
// the number of kills, 40 unless set). Separately, one fixed workload is run
// once for every I/O call it makes, with that call and every later one
// failing, as if the machine stopped there, and again with only that call
// failing, the workload carrying on. After each crash the database is
// reopened: every record whose add returned 0 (and that no successful delete
// removed) is found, the walk returns exactly the live records, each in a
// version it could hold, and the invariant checker passes.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <unistd.h>

#include "support.h"

namespace dbtest {
namespace {

constexpr int absent = -1;

// A record carries its identity and version after the 39-byte key.
struct Payload {
  std::uint64_t id;
  std::int32_t version;
};

Bytes crash_record(std::uint64_t id, std::int32_t version, std::uint32_t sequence, std::size_t size) {
  Bytes r = object_record(static_cast<std::int16_t>(50 + 10 * (id % 3)), "R" + std::to_string(id % 5), sequence, size,
                          std::byte(id & 0xFF));
  Payload p{id, version};
  std::memcpy(r.data() + 39, &p, sizeof p);
  return r;
}

std::size_t record_size(std::uint64_t id) { return 128 + (id * 7) % 257; }

Payload payload_of(const Bytes& record) {
  Payload p;
  std::memcpy(&p, record.data() + 39, sizeof p);
  return p;
}

// What each record may look like after a crash: the versions it may have,
// absent included while an operation on it was under way.
using Possible = std::map<std::uint64_t, std::set<int>>;

struct Live {
  std::uint64_t id;
  std::int32_t version;
  Bytes record;
};

// Messages from the child: phase 0 before an operation, 1 after it.
struct Report {
  int phase;
  int op;  // 0 add, 1 delete, 2 update in place, 3 update with relocation, 4 pack
  std::uint64_t id;
  std::int32_t version;
  std::int16_t rc;
};

void write_report(int fd, const Report& r) {
  if (::write(fd, &r, sizeof r) != static_cast<ssize_t>(sizeof r)) _exit(3);
}

class CrashTest : public DbTest {
 protected:
  // Reopens the database and checks it against `possible`; then narrows
  // `possible` to what was found and returns the live records. Calls
  // outside a transaction are not whole: one stopped in a header write can
  // leave counts that open or the full check report as damage, which the
  // repair mends without losing a record.
  std::vector<Live> check_after_crash(Possible& possible) {
    std::vector<Live> found;
    std::int16_t index = -1;
    int file = open_object_db(index);
    std::string problem;
    if (file >= 0 && db::db_check(file, &problem) == db::err::damaged) {
      EXPECT_EQ(db::db_close(file), 0);
      file = db::err::damaged;
    }
    if (file == db::err::damaged) {
      EXPECT_EQ(repair_object_db(), 0);
      file = open_object_db(index);
      ++repairs;
    }
    EXPECT_GE(file, 0);
    EXPECT_GE(index, 0);
    if (file < 0 || index < 0) return found;
    EXPECT_EQ(db::db_check(file, &problem), 0) << problem;
    EXPECT_EQ(db::ix_verify(file, index, &problem), 0) << problem;
    Bytes buffer(512);
    std::set<std::uint64_t> seen;
    std::int16_t rc = db::rec_first(file, index, buffer);
    for (; rc == 0; rc = db::rec_next(file, index, buffer)) {
      Payload p = payload_of(buffer);
      EXPECT_TRUE(seen.insert(p.id).second) << "record " << p.id << " twice";
      EXPECT_TRUE(possible.count(p.id) && possible[p.id].count(p.version))
          << "record " << p.id << " version " << p.version << " should not be there";
      const std::size_t size = record_size(p.id);
      found.push_back({p.id, p.version, Bytes(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(size))});
    }
    EXPECT_TRUE(rc == db::err::past_end || rc == db::err::index_empty) << rc;
    for (auto& [id, versions] : possible) {
      if (!seen.count(id)) {
        EXPECT_TRUE(versions.count(absent)) << "record " << id << " lost";
        versions = {absent};
      }
    }
    for (const auto& l : found) possible[l.id] = {l.version};
    EXPECT_EQ(db::db_close(file), 0);
    return found;
  }

  int repairs = 0;  // crashes after which the database needed the repair

  // The child's workload; never returns.
  [[noreturn]] void run_child(std::vector<Live> live, std::uint64_t next_id, unsigned seed, int fd,
                              long fail_at, bool fail_after) {
    std::mt19937 rng(seed);
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
    std::int16_t index = -1;
    int file = open_object_db(index);
    if (file < 0 || index < 0) _exit(2);
    // The calls are counted from the first operation on: a child whose open
    // failed would end by itself.
    FaultyIo faulty;
    faulty.fail_at = fail_at;
    faulty.fail_after = fail_after;
    if (fail_at > 0) db::set_file_io(&faulty);
    Bytes buffer(512), old(512);
    auto position_on = [&](const Live& l) {
      if (db::rec_find(file, index, Bytes(l.record.begin(), l.record.begin() + 39), buffer)) return false;
      for (;;) {
        if (payload_of(buffer).id == l.id) return true;
        if (db::rec_next(file, index, buffer)) return false;
      }
    };
    for (;;) {
      const std::size_t op = live.empty() ? 0 : pick(100);
      if (op < 50) {
        Live l{next_id++, 0, {}};
        l.record = crash_record(l.id, 0, static_cast<std::uint32_t>(l.id), record_size(l.id));
        write_report(fd, {0, 0, l.id, 0, 0});
        std::int16_t rc = db::db_add(file, l.record);
        write_report(fd, {1, 0, l.id, 0, rc});
        if (rc == 0) live.push_back(std::move(l));
        continue;
      }
      if (op >= 96) {
        write_report(fd, {0, 4, 0, 0, 0});
        std::int32_t removed = 0;
        std::int16_t rc = db::db_pack(file, buffer, removed);
        write_report(fd, {1, 4, 0, 0, rc});
        continue;
      }
      const std::size_t which = pick(live.size());
      Live l = live[which];
      live.erase(live.begin() + static_cast<std::ptrdiff_t>(which));
      if (!position_on(l)) continue;  // after an I/O failure the tree may not lead there
      if (op < 70) {
        write_report(fd, {0, 1, l.id, l.version, 0});
        std::int16_t rc = db::db_delete(file, index);
        write_report(fd, {1, 1, l.id, l.version, rc});
        continue;
      }
      const bool relocate = op >= 85;
      const std::int32_t version = l.version + 1;
      const std::uint32_t sequence = relocate ? static_cast<std::uint32_t>(l.id * 64 + version) : load<std::uint32_t>(l.record, 35);
      Bytes next = crash_record(l.id, version, sequence, record_size(l.id));
      if (next.size() != l.record.size()) {
        // Only same-length updates are allowed; keep the record as it was.
        live.push_back(std::move(l));
        continue;
      }
      write_report(fd, {0, relocate ? 3 : 2, l.id, version, 0});
      std::int16_t rc = db::db_update(file, index, next, old, true);
      write_report(fd, {1, relocate ? 3 : 2, l.id, version, rc});
      if (rc == 0 || rc == 1) live.push_back({l.id, version, next});
    }
  }

};

// Applies the child's reports to what each record may be.
void apply_report(Possible& possible, const Report& r) {
  if (r.op == 4) return;  // a pack keeps every live record as it is
  auto& v = possible[r.id];
  if (r.phase == 0) {
    if (r.op == 0) v = {absent, 0};
    if (r.op == 1) v = {r.version, absent};
    if (r.op == 2) v = {r.version - 1, r.version};
    if (r.op == 3) v = {r.version - 1, r.version, absent};
    return;
  }
  const bool ok = r.rc == 0 || (r.op == 3 && r.rc == 1);
  if (!ok) return;  // a failed operation may have done part of its work
  if (r.op == 0) v = {0};
  if (r.op == 1) v = {absent};
  if (r.op == 2 || r.op == 3) v = {r.version};
}

TEST_F(CrashTest, KilledAtRandomMomentsLosesNoCompletedWork) {
  const char* rounds_setting = std::getenv("KVDB_CRASH_ROUNDS");
  const int rounds = rounds_setting ? std::max(1, std::atoi(rounds_setting)) : 40;
  std::int16_t index = -1;
  ASSERT_GE(create_object_db(index), 0);
  db::db_shutdown();
  ASSERT_EQ(db::db_init(), 0);
  Possible possible;
  std::vector<Live> live;
  std::uint64_t next_id = 1;
  std::mt19937 rng(777);
  int reports = 0;
  for (int round = 0; round < rounds; ++round) {
    // Every third child also has one I/O call fail; some have the disk die.
    long fail_at = round % 3 == 2 ? static_cast<long>(1 + rng() % 4000) : -1;
    bool fail_after = round % 6 == 5;
    unsigned seed = static_cast<unsigned>(rng());
    const bool killed = run_and_kill<Report>(
        [&](int fd) { run_child(live, next_id, seed, fd, fail_at, fail_after); },
        std::chrono::microseconds(1000 + rng() % 30000), [&](const Report& r) {
          apply_report(possible, r);
          if (r.op == 0) next_id = std::max(next_id, r.id + 1);
          ++reports;
        });
    ASSERT_TRUE(killed) << "the child ended by itself";
    live = check_after_crash(possible);
    if (HasFailure()) FAIL() << "after round " << round;
  }
  EXPECT_GT(reports, 1000);
}

// The fixed workload stopped at every one of its I/O calls, as when the
// machine stops there; and with only that call failing, as when a full disk
// has room again, the workload carrying on and closing the database.
TEST_F(CrashTest, StoppingOrFailingAtEveryIoCallOfAWorkloadLosesNothingCompleted) {
  // The workload: adds that split leaves and branches, deletes, a
  // relocating update, a pack, more adds, the last two a record of 382
  // bytes and one of 132 (so that what a failed write of the longer one
  // leaves would lie past the shorter one's end).
  auto workload = [&](Possible& possible) {
    std::int16_t index = -1;
    int file = create_object_db(index);
    if (file < 0) return;
    Bytes buffer(512), old(512);
    std::vector<Bytes> added;
    for (std::uint64_t id = 1; id <= 40; ++id) {
      Bytes r = crash_record(id, 0, static_cast<std::uint32_t>(id), record_size(id));
      possible[id] = {absent, 0};
      if (db::db_add(file, r) == 0) possible[id] = {0};
      added.push_back(r);
    }
    for (std::uint64_t id = 2; id <= 40; id += 3) {
      const Bytes& r = added[id - 1];
      if (db::rec_find(file, index, Bytes(r.begin(), r.begin() + 39), buffer) || payload_of(buffer).id != id) continue;
      possible[id].insert(absent);
      if (db::db_delete(file, index) == 0) possible[id] = {absent};
    }
    const Bytes& r = added[0];
    if (db::rec_find(file, index, Bytes(r.begin(), r.begin() + 39), buffer) == 0 && payload_of(buffer).id == 1) {
      Bytes moved = crash_record(1, 1, 999, r.size());
      possible[1] = {0, 1, absent};
      if (db::db_update(file, index, moved, old, true) == 1) possible[1] = {1};
    }
    std::int32_t removed;
    db::db_pack(file, buffer, removed);
    for (std::uint64_t id : {41, 42, 43, 73, 74}) {
      possible[id] = {absent, 0};
      if (db::db_add(file, crash_record(id, 0, static_cast<std::uint32_t>(id), record_size(id))) == 0)
        possible[id] = {0};
    }
  };
  FaultyIo counter;
  db::set_file_io(&counter);
  Possible clean;
  workload(clean);
  db::db_shutdown();
  db::set_file_io(nullptr);
  const long total = counter.calls;
  ASSERT_GT(total, 200);
  for (const bool stop : {true, false}) {
    for (long k = 1; k <= total; ++k) {
      std::filesystem::remove_all(dir);
      std::filesystem::create_directory(dir);
      ASSERT_EQ(db::db_init(), 0);
      FaultyIo faulty;
      faulty.fail_at = k;
      faulty.fail_after = stop;
      db::set_file_io(&faulty);
      Possible possible;
      workload(possible);
      db::db_shutdown();
      db::set_file_io(nullptr);
      ASSERT_EQ(db::db_init(), 0);
      // Stopped before the database existed, there is nothing to check.
      if (std::filesystem::exists(path(data_name))) check_after_crash(possible);
      db::db_shutdown();
      if (HasFailure()) FAIL() << (stop ? "stopping at" : "failing") << " I/O call " << k << " of " << total;
    }
  }
  ASSERT_EQ(db::db_init(), 0);
}

}  // namespace
}  // namespace dbtest

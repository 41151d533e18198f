// Crash test over transactions. A child process saves objects the way the
// object store does, one transaction each: an owner record updated in
// place, its sub-records deleted and written anew (their number and sizes
// change with every version), now and then a pack inside the same
// transaction. It reports each save before it begins and after its commit
// returns; the parent kills it with SIGKILL at a random moment. After every
// kill the database is opened (which rolls back a transaction left
// half-done): every object is whole in one version, either the last whose
// commit returned or the one whose save was under way, the full check
// passes, and no journal stays. KVDB_CRASH_ROUNDS sets the number of kills
// (the long run: cmake --build build --target db-crash-long).
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <unistd.h>

#include "support.h"

namespace dbtest {
namespace {

constexpr int object_count = 8;

std::string object_name(int k) { return "OBJ" + std::to_string(k); }
std::uint32_t sub_records(std::int32_t version) { return 2 + static_cast<std::uint32_t>(version * 7) % 9; }
std::size_t sub_size(std::int32_t version, std::uint32_t sequence) {
  return 128 + (sequence * 37 + static_cast<std::uint32_t>(version)) % 257;
}

// Every record of an object carries its object and version after the key.
Bytes object_part(int k, std::int32_t version, std::int16_t type, std::uint32_t sequence, std::size_t size) {
  Bytes r = object_record(type, object_name(k), sequence, size, std::byte((version + static_cast<int>(sequence)) & 0xFF));
  std::memcpy(r.data() + 39, &k, 4);
  std::memcpy(r.data() + 43, &version, 4);
  return r;
}
Bytes owner(int k, std::int32_t version) { return object_part(k, version, 0, 0, 256); }
Bytes sub(int k, std::int32_t version, std::uint32_t sequence) {
  return object_part(k, version, 50, sequence, sub_size(version, sequence));
}

// Saves version `version` of object k in one transaction: 0, or the first error.
std::int16_t save(int file, std::int16_t index, int k, std::int32_t version, bool pack) {
  Bytes buffer(512), old(512);
  db::Transaction tx(file);
  if (tx.begun()) return tx.begun();
  if (std::int16_t rc = db::rec_find(file, index, key_of(0, object_name(k), 0), buffer)) return rc;
  if (std::int16_t rc = db::db_update(file, index, owner(k, version), old, false)) return rc;
  const Bytes name = key_of(50, object_name(k), 0);
  for (std::int16_t rc = db::rec_find_ge(file, index, name, buffer);
       rc == 0 && std::equal(name.begin(), name.begin() + 35, buffer.begin());
       rc = db::rec_next(file, index, buffer))
    if (std::int16_t d = db::db_delete(file, index)) return d;
  for (std::uint32_t s = 1; s <= sub_records(version); ++s)
    if (std::int16_t rc = db::db_add(file, sub(k, version, s))) return rc;
  if (pack) {
    std::int32_t removed = 0;
    if (std::int16_t rc = db::db_pack(file, buffer, removed)) return rc;
  }
  return tx.commit();
}

struct Report {
  int phase;  // 0 before the save begins, 1 after its commit returned
  int object;
  std::int32_t version;
};

class TransactionCrashTest : public DbTest {
 protected:
  // The version object k is in, or -1 when its records are not one whole
  // version.
  std::int32_t version_found(int file, std::int16_t index, int k) {
    Bytes buffer(512);
    if (db::rec_find(file, index, key_of(0, object_name(k), 0), buffer)) return -1;
    std::int32_t version;
    std::memcpy(&version, buffer.data() + 43, 4);
    if (!std::equal(buffer.begin(), buffer.begin() + 256, owner(k, version).begin())) return -1;
    const Bytes name = key_of(50, object_name(k), 0);
    std::uint32_t count = 0;
    for (std::int16_t rc = db::rec_find_ge(file, index, name, buffer);
         rc == 0 && std::equal(name.begin(), name.begin() + 35, buffer.begin());
         rc = db::rec_next(file, index, buffer)) {
      const Bytes expected = sub(k, version, ++count);
      if (count > sub_records(version) || !std::equal(expected.begin(), expected.end(), buffer.begin())) return -1;
    }
    return count == sub_records(version) ? version : -1;
  }

  [[noreturn]] void run_child(std::vector<std::int32_t> versions, unsigned seed, int fd) {
    std::mt19937 rng(seed);
    std::int16_t index = -1;
    const int file = open_object_db(index);
    if (file < 0 || index < 0) _exit(2);
    for (;;) {
      const int k = static_cast<int>(rng() % object_count);
      const std::int32_t version = versions[static_cast<std::size_t>(k)] + 1;
      Report r{0, k, version};
      if (::write(fd, &r, sizeof r) != static_cast<ssize_t>(sizeof r)) _exit(3);
      if (save(file, index, k, version, rng() % 8 == 0)) _exit(4);
      r.phase = 1;
      if (::write(fd, &r, sizeof r) != static_cast<ssize_t>(sizeof r)) _exit(3);
      versions[static_cast<std::size_t>(k)] = version;
    }
  }
};

TEST_F(TransactionCrashTest, KilledAtRandomMomentsEveryObjectIsWholeAndEveryCommitStays) {
  const char* rounds_setting = std::getenv("KVDB_CRASH_ROUNDS");
  const int rounds = rounds_setting ? std::max(1, std::atoi(rounds_setting)) : 40;
  std::int16_t index = -1;
  int file = create_object_db(index);
  ASSERT_GE(file, 0);
  {
    db::Transaction tx(file);
    for (int k = 0; k < object_count; ++k) {
      ASSERT_EQ(db::db_add(file, owner(k, 0)), 0);
      for (std::uint32_t s = 1; s <= sub_records(0); ++s) ASSERT_EQ(db::db_add(file, sub(k, 0, s)), 0);
    }
    ASSERT_EQ(tx.commit(), 0);
  }
  db::db_shutdown();
  ASSERT_EQ(db::db_init(), 0);

  std::vector<std::int32_t> committed(object_count, 0);
  std::mt19937 rng(4242);
  int saves = 0, killed_inside = 0;
  for (int round = 0; round < rounds; ++round) {
    std::vector<std::int32_t> under_way(object_count, -1);
    const unsigned seed = static_cast<unsigned>(rng());
    const bool killed = run_and_kill<Report>(
        [&](int fd) { run_child(committed, seed, fd); }, std::chrono::microseconds(500 + rng() % 20000),
        [&](const Report& r) {
          const auto k = static_cast<std::size_t>(r.object);
          if (r.phase == 0) {
            under_way[k] = r.version;
          } else {
            committed[k] = r.version;
            under_way[k] = -1;
            ++saves;
          }
        });
    ASSERT_TRUE(killed) << "the child ended by itself";

    file = open_object_db(index);
    ASSERT_GE(file, 0) << "after round " << round;
    EXPECT_FALSE(std::filesystem::exists(journal())) << "after round " << round;
    for (int k = 0; k < object_count; ++k) {
      const auto at = static_cast<std::size_t>(k);
      const std::int32_t found = version_found(file, index, k);
      EXPECT_TRUE(found == committed[at] || (under_way[at] >= 0 && found == under_way[at]))
          << "object " << k << " found in version " << found << ", last committed " << committed[at]
          << ", under way " << under_way[at] << ", after round " << round;
      killed_inside += under_way[at] >= 0;
      committed[at] = found;
    }
    std::string problem;
    EXPECT_EQ(db::db_check(file, &problem), 0) << problem << ", after round " << round;
    ASSERT_EQ(db::db_close(file), 0);
    if (HasFailure()) FAIL() << "after round " << round;
  }
  std::printf("%d kills, %d saves committed, %d kills inside a save\n", rounds, saves, killed_inside);
  // How many saves a child commits before its kill depends on the
  // machine's load (each commit waits for the disk); some must have been,
  // so that the rounds checked that a commit stays.
  EXPECT_GT(saves, 0);
  EXPECT_GT(killed_inside, rounds / 2) << "kills that stopped a save half way";
}

}  // namespace
}  // namespace dbtest

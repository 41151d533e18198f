// Opening checks cheaply and reads no record; what an add stopped outside a
// transaction leaves is cut off at open; a header that disagrees with the
// records is damage: open fails and writes nothing, the full check names
// it, and the repair gives back every record; a pack stopped at any file
// call leaves the old database or the new one; the node cache spares the
// file calls of finds and of a transaction's adds.
#include <filesystem>
#include <functional>

#include "support.h"

namespace dbtest {
namespace {

namespace fs = std::filesystem;

using OpenCheckTest = DbTest;

template <typename T>
void put_at(Bytes& bytes, std::size_t offset, T value) {
  std::memcpy(bytes.data() + offset, &value, sizeof value);
}

// Positions of the records of a file written by `build` below.
std::int32_t record_at(int k) { return 20 + k * (3 + 128); }

TEST_F(OpenCheckTest, ADamagedHeaderIsReportedAndTheRepairDropsNoRecord) {
  // 360 records, every ninth deleted.
  std::int16_t index = -1;
  int file = create_object_db(index);
  for (std::uint32_t s = 0; s < 360; ++s) {
    ASSERT_EQ(db::db_add(file, object_record(50, "R" + std::to_string(s % 9), s, 128, std::byte(s))), 0);
    if (s % 9 == 0) {
      ASSERT_EQ(db::db_delete(file, index), 0);
    }
  }
  const std::vector<Bytes> all = walk(file, index, 128);
  ASSERT_EQ(all.size(), 320u);
  ASSERT_EQ(db::db_close(file), 0);
  const auto intact = files();

  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
    std::int16_t open;   // db_open_set's answer, 0 when it opens
    bool check_finds;    // when it opens: the full check reports the damage
  };
  const Case cases[] = {
      {"end of data set back", [](Bytes& d) { put_at<std::int32_t>(d, 16, record_at(269)); }, db::err::damaged, true},
      {"end of data and counts set back together",
       [](Bytes& d) {
         put_at<std::int32_t>(d, 4, 269);
         put_at<std::int32_t>(d, 8, 30);
         put_at<std::int32_t>(d, 16, record_at(269));
       },
       db::err::damaged, true},
      {"record count one short", [](Bytes& d) { put_at<std::int32_t>(d, 4, 359); }, 0, true},
      {"deleted count one short", [](Bytes& d) { put_at<std::int32_t>(d, 8, 39); }, 0, true},
      {"deleted count above the record count", [](Bytes& d) { put_at<std::int32_t>(d, 8, 400); }, db::err::header_read,
       true},
      {"end of data beyond the file", [](Bytes& d) { put_at<std::int32_t>(d, 16, record_at(400)); },
       db::err::header_read, true},
      {"no damage", [](Bytes&) {}, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes data = intact.first;
    c.damage(data);
    write_file(path(data_name), data);
    write_file(path(index_name), intact.second);
    file = open_object_db(index);
    if (c.open) {
      EXPECT_EQ(file, c.open);
      EXPECT_TRUE(files() == std::pair(data, intact.second)) << "a failed open writes nothing";
    } else {
      ASSERT_GE(file, 0);
      std::string problem;
      EXPECT_EQ(db::db_check(file, &problem), c.check_finds ? db::err::damaged : 0);
      EXPECT_EQ(problem.empty(), !c.check_finds) << problem;
      ASSERT_EQ(db::db_close(file), 0);
    }
    db::RepairReport report;
    ASSERT_EQ(repair_object_db(&report), 0);
    EXPECT_EQ(report.records, 360);
    EXPECT_EQ(report.deleted, 40);
    EXPECT_EQ(report.bytes_cut, 0);
    EXPECT_TRUE(files() == intact) << "the repair writes the database as it was";
    file = open_object_db(index);
    ASSERT_GE(file, 0);
    EXPECT_TRUE(walk(file, index, 128) == all);
    EXPECT_EQ(db::db_check(file), 0);
    ASSERT_EQ(db::db_close(file), 0);
  }
}

TEST_F(OpenCheckTest, WhatAnAddStoppedOutsideATransactionLeavesIsCutOffAtOpen) {
  std::int16_t index = -1;
  int file = create_object_db(index);
  for (std::uint32_t s = 0; s < 10; ++s) ASSERT_EQ(db::db_add(file, object_record(60, "A", s, 128)), 0);
  ASSERT_EQ(db::db_close(file), 0);
  const auto ten = files();
  // The eleventh add with its index, but not the data file's header.
  file = open_object_db(index);
  ASSERT_EQ(db::db_add(file, object_record(60, "A", 10, 128)), 0);
  ASSERT_EQ(db::db_close(file), 0);
  const Bytes eleven = read_file(path(data_name));
  const Bytes record(eleven.begin() + record_at(10), eleven.end());
  const Bytes eleven_index = read_file(path(index_name));

  struct Case {
    const char* what;
    Bytes tail;
    bool index_has_it;
    std::int16_t open;
  };
  Bytes two = record;
  two.insert(two.end(), record.begin(), record.end());
  const Case cases[] = {
      {"a head cut short", Bytes(record.begin(), record.begin() + 2), false, 0},
      {"a record cut short", Bytes(record.begin(), record.begin() + 60), false, 0},
      {"a whole record", record, false, 0},
      {"a whole record with its key in the index", record, true, 0},
      {"two records", two, false, db::err::damaged},
      {"a deleted record", [&] { Bytes d = record; d[0] = std::byte{'d'}; return d; }(), false, db::err::damaged},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes data = ten.first;
    data.insert(data.end(), c.tail.begin(), c.tail.end());
    write_file(path(data_name), data);
    write_file(path(index_name), c.index_has_it ? eleven_index : ten.second);
    file = open_object_db(index);
    if (c.open) {
      EXPECT_EQ(file, c.open);
      EXPECT_EQ(read_file(path(data_name)), data);
      continue;
    }
    ASSERT_GE(file, 0);
    EXPECT_EQ(walk(file, index).size(), 10u);
    EXPECT_EQ(db::db_check(file), 0);
    ASSERT_EQ(db::db_close(file), 0);
    EXPECT_TRUE(files() == ten);
  }
}

// A pack stopped at any of its file calls (every call failing from there
// on, as when the machine stops) leaves, once opened again, the old files
// or the packed ones byte for byte.
TEST_F(OpenCheckTest, APackStoppedAtAnyCallLeavesTheOldOrTheNewDatabase) {
  auto build = [&] {
    std::int16_t index = -1;
    int file = create_object_db(index);
    for (std::uint32_t s = 0; s < 60; ++s) {
      EXPECT_EQ(db::db_add(file, object_record(60, "P" + std::to_string(s % 3), s, 200)), 0);
      if (s % 3 == 0) {
        EXPECT_EQ(db::db_delete(file, index), 0);
      }
    }
    return file;
  };
  Bytes buffer(256);
  std::int32_t removed = 0;
  int file = build();
  ASSERT_EQ(db::db_close(file), 0);
  const auto old = files();
  db::db_shutdown();
  ASSERT_EQ(db::db_init(), 0);
  std::int16_t index = -1;
  file = open_object_db(index);
  FaultyIo counter;
  db::set_file_io(&counter);
  ASSERT_EQ(db::db_pack(file, buffer, removed), 0);
  db::set_file_io(nullptr);
  ASSERT_EQ(db::db_close(file), 0);
  const auto packed = files();
  ASSERT_LT(packed.first.size(), old.first.size());
  int saw_old = 0, saw_new = 0;
  for (long k = 1; k <= counter.calls; ++k) {
    db::db_shutdown();
    ASSERT_EQ(db::db_init(), 0);
    write_file(path(data_name), old.first);
    write_file(path(index_name), old.second);
    file = open_object_db(index);
    FaultyIo stop;
    stop.fail_at = k;
    stop.fail_after = true;
    db::set_file_io(&stop);
    const std::int16_t rc = db::db_pack(file, buffer, removed);
    db::db_shutdown();
    db::set_file_io(nullptr);
    ASSERT_EQ(db::db_init(), 0);
    file = open_object_db(index);
    ASSERT_GE(file, 0) << "stopped at call " << k;
    ASSERT_EQ(db::db_close(file), 0);
    const auto now = files();
    EXPECT_FALSE(fs::exists(journal()));
    if (rc == 0) {
      EXPECT_TRUE(now == packed) << "stopped at call " << k;
    } else {
      EXPECT_TRUE(now == old || now == packed) << "stopped at call " << k;
    }
    saw_old += now == old;
    saw_new += now == packed;
  }
  EXPECT_GT(saw_old, 0);
  EXPECT_GT(saw_new, 0);
}

TEST_F(OpenCheckTest, OpenReadsNoRecordAndTheCacheSparesFileCalls) {
  std::int16_t index = -1;
  int file = create_object_db(index);
  ASSERT_EQ(db::db_begin(file), 0);
  for (std::uint32_t s = 0; s < 2000; ++s)
    ASSERT_EQ(db::db_add(file, object_record(static_cast<std::int16_t>(s % 7), "C" + std::to_string(s % 50), s, 128)), 0);
  ASSERT_EQ(db::db_commit(file), 0);
  ASSERT_EQ(db::db_close(file), 0);

  FaultyIo counter;
  db::set_file_io(&counter);
  file = open_object_db(index);
  ASSERT_GE(file, 0);
  // Journal check, data file tag and header, index tag, header, parts and
  // root: a handful of calls, however many records.
  EXPECT_LE(counter.calls, 16);
  Bytes buffer(256);
  const Bytes key = key_of(3, "C3", 1053);
  ASSERT_EQ(db::rec_find(file, index, key, buffer), 0);
  const long cold = counter.calls;
  ASSERT_EQ(db::rec_find(file, index, key, buffer), 0);
  EXPECT_EQ(counter.calls - cold, 2) << "a find in cached nodes is one positioned read";
  ASSERT_EQ(db::db_begin(file), 0);
  const long before_adds = counter.calls;
  for (std::uint32_t s = 5000; s < 5100; ++s) ASSERT_EQ(db::db_add(file, object_record(3, "C3", s, 128)), 0);
  EXPECT_LT(counter.calls - before_adds, 20) << "adds inside a transaction wait for the commit";
  ASSERT_EQ(db::db_commit(file), 0);
  db::set_file_io(nullptr);
  EXPECT_EQ(db::db_check(file), 0);
}

}  // namespace
}  // namespace dbtest

// The error codes of failing file I/O. Each operation of the table runs
// once for every file call it makes, with that one call failing; the codes
// that come back must be exactly the operation's codes for its seeks,
// reads, writes, creates, opens, flushes, cuts and closes, and a create that
// fails leaves no file behind. Opening an index whose root cannot be read
// rebuilds it from the data file instead. Pack, commit and rollback do not
// check their closes of the journal they are done with. Then a transaction runs once for every file
// call it makes, that call failing: rolled back, both files are what they
// were before it, byte for byte; and when every call fails from there on, as
// when the machine stops, opening the files again gives them as they were
// before or, if the commit returned, as it left them.
#include <filesystem>
#include <functional>
#include <set>

#include "support.h"

namespace dbtest {
namespace {

using IoFailureTest = DbTest;

struct IoCase {
  const char* what;
  std::function<void()> setup;          // runs on the real file system
  std::function<std::int16_t()> run;    // runs with one call failing
  std::set<std::int16_t> codes;         // every code that a failing call gives
  const char* must_not_exist = nullptr; // a file that no failure leaves behind
  bool may_rebuild = false;             // a failing read of the tree rebuilds it instead
  bool closes_count = true;             // false: its closes are of files it is done with
};

TEST_F(IoFailureTest, EveryFailingCallGivesItsOwnCode) {
  using namespace db::err;
  int file = -1;
  std::int16_t index = -1;
  Bytes buffer(40000), old(40000);
  bool deleted = false;
  auto data_only = [&] { file = db::db_create(path("D"), -1); };
  auto with_records = [&](int count) {
    return [&, count] {
      file = create_object_db(index);
      for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(count); ++s)
        ASSERT_EQ(db::db_add(file, object_record(50, "IO", s, 128)), 0);
    };
  };
  auto with_records_reopened = [&](int count) {
    return [&, count] {
      with_records(count)();
      ASSERT_EQ(db::db_close(file), 0);
      file = open_object_db(index);  // no node cached
    };
  };
  const IoCase cases[] = {
      {.what = "create",
       .setup = [] {},
       .run = [&] { return db::db_create(path("D"), -1); },
       .codes = {create_failed, tag_seek, tag_write, header_seek, header_write},
       .must_not_exist = "D"},
      {.what = "open",
       .setup = [&] { data_only(); db::db_close(file); },
       .run = [&] { return db::db_open(path("D")); },
       .codes = {open_failed, tag_read_seek, tag_read, header_read}},
      {.what = "add of a small record",
       .setup = data_only,
       .run = [&] { return db::db_add(file, Bytes(300, std::byte{1})); },
       .codes = {end_seek, record_head_write, header_seek, header_write}},
      {.what = "add of a record in two pieces",
       .setup = data_only,
       .run = [&] { return db::db_add(file, Bytes(40000, std::byte{1})); },
       .codes = {end_seek, record_head_write, record_write, header_seek, header_write}},
      {.what = "read of a record in two pieces",
       .setup = [&] { data_only(); ASSERT_EQ(db::db_add(file, Bytes(40000, std::byte{1})), 0); },
       .run = [&] { return db::db_read_at(file, 20, buffer, deleted); },
       .codes = {record_head_seek, record_head_read, record_too_large, record_read}},
      {.what = "delete",
       .setup = with_records(3),
       .run = [&] { return db::db_delete(file, index); },
       .codes = {record_head_seek, record_head_read, record_seek, record_head_write, header_seek, header_write}},
      {.what = "add that splits the root leaf",
       .setup = with_records(10),
       .run = [&] { return db::db_add(file, object_record(50, "IO", 99, 128)); },
       // New nodes, the changed leaf, the index header, the data header.
       .codes = {end_seek, record_head_write, header_seek, header_write, node_seek, node_write, index_header_seek,
                 index_header_write}},
      {.what = "next into a leaf not cached",
       .setup = [&] {
         with_records_reopened(11)();
         ASSERT_EQ(db::rec_find(file, index, key_of(50, "IO", 5), buffer), 0);
       },
       .run = [&] { return db::ix_next(file, index, buffer, deleted); },
       .codes = {node_read_seek, node_read, record_head_seek, record_head_read}},
      {.what = "index open",
       .setup = [&] { with_records(15)(); ASSERT_EQ(db::ix_close(file, index), 0); },
       .run = [&] { return db::ix_open(file, path(index_name), 'y'); },
       .codes = {index_open_failed, bad_tag, index_header_read, part_read},
       .may_rebuild = true},
      {.what = "index create",
       .setup = data_only,
       .run = [&] { return db::ix_create(file, path("I"), 5, 'y', db::object_key_description); },
       .codes = {index_create_failed, index_header_seek, index_header_write, part_write, node_seek, node_write},
       .must_not_exist = "I"},
      {.what = "pack",
       .setup = [&] {
         with_records_reopened(12)();
         ASSERT_EQ(db::rec_first(file, index, buffer), 0);
         ASSERT_EQ(db::db_delete(file, index), 0);
       },
       .run = [&] {
         std::int32_t removed = 0;
         return db::db_pack(file, buffer, removed);
       },
       // In its own transaction: the journal, the records moved and read,
       // the new tree, the cuts, the headers, the flushes.
       .codes = {journal_create, journal_write, journal_read, record_head_seek, record_read, record_seek,
                 record_write, node_seek, node_write, index_header_seek, index_header_write, header_seek,
                 header_write, truncate_failed, sync_failed},
       .closes_count = false},
      {.what = "commit of adds that split",
       .setup = [&] {
         with_records_reopened(3)();
         ASSERT_EQ(db::db_begin(file), 0);
         for (std::uint32_t s = 10; s < 40; ++s) ASSERT_EQ(db::db_add(file, object_record(50, "IO", s, 128)), 0);
         ASSERT_EQ(db::rec_first(file, index, buffer), 0);
         ASSERT_EQ(db::db_delete(file, index), 0);
       },
       .run = [&] { return db::db_commit(file); },
       .codes = {journal_create, journal_write, journal_read, end_seek, record_write, record_seek, record_head_write,
                 node_seek, node_write, index_header_seek, index_header_write, header_seek, header_write,
                 sync_failed},
       .closes_count = false},  // the journal's, once it is removed
      {.what = "rollback after a journal went out",
       .setup = [&] {
         with_records_reopened(3)();
         ASSERT_EQ(db::db_begin(file), 0);
         ASSERT_EQ(db::rec_first(file, index, buffer), 0);
         ASSERT_EQ(db::db_delete(file, index), 0);
         std::int32_t removed = 0;
         ASSERT_EQ(db::db_pack(file, buffer, removed), 0);  // writes through the journal
       },
       .run = [&] { return db::db_rollback(file); },
       .codes = {journal_read, rollback_write},
       .closes_count = false},
      {.what = "close",
       .setup = [&] { with_records(1)(); },
       .run = [&] { return db::db_close(file); },
       .codes = {close_failed, index_close_failed}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::set<std::int16_t> seen;
    int rebuilt = 0;
    for (long k = 1;; ++k) {
      db::db_shutdown();
      std::filesystem::remove_all(dir);
      std::filesystem::create_directory(dir);
      ASSERT_EQ(db::db_init(), 0);
      c.setup();
      ASSERT_FALSE(HasFatalFailure());
      FaultyIo faulty;
      faulty.fail_at = k;
      faulty.closes_count = c.closes_count;
      db::set_file_io(&faulty);
      const std::int16_t rc = c.run();
      db::set_file_io(nullptr);
      if (faulty.calls < k) {
        EXPECT_GE(rc, 0) << "with no call failing";
        break;
      }
      if (rc >= 0) {
        ASSERT_TRUE(c.may_rebuild) << "call " << k << " failed unnoticed";
        // The rebuilt index holds every record.
        std::string problem;
        EXPECT_EQ(db::ix_verify(file, rc, &problem), 0) << problem;
        int walked = 0;
        for (std::int16_t r = db::rec_first(file, rc, buffer); r == 0; r = db::rec_next(file, rc, buffer)) ++walked;
        db::FileInfo info;
        ASSERT_EQ(db::db_info(file, info), 0);
        EXPECT_EQ(walked, info.record_count);
        ++rebuilt;
        continue;
      }
      seen.insert(rc);
      if (c.must_not_exist) {
        EXPECT_FALSE(std::filesystem::exists(path(c.must_not_exist))) << "call " << k;
      }
    }
    EXPECT_EQ(seen, c.codes);
    EXPECT_EQ(rebuilt > 0, c.may_rebuild);
  }
}

// A save as the object store makes it: adds that split, deletes, updates in
// place and with relocation, a pack, more adds; every call's error stops it.
std::int16_t transaction_workload(int file, std::int16_t index) {
  Bytes buffer(512), old(512);
  if (std::int16_t rc = db::db_begin(file)) return rc;
  for (std::uint32_t s = 100; s < 130; ++s)
    if (std::int16_t rc = db::db_add(file, object_record(70, "TX", s, 200, std::byte(s)))) return rc;
  for (std::uint32_t s = 0; s < 20; s += 3) {
    if (std::int16_t rc = db::rec_find(file, index, key_of(50, "BASE", s), buffer)) return rc;
    if (std::int16_t rc = db::db_delete(file, index)) return rc;
  }
  for (std::uint32_t s = 1; s < 20; s += 3) {
    if (std::int16_t rc = db::rec_find(file, index, key_of(50, "BASE", s), buffer)) return rc;
    Bytes changed(buffer.begin(), buffer.begin() + 160);
    changed[100] ^= std::byte{0xFF};
    if (s % 2) changed[35] ^= std::byte{0x40};  // a new sequence number: relocated
    if (std::int16_t rc = db::db_update(file, index, changed, old, true); rc < 0) return rc;
  }
  std::int32_t removed = 0;
  if (std::int16_t rc = db::db_pack(file, buffer, removed)) return rc;
  for (std::uint32_t s = 200; s < 215; ++s)
    if (std::int16_t rc = db::db_add(file, object_record(80, "TX", s, 300))) return rc;
  return db::db_commit(file);
}

TEST_F(IoFailureTest, ATransactionMeetingAFailingCallIsRolledBackWhole) {
  std::int16_t index = -1;
  int file = create_object_db(index);
  for (std::uint32_t s = 0; s < 20; ++s) ASSERT_EQ(db::db_add(file, object_record(50, "BASE", s, 160)), 0);
  ASSERT_EQ(db::db_close(file), 0);
  const auto before = files();
  file = open_object_db(index);
  FaultyIo counter;
  db::set_file_io(&counter);
  ASSERT_EQ(transaction_workload(file, index), 0);
  db::set_file_io(nullptr);
  ASSERT_EQ(db::db_close(file), 0);
  const auto after = files();
  ASSERT_GT(counter.calls, 50);
  for (bool machine_stops : {false, true}) {
    int failed = 0;
    for (long k = 1; k <= counter.calls; ++k) {
      SCOPED_TRACE((machine_stops ? "every call failing from call " : "call ") + std::to_string(k));
      db::db_shutdown();
      ASSERT_EQ(db::db_init(), 0);
      write_file(path(data_name), before.first);
      write_file(path(index_name), before.second);
      file = open_object_db(index);
      ASSERT_GE(file, 0);
      FaultyIo faulty;
      faulty.fail_at = k;
      faulty.fail_after = machine_stops;
      db::set_file_io(&faulty);
      const std::int16_t rc = transaction_workload(file, index);
      std::int16_t rolled_back = rc ? db::db_rollback(file) : 0;
      db::db_shutdown();
      db::set_file_io(nullptr);
      if (rc == 0) {
        EXPECT_TRUE(files() == after);
        continue;
      }
      ++failed;
      if (!machine_stops) {
        EXPECT_EQ(rolled_back, 0);
        EXPECT_TRUE(files() == before) << "rolled back after " << rc;
        EXPECT_FALSE(std::filesystem::exists(journal()));
        continue;
      }
      // The machine came back: opening recovers from the journal.
      ASSERT_EQ(db::db_init(), 0);
      file = open_object_db(index);
      ASSERT_GE(file, 0) << "after " << rc;
      ASSERT_EQ(db::db_close(file), 0);
      EXPECT_TRUE(files() == before) << "after " << rc;
      EXPECT_FALSE(std::filesystem::exists(journal()));
    }
    EXPECT_GT(failed, 50);
  }
  ASSERT_EQ(db::db_init(), 0);
}

}  // namespace
}  // namespace dbtest

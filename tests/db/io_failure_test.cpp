// The error codes of failing file I/O. Each operation of the table runs
// once for every file call it makes, with that one call failing; the codes
// that come back must be exactly the operation's codes for its seeks,
// reads, writes, creates, opens and closes, and a create that fails leaves
// no file behind. Opening an index whose tree cannot be read rebuilds it
// from the data file instead. A pack does not check its closes of the files
// it has replaced.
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
       // The new key is found again in its leaf after the split.
       .codes = {end_seek, record_head_write, header_seek, header_write, node_seek, node_write, index_header_seek,
                 index_header_write, node_read_seek, node_read}},
      {.what = "next into the second leaf",
       .setup = [&] { with_records(11)(); ASSERT_EQ(db::rec_find(file, index, key_of(50, "IO", 5), buffer), 0); },
       .run = [&] { return db::ix_next(file, index, buffer, deleted); },
       .codes = {node_read_seek, node_read, record_head_seek, record_head_read}},
      {.what = "index open",
       .setup = [&] { with_records(15)(); ASSERT_EQ(db::ix_close(file, index), 0); },
       .run = [&] { return db::ix_open(file, path(index_name), 'y'); },
       .codes = {index_open_failed, bad_tag, index_header_read, part_read, record_head_seek, record_read},
       .may_rebuild = true},
      {.what = "index create",
       .setup = data_only,
       .run = [&] { return db::ix_create(file, path("I"), 5, 'y', db::object_key_description); },
       .codes = {index_create_failed, index_header_seek, index_header_write, part_write, node_seek, node_write},
       .must_not_exist = "I"},
      {.what = "pack",
       .setup = [&] { with_records(12)(); ASSERT_EQ(db::db_delete(file, index), 0); },
       .run = [&] {
         std::int32_t removed = 0;
         return db::db_pack(file, buffer, removed);
       },
       // Its new files: create, tag, header, records, part descriptions,
       // nodes; the flushes and renames give -96.
       .codes = {create_failed, tag_seek, tag_write, header_seek, header_write, record_head_seek, record_read,
                 record_seek, record_write, index_create_failed, index_header_seek, index_header_write, part_write,
                 node_seek, node_write, node_read_seek, node_read, replace_failed},
       .closes_count = false},
      {.what = "close, after an add changed the index",
       .setup = [&] { with_records(1)(); },
       .run = [&] { return db::db_close(file); },
       .codes = {close_failed, index_header_seek, index_header_write, index_close_failed}},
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

}  // namespace
}  // namespace dbtest

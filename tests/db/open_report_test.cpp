// What db_open_set says it found and mended on the way (its OpenReport),
// which `korvane check` reports: a journal played back, an interrupted
// add's record cut off, an index rebuilt or made anew, and what disagrees
// in a damaged data file; and what stops a repair, with the record's place.
#include <functional>

#include "support.h"

namespace dbtest {
namespace {

using OpenReportTest = DbTest;

// T is named at the call, so a plain literal such as 0 is written at the field's own width. memcpy
// takes any offset, aligned or not, but nothing checks the end: offset + sizeof value must lie
// within bytes.
template <typename T>
void put_at(Bytes& bytes, std::size_t offset, T value) {
  std::memcpy(bytes.data() + offset, &value, sizeof value);
}

TEST_F(OpenReportTest, OpeningSaysWhatItMended) {
  std::int16_t index = -1;
  int file = create_object_db(index);
  for (std::uint32_t s = 0; s < 40; ++s) ASSERT_EQ(db::db_add(file, object_record(50, "O", s, 128)), 0);
  ASSERT_EQ(db::db_close(file), 0);
  const auto intact = files();
  // A stored record is a head of one status byte and two length bytes, then the 128 bytes of data,
  // so record k starts at 20 + k * 131.
  const std::size_t record = 3 + 128;

  struct Case {
    const char* what;
    std::function<void()> spoil;  // on the intact files
    bool played_back;
    std::int64_t cut;
    db::IndexOpened index;
  };
  const Case cases[] = {
      {"nothing to mend", [] {}, false, 0, db::IndexOpened::as_it_was},
      {"an interrupted add",
       [&] {
         // The head promises 128 bytes and only 60 follow, so the open has to cut 3 + 60 = 63
         // bytes.
         Bytes data = intact.first;
         const Bytes extra = object_record(50, "O", 99, 128);
         data.insert(data.end(), {std::byte{' '}, std::byte{128}, std::byte{0}});
         data.insert(data.end(), extra.begin(), extra.begin() + 60);  // cut short
         write_file(path(data_name), data);
       },
       false, 63, db::IndexOpened::as_it_was},
      {"an index out of step",
       [&] {
         Bytes ix = intact.second;
         put_at<std::int32_t>(ix, 4, 0);  // node count
         write_file(path(index_name), ix);
       },
       false, 0, db::IndexOpened::rebuilt},
      {"a missing index", [&] { std::filesystem::remove(path(index_name)); }, false, 0, db::IndexOpened::made},
      {"a journal left by a process that stopped",
       [&] {
         // The transaction is left open in a child process, so the parent's engine never holds
         // this file or its journal. _exit runs no exit handlers or static destructors that could
         // tidy up.
         const pid_t child = fork();
         if (child == 0) {
           std::int16_t ix = -1;
           const int f = open_object_db(ix);
           Bytes buffer(65536);
           std::int32_t removed = 0;
           // Each call must return 0 for the next to run. rec_first comes before db_delete because
           // the delete works on the current key.
           if (f < 0 || db::db_begin(f) || db::rec_first(f, ix, buffer) || db::db_delete(f, ix) ||
               db::db_pack(f, buffer, removed))
             _exit(1);
           _exit(0);  // the journal stays, the transaction half written
         }
         int status = 0;
         waitpid(child, &status, 0);
         ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
         ASSERT_TRUE(std::filesystem::exists(journal()));
       },
       true, 0, db::IndexOpened::as_it_was},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Both files are put back before each case, so no damage carries over from the one before.
    write_file(path(data_name), intact.first);
    write_file(path(index_name), intact.second);
    c.spoil();
    db::OpenReport report;
    const db::IndexDefinition def = db::object_index_definition(index, index_name);
    file = db::db_open_set(dir, data_name, std::span(&def, 1), &report);
    ASSERT_GE(file, 0);
    EXPECT_EQ(report.journal_played_back, c.played_back);
    EXPECT_EQ(report.bytes_cut, c.cut);
    EXPECT_EQ(report.indexes[0], c.index);
    EXPECT_EQ(walk(file, index).size(), 40u);
    EXPECT_EQ(db::db_check(file), 0);
    ASSERT_EQ(db::db_close(file), 0);
    // The data file must match byte for byte; the index is judged by its report entry, the walk
    // and the check.
    EXPECT_EQ(files().first, intact.first);
  }

  // Damage: the header's end of data set back over the last ten records.
  Bytes data = intact.first;
  // Record 30 would start at 20 + 30 * 131 = 3950. The header's count stays at 40, which is the
  // disagreement the problem text names.
  put_at<std::int32_t>(data, 16, static_cast<std::int32_t>(20 + 30 * record));
  write_file(path(data_name), data);
  write_file(path(index_name), intact.second);
  db::OpenReport report;
  const db::IndexDefinition def = db::object_index_definition(index, index_name);
  EXPECT_EQ(db::db_open_set(dir, data_name, std::span(&def, 1), &report), db::err::damaged);
  EXPECT_EQ(report.problem, "the header counts 40 records (0 deleted), the chain 30 (0 deleted)");
}

TEST_F(OpenReportTest, ARepairThatStopsSaysWhere) {
  std::int16_t index = -1;
  int file = create_object_db(index);
  for (std::uint32_t s = 0; s < 5; ++s) ASSERT_EQ(db::db_add(file, object_record(50, "P", s, 128)), 0);
  ASSERT_EQ(db::db_close(file), 0);
  Bytes data = read_file(path(data_name));
  // The status byte of the third record, at 20 + 2 * 131 = 282; 'X' is 0x58.
  data[20 + 2 * 131] = std::byte{'X'};
  write_file(path(data_name), data);
  db::RepairReport report;
  EXPECT_EQ(repair_object_db(&report), db::err::record_head_read);
  EXPECT_EQ(report.problem, "the record at 282 has the status byte 0x58, neither live nor deleted");
  // A repair that stops must leave the data file as it found it.
  EXPECT_EQ(read_file(path(data_name)), data);
}

}  // namespace
}  // namespace dbtest

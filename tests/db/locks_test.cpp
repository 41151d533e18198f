// Programs sharing one database: while another program has it open (a
// DatabaseLock stands for one: a lock on its own open file, as another
// process holds), every write and db_begin fails with err::in_use and
// changes nothing, while reads go on; a repair needs the files to itself; a
// second process never rolls back the first one's live journal; files
// removed or replaced since the open are refused at db_begin. And every
// error code of db.h has its own words.
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "support.h"

namespace dbtest {
namespace {

using LockTest = DbTest;

TEST_F(LockTest, AnotherProgramHavingTheDatabaseOpenStopsEveryWrite) {
  std::int16_t index = -1;
  int file = create_object_db(index);
  ASSERT_GE(file, 0);
  for (std::uint32_t s = 0; s < 20; ++s) ASSERT_EQ(db::db_add(file, object_record(50, "W", s)), 0);
  Bytes buffer(512), old(512);
  ASSERT_EQ(db::rec_first(file, index, buffer), 0);
  ASSERT_EQ(db::db_delete(file, index), 0);
  const auto before = files();

  db::DatabaseLock other;
  ASSERT_EQ(other.take(path(data_name), false), 0);
  std::int32_t removed = 0;
  EXPECT_EQ(db::db_begin(file), db::err::in_use);
  EXPECT_EQ(db::db_add(file, object_record(50, "W", 99)), db::err::in_use);
  ASSERT_EQ(db::rec_find(file, index, key_of(50, "W", 5), buffer), 0);
  EXPECT_EQ(db::db_delete(file, index), db::err::in_use);
  EXPECT_EQ(db::db_update(file, index, object_record(50, "W", 5, 256, std::byte{1}), old, true), db::err::in_use);
  EXPECT_EQ(db::db_pack(file, buffer, removed), db::err::in_use);
  EXPECT_EQ(db::ix_create(file, path("SECOND.III"), 5, 'y', db::object_key_description), db::err::in_use);
  EXPECT_EQ(files(), before);
  EXPECT_FALSE(std::filesystem::exists(path("SECOND.III")));
  EXPECT_EQ(walk(file, index).size(), 19u);  // reading goes on
  // An exclusive lock is had only by a program alone with the file.
  db::DatabaseLock third;
  EXPECT_EQ(third.take(path(data_name), true), db::err::in_use);

  other.release();
  ASSERT_EQ(db::db_begin(file), 0);
  ASSERT_EQ(db::db_add(file, object_record(50, "W", 99)), 0);
  ASSERT_EQ(db::db_commit(file), 0);
  // Back to shared after the commit: another reader is let in at once.
  EXPECT_EQ(other.take(path(data_name), false), 0);
  EXPECT_EQ(db::db_begin(file), db::err::in_use);
}

TEST_F(LockTest, RepairAndOpeningsThatWouldWriteNeedTheFilesToThemselves) {
  std::int16_t index = -1;
  int file = create_object_db(index);
  for (std::uint32_t s = 0; s < 5; ++s) ASSERT_EQ(db::db_add(file, object_record(50, "R", s)), 0);
  ASSERT_EQ(db::db_close(file), 0);
  // An interrupted add: one record after the end of data.
  Bytes data = read_file(path(data_name));
  const Bytes extra = object_record(50, "R", 9);
  data.insert(data.end(), {std::byte{' '}, std::byte{0}, std::byte{1}});  // live, 256 bytes
  data.insert(data.end(), extra.begin(), extra.end());
  write_file(path(data_name), data);
  const auto before = files();

  db::DatabaseLock other;
  ASSERT_EQ(other.take(path(data_name), false), 0);
  EXPECT_EQ(repair_object_db(), db::err::in_use);
  EXPECT_EQ(open_object_db(index), db::err::in_use);  // it would cut the record off
  EXPECT_EQ(files(), before);
  other.release();
  file = open_object_db(index);
  ASSERT_GE(file, 0);
  EXPECT_EQ(walk(file, index).size(), 5u);
}

// A child process, started before anything is open, waits for a byte on a
// pipe, then opens the database and ends with the code it got (0 opened).
struct Opener {
  pid_t pid = -1;
  int go = -1;
  Opener(const std::string& dir, const std::string& data_name, const std::string& index_name) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    pid = fork();
    if (pid == 0) {
      close(fds[1]);
      char byte;
      if (read(fds[0], &byte, 1) != 1) _exit(100);
      std::int16_t index = -1;
      const db::IndexDefinition def = db::object_index_definition(index, index_name);
      const std::int16_t rc = db::db_open_set(dir, data_name, std::span(&def, 1));
      _exit(rc >= 0 ? 0 : -rc % 256);
    }
    close(fds[0]);
    go = fds[1];
  }
  // Lets it open and answers the code it ended with.
  int run() {
    const char byte = 1;
    EXPECT_EQ(write(go, &byte, 1), 1);
    close(go);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST_F(LockTest, ASecondProcessNeverRollsBackTheFirstOnesLiveJournal) {
  std::int16_t index = -1;
  int file = create_object_db(index);
  for (std::uint32_t s = 0; s < 30; ++s) ASSERT_EQ(db::db_add(file, object_record(50, "J", s)), 0);
  ASSERT_EQ(db::db_close(file), 0);
  Opener second(dir, data_name, index_name);

  file = open_object_db(index);
  ASSERT_GE(file, 0);
  ASSERT_EQ(db::db_begin(file), 0);
  Bytes buffer(65536);
  ASSERT_EQ(db::rec_first(file, index, buffer), 0);
  ASSERT_EQ(db::db_delete(file, index), 0);
  std::int32_t removed = 0;
  ASSERT_EQ(db::db_pack(file, buffer, removed), 0);  // written through the journal
  ASSERT_TRUE(std::filesystem::exists(journal()));
  const auto during = files();
  const Bytes journal_bytes = read_file(journal());

  EXPECT_EQ(second.run(), -db::err::in_use);
  EXPECT_EQ(files(), during);
  EXPECT_EQ(read_file(journal()), journal_bytes);
  ASSERT_EQ(db::db_commit(file), 0);
  EXPECT_EQ(walk(file, index).size(), 29u);
}

TEST_F(LockTest, FilesRemovedOrReplacedSinceTheOpenAreRefusedAtBegin) {
  struct Case {
    const char* what;
    const char* file;   // "data" or "index"
    bool replace;       // another file put in its place; else it is removed
  };
  const Case cases[] = {
      {"data file removed", "data", false},
      {"data file replaced", "data", true},
      {"index file replaced", "index", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::int16_t index = -1;
    int file = create_object_db(index);
    ASSERT_EQ(db::db_add(file, object_record(50, "X", 1)), 0);
    const std::string target = path(std::string(c.file) == "data" ? data_name : index_name);
    const Bytes original = read_file(target);
    ASSERT_EQ(std::rename(target.c_str(), path("moved").c_str()), 0);
    if (c.replace) write_file(target, original);
    EXPECT_EQ(db::db_begin(file), db::err::file_replaced);
    if (c.replace) {
      EXPECT_EQ(read_file(target), original);
    }
    EXPECT_EQ(read_file(path("moved")), original);
    EXPECT_FALSE(std::filesystem::exists(journal()));
    db::db_close(file);
  }
}

TEST(ErrorText, EveryCodeOfTheHeaderHasItsOwnWords) {
  std::ifstream in(DB_HEADER);
  std::stringstream all;
  all << in.rdbuf();
  const std::string header = all.str();
  const std::regex code(R"(inline constexpr std::int16_t (\w+) = (-\d+);)");
  const std::string unknown(db::error_text(12345));
  std::set<int> seen;
  for (std::sregex_iterator it(header.begin(), header.end(), code), end; it != end; ++it) {
    const int value = std::stoi((*it)[2]);
    SCOPED_TRACE((*it)[1].str());
    EXPECT_TRUE(seen.insert(value).second) << "two names for " << value;
    EXPECT_NE(db::error_text(value), unknown);
  }
  EXPECT_GT(seen.size(), 80u);
  // The file each concerns, for the messages that name it.
  EXPECT_EQ(db::error_file(db::err::node_write), db::ErrorFile::index);
  EXPECT_EQ(db::error_file(db::err::journal_create), db::ErrorFile::journal);
  EXPECT_EQ(db::error_file(db::err::record_write), db::ErrorFile::data);
  EXPECT_EQ(db::error_file(db::err::key_not_found), db::ErrorFile::none);
}

}  // namespace
}  // namespace dbtest

// Transactions: the calls and their errors; rollback giving back both files
// byte for byte and commit writing exactly what the same calls write outside
// a transaction, with the node cache large and as small as one node; the
// journal byte for byte; a journal left over rolled back at open, a damaged
// or foreign one refused with nothing changed; temporary files never written
// through a planted link; a database set that could not be made leaving
// nothing behind.
#include <filesystem>
#include <functional>

#include "support.h"

namespace dbtest {
namespace {

namespace fs = std::filesystem;

class TransactionTest : public DbTest {
 protected:
  void TearDown() override {
    db::db_set_cache_size(0);
    DbTest::TearDown();
  }

  // The object database with 40 records of three kinds, closed.
  void build_base() {
    std::int16_t index = -1;
    int file = create_object_db(index);
    ASSERT_GE(file, 0);
    for (std::uint32_t s = 0; s < 40; ++s)
      ASSERT_EQ(db::db_add(file, object_record(static_cast<std::int16_t>(50 + 10 * (s % 3)), "B" + std::to_string(s % 4),
                                               s, 128 + 8 * (s % 5), std::byte(s))),
                0);
    ASSERT_EQ(db::db_close(file), 0);
  }

  void put_files(const std::pair<Bytes, Bytes>& f) {
    write_file(path(data_name), f.first);
    write_file(path(index_name), f.second);
  }
};

// A workload of calls on an open object database.
using Workload = std::function<void(int file, std::int16_t index)>;

void delete_every(int file, std::int16_t index, int step) {
  Bytes buffer(512);
  int n = 0;
  for (std::int16_t rc = db::rec_first(file, index, buffer); rc == 0; rc = db::rec_next(file, index, buffer))
    if (n++ % step == 0) {
      ASSERT_EQ(db::db_delete(file, index), 0);
    }
}

void add_many(int file, std::uint32_t from, std::uint32_t count) {
  for (std::uint32_t s = from; s < from + count; ++s)
    ASSERT_EQ(db::db_add(file, object_record(70, "ADD" + std::to_string(s % 7), s, 200, std::byte(s))), 0);
}

void update_some(int file, std::int16_t index, bool relocate) {
  Bytes buffer(512), old(512);
  for (std::uint32_t s = 1; s < 40; s += 4) {
    const Bytes key = key_of(static_cast<std::int16_t>(50 + 10 * (s % 3)), "B" + std::to_string(s % 4), s);
    // A deleted record's find lands on the next live one.
    if (db::rec_find(file, index, key, buffer) != 0 || !std::equal(key.begin(), key.end(), buffer.begin())) continue;
    Bytes changed = buffer;
    changed.resize(128 + 8 * (s % 5));
    changed[100] ^= std::byte{0xFF};
    if (relocate) changed[36] ^= std::byte{1};  // a new sequence number: a new key
    ASSERT_EQ(db::db_update(file, index, changed, old, relocate), relocate ? 1 : 0);
  }
}

void pack(int file) {
  Bytes buffer(512);
  std::int32_t removed = 0;
  ASSERT_EQ(db::db_pack(file, buffer, removed), 0);
}

const std::pair<const char*, Workload> workloads[] = {
    {"adds that split leaves and branches", [](int file, std::int16_t) { add_many(file, 100, 80); }},
    {"deletes", [](int file, std::int16_t index) { delete_every(file, index, 3); }},
    {"updates in place", [](int file, std::int16_t index) { update_some(file, index, false); }},
    {"updates with relocation", [](int file, std::int16_t index) { update_some(file, index, true); }},
    {"deletes and a pack",
     [](int file, std::int16_t index) {
       delete_every(file, index, 2);
       pack(file);
     }},
    {"adds, deletes, updates, a pack, adds",
     [](int file, std::int16_t index) {
       add_many(file, 100, 30);
       delete_every(file, index, 4);
       update_some(file, index, false);
       update_some(file, index, true);
       pack(file);
       add_many(file, 200, 25);
       delete_every(file, index, 5);
     }},
};

TEST_F(TransactionTest, RollbackGivesBackBothFilesAndCommitWritesWhatPlainCallsWrite) {
  build_base();
  ASSERT_FALSE(HasFatalFailure());
  const auto base = files();
  for (std::size_t cache : {std::size_t{0}, std::size_t{553}}) {
    db::db_set_cache_size(cache);
    for (const auto& [what, work] : workloads) {
      SCOPED_TRACE(std::string(what) + (cache ? ", cache of one node" : ""));
      // The same calls outside a transaction.
      put_files(base);
      std::int16_t index = -1;
      int file = open_object_db(index);
      ASSERT_GE(file, 0);
      work(file, index);
      ASSERT_FALSE(HasFatalFailure());
      const std::vector<Bytes> after = walk(file, index, 128);
      ASSERT_EQ(db::db_close(file), 0);
      const auto plain = files();

      put_files(base);
      file = open_object_db(index);
      const std::vector<Bytes> before = walk(file, index, 128);
      ASSERT_EQ(db::db_begin(file), 0);
      work(file, index);
      ASSERT_FALSE(HasFatalFailure());
      EXPECT_TRUE(walk(file, index, 128) == after) << "reads inside the transaction see its changes";
      std::string problem;
      EXPECT_EQ(db::ix_verify(file, index, &problem), 0) << problem;
      ASSERT_EQ(db::db_rollback(file), 0);
      EXPECT_TRUE(files() == base) << "rollback gives back both files";
      EXPECT_FALSE(fs::exists(journal()));
      EXPECT_TRUE(walk(file, index, 128) == before);
      EXPECT_EQ(db::ix_verify(file, index, &problem), 0) << problem;

      ASSERT_EQ(db::db_begin(file), 0);
      work(file, index);
      ASSERT_EQ(db::db_commit(file), 0);
      EXPECT_FALSE(fs::exists(journal()));
      EXPECT_TRUE(walk(file, index, 128) == after);
      ASSERT_EQ(db::db_close(file), 0);
      EXPECT_TRUE(files() == plain) << "commit writes what the plain calls write";
      ASSERT_EQ(db::db_check(open_object_db(index), &problem), 0) << problem;
      db::db_shutdown();
      ASSERT_EQ(db::db_init(), 0);
    }
  }
}

TEST_F(TransactionTest, CallsAndTheirErrors) {
  std::int16_t index = -1;
  int file = create_object_db(index);
  ASSERT_EQ(file, 0);
  EXPECT_EQ(db::db_commit(file), db::err::no_transaction);
  EXPECT_EQ(db::db_rollback(file), db::err::no_transaction);
  EXPECT_EQ(db::db_begin(7), db::err::file_not_open);
  ASSERT_EQ(db::db_begin(file), 0);
  EXPECT_EQ(db::db_begin(file), db::err::transaction_active);
  EXPECT_EQ(db::ix_create(file, path("X.III"), 5, 'y', db::object_key_description), db::err::transaction_active);
  EXPECT_EQ(db::ix_open(file, path(index_name), 'y'), db::err::transaction_active);
  EXPECT_EQ(db::ix_close(file, index), db::err::transaction_active);
  EXPECT_EQ(db::db_check(file), db::err::transaction_active);
  db::FileInfo info;
  ASSERT_EQ(db::db_info(file, info), 0);
  EXPECT_TRUE(info.in_transaction);
  // A transaction that changed nothing writes nothing, not even a journal.
  const auto before = files();
  ASSERT_EQ(db::db_commit(file), 0);
  EXPECT_TRUE(files() == before);
  ASSERT_EQ(db::db_info(file, info), 0);
  EXPECT_FALSE(info.in_transaction);

  // Closing a file rolls its transaction back.
  ASSERT_EQ(db::db_begin(file), 0);
  add_many(file, 0, 30);
  ASSERT_EQ(db::db_close(file), 0);
  EXPECT_TRUE(files() == before);
  EXPECT_FALSE(fs::exists(journal()));

  // The guard rolls back unless committed.
  file = open_object_db(index);
  {
    db::Transaction tx(file);
    ASSERT_EQ(tx.begun(), 0);
    add_many(file, 0, 3);
  }
  EXPECT_TRUE(walk(file, index).empty());
  {
    db::Transaction tx(file);
    add_many(file, 0, 3);
    ASSERT_EQ(tx.commit(), 0);
  }
  EXPECT_EQ(walk(file, index).size(), 3u);

  // An index in another directory cannot be named by the journal.
  const db::KeyDescription by_type = {.types = {db::part_i16}, .offsets = {0}, .count = 1};
  fs::create_directory(path("sub"));
  ASSERT_EQ(db::ix_create(file, path("sub/TYPE.III"), 2, 'n', by_type), 1);
  EXPECT_EQ(db::db_begin(file), db::err::index_elsewhere);
}

// A failing call inside a transaction leaves it failed: only rollback helps,
// and afterwards the files are as before.
TEST_F(TransactionTest, AFailedCallLeavesOnlyRollback) {
  build_base();
  const auto base = files();
  std::int16_t index = -1;
  int file = open_object_db(index);
  ASSERT_EQ(db::db_begin(file), 0);
  add_many(file, 100, 5);
  // Validation errors change nothing and leave the transaction usable.
  EXPECT_EQ(db::db_add(file, Bytes{}), db::err::bad_write_length);
  Bytes buffer(512);
  ASSERT_EQ(db::rec_first(file, index, buffer), 0);
  ASSERT_EQ(db::db_delete(file, index), 0);
  EXPECT_EQ(db::db_delete(file, index), db::err::already_deleted);
  // A pack whose file calls all fail stops half way.
  FaultyIo dead;
  dead.fail_at = 1;
  dead.fail_after = true;
  db::set_file_io(&dead);
  std::int32_t removed = 0;
  EXPECT_LT(db::db_pack(file, buffer, removed), 0);
  db::set_file_io(nullptr);
  EXPECT_EQ(db::db_add(file, object_record(0, "X", 0)), db::err::transaction_failed);
  EXPECT_EQ(db::rec_first(file, index, buffer), db::err::transaction_failed);
  EXPECT_EQ(db::db_commit(file), db::err::transaction_failed);
  ASSERT_EQ(db::db_rollback(file), 0);
  EXPECT_TRUE(files() == base);
  EXPECT_EQ(walk(file, index).size(), 40u);
}

// The bits of CRC-32, written independently of the engine's table.
std::uint32_t bitwise_crc(const Bytes& bytes) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (std::byte b : bytes) {
    crc ^= std::to_integer<std::uint32_t>(b);
    for (int k = 0; k < 8; ++k) crc = crc & 1 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
  }
  return ~crc;
}

template <typename T>
void put(Bytes& out, T value) {
  const auto* p = reinterpret_cast<const std::byte*>(&value);
  out.insert(out.end(), p, p + sizeof value);
}

// Starts a transaction that deletes the record (60, "J", 1) and stops the
// machine right after the journal is in place, so that the journal stays.
class JournalTest : public TransactionTest {
 protected:
  void leave_journal() {
    std::int16_t index = -1;
    int file = create_object_db(index);
    for (std::uint32_t s = 0; s < 3; ++s) ASSERT_EQ(db::db_add(file, object_record(60, "J", s, 128)), 0);
    ASSERT_EQ(db::db_close(file), 0);
    before = files();
    file = open_object_db(index);
    Bytes buffer(256);
    ASSERT_EQ(db::db_begin(file), 0);
    ASSERT_EQ(db::rec_find(file, index, key_of(60, "J", 1), buffer), 0);
    ASSERT_EQ(db::db_delete(file, index), 0);
    FaultyIo stop;
    stop.fail_after_rename = true;
    db::set_file_io(&stop);
    EXPECT_LT(db::db_commit(file), 0);
    EXPECT_LT(db::db_rollback(file), 0);  // the machine is gone: the file is closed
    db::set_file_io(nullptr);
    ASSERT_TRUE(fs::exists(journal()));
    db::db_shutdown();
    ASSERT_EQ(db::db_init(), 0);
  }
  std::pair<Bytes, Bytes> before;
};

TEST_F(JournalTest, TheJournalByteForByteAndItsRollbackAtOpen) {
  leave_journal();
  ASSERT_FALSE(HasFatalFailure());
  // The header: tag, two files with their lengths and names; one seal over
  // two entries: the status byte of the second record and the data file's
  // header as they were.
  const std::int32_t second = 20 + 131;
  Bytes entries;
  auto entry = [&](std::uint8_t file, std::int64_t offset, const Bytes& original) {
    Bytes e;
    put(e, file);
    put(e, offset);
    put(e, static_cast<std::uint32_t>(original.size()));
    e.insert(e.end(), original.begin(), original.end());
    put(e, bitwise_crc(e));
    entries.insert(entries.end(), e.begin(), e.end());
  };
  entry(0, second, Bytes{std::byte{' '}});
  entry(0, 4, Bytes(before.first.begin() + 4, before.first.begin() + 20));
  Bytes header = {std::byte{0x10}, std::byte{'E'}, std::byte{'S'}, std::byte{'J'}};
  const std::uint16_t header_length = 8 + (10 + 5) + (10 + 5) + 4;
  put(header, std::uint16_t{2});
  put(header, header_length);
  for (const auto& [length, name] : {std::pair{before.first.size(), "T.DDD"}, std::pair{before.second.size(), "T.III"}}) {
    put(header, static_cast<std::int64_t>(length));
    put(header, std::uint16_t{5});
    for (const char* c = name; *c; ++c) header.push_back(std::byte(*c));
  }
  put(header, bitwise_crc(header));
  // The first seal slot: sequence 1 over everything; the second unwritten.
  Bytes seal;
  put(seal, std::uint32_t{1});
  put(seal, static_cast<std::int64_t>(header_length + 40 + entries.size()));
  put(seal, std::uint32_t{2});
  put(seal, bitwise_crc(seal));
  header.insert(header.end(), seal.begin(), seal.end());
  header.resize(header.size() + 20);
  header.insert(header.end(), entries.begin(), entries.end());
  EXPECT_EQ(read_file(journal()), header);

  // Opening rolls the transaction back and removes the journal.
  std::int16_t index = -1;
  int file = open_object_db(index);
  ASSERT_GE(file, 0);
  EXPECT_FALSE(fs::exists(journal()));
  EXPECT_EQ(walk(file, index, 128).size(), 3u);
  ASSERT_EQ(db::db_close(file), 0);
  EXPECT_TRUE(files() == before);
}

TEST_F(JournalTest, DamagedOrForeignJournalsAreRefusedAndNothingChanges) {
  struct Case {
    const char* what;
    std::function<void(Bytes& journal)> damage;
    std::int16_t result;
  };
  auto recrc_header = [](Bytes& j) {
    const std::uint16_t length = load<std::uint16_t>(j, 6);
    const std::uint32_t crc = bitwise_crc(Bytes(j.begin(), j.begin() + length - 4));
    std::memcpy(j.data() + length - 4, &crc, 4);
  };
  constexpr std::size_t first_seal = 42;  // 8 + two file descriptions of 15 + 4
  auto recrc_seal = [](Bytes& j, std::size_t at) {
    const std::uint32_t crc = bitwise_crc(Bytes(j.begin() + static_cast<std::ptrdiff_t>(at),
                                                 j.begin() + static_cast<std::ptrdiff_t>(at) + 16));
    std::memcpy(j.data() + at + 16, &crc, 4);
  };
  const Case cases[] = {
      {"cut inside its last entry", [](Bytes& j) { j.resize(j.size() - 1); }, db::err::journal_damaged},
      {"cut inside its header", [](Bytes& j) { j.resize(30); }, db::err::journal_damaged},
      {"a header byte changed", [](Bytes& j) { j[25] ^= std::byte{1}; }, db::err::journal_damaged},
      {"an original byte changed", [](Bytes& j) { j[j.size() - 10] ^= std::byte{1}; },
       db::err::journal_damaged},
      {"its seal torn", [&](Bytes& j) { j[first_seal + 5] ^= std::byte{1}; }, db::err::journal_damaged},
      {"a sealed length beyond the file",
       [&](Bytes& j) {
         std::int64_t sealed = load<std::int64_t>(j, first_seal + 4) + 40;
         std::memcpy(j.data() + first_seal + 4, &sealed, 8);
         recrc_seal(j, first_seal);
       },
       db::err::journal_damaged},
      {"an entry count that disagrees",
       [&](Bytes& j) {
         j[first_seal + 12] = std::byte{3};
         recrc_seal(j, first_seal);
       },
       db::err::journal_damaged},
      {"the name of another data file",
       [&](Bytes& j) {
         j[8 + 10] = std::byte{'U'};
         recrc_header(j);
       },
       db::err::journal_foreign},
      {"an index name with a directory",
       [&](Bytes& j) {
         j[8 + 15 + 10] = std::byte{'/'};
         recrc_header(j);
       },
       db::err::journal_foreign},
      {"its index missing", [this](Bytes&) { fs::remove(path(index_name)); }, db::err::journal_foreign},
      {"its index not an index",
       [this](Bytes&) { write_file(path(index_name), Bytes(600, std::byte{'x'})); },
       db::err::journal_foreign},
      {"a data file too short for its entries to restore",
       [this](Bytes&) {
         Bytes d = read_file(path(data_name));
         d.resize(200);
         write_file(path(data_name), d);
       },
       db::err::journal_foreign},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir);
    fs::create_directory(dir);
    leave_journal();
    ASSERT_FALSE(HasFatalFailure());
    Bytes j = read_file(journal());
    c.damage(j);
    write_file(journal(), j);
    const auto damaged = files();
    std::int16_t index = -1;
    EXPECT_EQ(open_object_db(index), c.result);
    EXPECT_TRUE(files() == damaged) << "the files are untouched";
    EXPECT_EQ(read_file(journal()), j) << "the journal stays";
    EXPECT_EQ(repair_object_db(), c.result) << "repair does not pass it by";
  }
  // Bytes after the sealed length are entries never applied, and a newer
  // seal torn half way was never followed by a write: both are passed over.
  fs::remove_all(dir);
  fs::create_directory(dir);
  leave_journal();
  Bytes j = read_file(journal());
  j.resize(j.size() + 40, std::byte{0x77});
  Bytes torn;
  put(torn, std::uint32_t{2});
  put(torn, static_cast<std::int64_t>(j.size()));
  put(torn, std::uint32_t{9});
  put(torn, std::uint32_t{0xBAD});
  std::copy(torn.begin(), torn.end(), j.begin() + first_seal + 20);
  write_file(journal(), j);
  std::int16_t index = -1;
  int file = open_object_db(index);
  ASSERT_GE(file, 0);
  ASSERT_EQ(db::db_close(file), 0);
  EXPECT_TRUE(files() == before);
}

TEST_F(TransactionTest, TemporaryFilesAreNeverWrittenThroughALink) {
  build_base();
  const auto base = files();
  const std::string victim = path("victim");
  write_file(victim, Bytes(10, std::byte{'v'}));
  for (const char* planted : {".journal.new", ".journal"}) {
    SCOPED_TRACE(planted);
    const std::string link = path(data_name) + planted;
    fs::create_symlink(victim, link);
    std::int16_t index = -1;
    int file = open_object_db(index);
    if (std::string(planted) == ".journal") {
      // A link where a journal would be is no journal to apply.
      EXPECT_EQ(file, db::err::journal_damaged);
      fs::remove(link);
      file = open_object_db(index);
      fs::create_symlink(victim, link);
    }
    ASSERT_GE(file, 0);
    ASSERT_EQ(db::db_begin(file), 0);
    add_many(file, 100, 3);
    EXPECT_EQ(db::db_commit(file), db::err::journal_create);
    ASSERT_EQ(db::db_rollback(file), 0);
    ASSERT_EQ(db::db_close(file), 0);
    EXPECT_EQ(read_file(victim), Bytes(10, std::byte{'v'}));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(files() == base);
    fs::remove(link);
  }
  // A stale temporary journal that is a regular file is removed first.
  write_file(path(data_name) + ".journal.new", Bytes(5, std::byte{1}));
  std::int16_t index = -1;
  int file = open_object_db(index);
  EXPECT_FALSE(fs::exists(path(data_name) + ".journal.new"));
  ASSERT_EQ(db::db_begin(file), 0);
  add_many(file, 100, 3);
  EXPECT_EQ(db::db_commit(file), 0);
  EXPECT_EQ(walk(file, index).size(), 43u);
}

TEST_F(TransactionTest, ASetThatCannotBeMadeLeavesNothingBehind) {
  // The index exists, the data file does not.
  write_file(path(index_name), Bytes(7, std::byte{'i'}));
  std::int16_t index = -1;
  EXPECT_EQ(open_object_db(index), db::err::file_missing);
  EXPECT_EQ(create_object_db(index), db::err::index_exists);
  EXPECT_FALSE(fs::exists(path(data_name)));
  EXPECT_EQ(read_file(path(index_name)), Bytes(7, std::byte{'i'}));
  // The second index exists: the data file and the first index go again.
  std::int16_t a = -1, b = -1;
  const db::IndexDefinition defs[] = {db::object_index_definition(a, "N.III"),
                                      db::object_index_definition(b, index_name)};
  EXPECT_EQ(db::db_create_set(dir, "N.DDD", -1, defs), db::err::index_exists);
  EXPECT_FALSE(fs::exists(path("N.DDD")));
  EXPECT_FALSE(fs::exists(path("N.III")));
  for (int k = 0; k < 10; ++k) EXPECT_EQ(db::db_close(k), db::err::file_not_open);
}

}  // namespace
}  // namespace dbtest

// Corrupted files. A table of damages to a valid object database, each
// with what opening it must give: an error code for a data file that cannot
// be one or whose header disagrees with its records (nothing written); for a
// damaged index header, ix_open's error code (db_open_set recreates the
// index); for a tree whose sizes or root are out of step, an index rebuilt
// at open. A damage inside the tree that the cheap checks at open cannot
// see is reported by the full check (db_check). Then the repair: every
// damaged database that it takes gives back the very files the adds wrote.
// Last, every stored input of the fuzz corpus (tests/db/corpus) is
// exercised. Setting KVDB_WRITE_CORPUS to a directory writes the table's
// damaged files there as fuzz inputs.
#include <filesystem>
#include <functional>

#include "fuzz/exercise.h"
#include "support.h"

namespace dbtest {
namespace {

template <typename T>
void put(Bytes& bytes, std::size_t offset, T value) {
  if (offset + sizeof value <= bytes.size()) std::memcpy(bytes.data() + offset, &value, sizeof value);
}

constexpr std::int16_t opens = 1;  // db_open_set opens it

struct Damage {
  const char* name;
  std::function<void(Bytes& data, Bytes& index)> apply;
  std::int16_t open_result;   // db_open_set: an error code, or `opens`
  std::int16_t index_result;  // when it opens: ix_open's error, 0 when it opens the index
  std::int16_t check_result;  // when it opens: db_check's answer afterwards
  std::int16_t repair_result; // db_repair_set's answer on the damaged files
};

std::int32_t root_of(const Bytes& index) { return load<std::int32_t>(index, 12); }

using namespace db::err;
constexpr std::int16_t ok = 0;

const Damage damages[] = {
    // The data file.
    {"data tag", [](Bytes& d, Bytes&) { d[1] = std::byte{'X'}; }, bad_tag, ok, ok, bad_tag},
    {"empty data file", [](Bytes& d, Bytes&) { d.clear(); }, tag_read, ok, ok, tag_read},
    {"data header cut", [](Bytes& d, Bytes&) { d.resize(10); }, header_read, ok, ok, header_read},
    {"data cut inside a record", [](Bytes& d, Bytes&) { d.resize(120); }, header_read, ok, ok, record_head_read},
    {"end of data beyond the file", [](Bytes& d, Bytes&) { put<std::int32_t>(d, 16, static_cast<std::int32_t>(d.size()) + 900); },
     header_read, ok, ok, ok},
    {"end of data before the records", [](Bytes& d, Bytes&) { put<std::int32_t>(d, 16, 5); }, header_read, ok, ok, ok},
    {"end of data set back", [](Bytes& d, Bytes&) { put<std::int32_t>(d, 16, 20 + 131); }, damaged, ok, ok, ok},
    {"record length 0 in the header", [](Bytes& d, Bytes&) { put<std::int32_t>(d, 12, 0); }, header_read, ok, ok, ok},
    {"deleted count above record count", [](Bytes& d, Bytes&) { put<std::int32_t>(d, 8, 1000); }, header_read, ok, ok, ok},
    {"negative record count", [](Bytes& d, Bytes&) { put<std::int32_t>(d, 4, -3); }, header_read, ok, ok, ok},
    {"bad status byte", [](Bytes& d, Bytes&) { d[20] = std::byte{'x'}; }, opens, ok, record_head_read, record_head_read},
    {"record length past the end", [](Bytes& d, Bytes&) { put<std::uint16_t>(d, 21, 0xFFFF); }, opens, ok,
     record_head_read, record_head_read},
    {"record of length 0", [](Bytes& d, Bytes&) { put<std::uint16_t>(d, 21, 0); }, opens, ok, record_head_read,
     record_head_read},
    {"record count one short", [](Bytes& d, Bytes&) { put<std::int32_t>(d, 4, load<std::int32_t>(d, 4) - 1); }, opens,
     ok, damaged, ok},
    // The index header: ix_open refuses it, db_open_set makes the index anew.
    {"index tag", [](Bytes&, Bytes& i) { i[2] = std::byte{'X'}; }, opens, bad_tag, ok, ok},
    {"empty index file", [](Bytes&, Bytes& i) { i.resize(1); }, opens, bad_tag, ok, ok},
    {"index header cut", [](Bytes&, Bytes& i) { i.resize(10); }, opens, index_header_read, ok, ok},
    {"no key parts", [](Bytes&, Bytes& i) { put<std::uint16_t>(i, 16, 0); }, opens, index_header_read, ok, ok},
    {"eleven key parts", [](Bytes&, Bytes& i) { put<std::uint16_t>(i, 16, 11); }, opens, index_header_read, ok, ok},
    {"string part of 82", [](Bytes&, Bytes& i) { put<std::uint16_t>(i, 26, 82); }, opens, part_read, ok, ok},
    {"string part of 0", [](Bytes&, Bytes& i) { put<std::uint16_t>(i, 26, 0); }, opens, part_read, ok, ok},
    {"unknown part type", [](Bytes&, Bytes& i) { i[25] = std::byte{'z'}; }, opens, part_read, ok, ok},
    {"numeric part of wrong length", [](Bytes&, Bytes& i) { put<std::uint16_t>(i, 21, 3); }, opens, part_read, ok, ok},
    {"part offset above 65500", [](Bytes&, Bytes& i) { put<std::uint16_t>(i, 33, 65501); }, opens, part_read, ok, ok},
    {"key length disagrees", [](Bytes&, Bytes& i) { put<std::uint16_t>(i, 18, 44); }, opens, index_header_read, ok, ok},
    {"node size disagrees", [](Bytes&, Bytes& i) { put<std::uint16_t>(i, 10, 552); }, opens, index_header_read, ok, ok},
    {"odd key maximum", [](Bytes&, Bytes& i) { put<std::uint16_t>(i, 8, 11); }, opens, index_header_read, ok, ok},
    // Sizes and the root: out of step at open, the index is rebuilt.
    {"node count beyond the file", [](Bytes&, Bytes& i) { put<std::int32_t>(i, 4, 0x7FFFFFFF); }, opens, ok, ok, ok},
    {"negative node count", [](Bytes&, Bytes& i) { put<std::int32_t>(i, 4, -2); }, opens, ok, ok, ok},
    {"node count one short", [](Bytes&, Bytes& i) { put<std::int32_t>(i, 4, load<std::int32_t>(i, 4) - 1); }, opens, ok,
     ok, ok},
    {"root beyond the file", [](Bytes&, Bytes& i) { put<std::int32_t>(i, 12, 36 + 553 * 500); }, opens, ok, ok, ok},
    {"root between nodes", [](Bytes&, Bytes& i) { put<std::int32_t>(i, 12, root_of(i) + 1); }, opens, ok, ok, ok},
    {"root moved to a leaf", [](Bytes&, Bytes& i) { put<std::int32_t>(i, 12, 36); }, opens, ok, ok, ok},
    {"key count above M", [](Bytes&, Bytes& i) { put<std::uint16_t>(i, root_of(i) + 550, 11); }, opens, ok, ok, ok},
    {"branch without keys", [](Bytes&, Bytes& i) { put<std::uint16_t>(i, root_of(i) + 550, 0); }, opens, ok, ok, ok},
    {"unknown node type", [](Bytes&, Bytes& i) { i[root_of(i) + 552] = std::byte{'q'}; }, opens, ok, ok, ok},
    {"missing child", [](Bytes&, Bytes& i) { put<std::int32_t>(i, root_of(i), -1); }, opens, ok, ok, ok},
    {"child cycle", [](Bytes&, Bytes& i) { put<std::int32_t>(i, root_of(i), root_of(i)); }, opens, ok, ok, ok},
    {"index cut inside a node", [](Bytes&, Bytes& i) { i.resize(i.size() - 100); }, opens, ok, ok, ok},
    {"index of only the header", [](Bytes&, Bytes& i) { i.resize(36); }, opens, ok, ok, ok},
    {"nodes past the tree", [](Bytes&, Bytes& i) { i.resize(i.size() + 2 * 553, std::byte{7}); }, opens, ok, ok, ok},
    // Inside the tree, past the root: only the full check sees it.
    {"separator changed", [](Bytes&, Bytes& i) { i[root_of(i) + 10] ^= std::byte{1}; }, opens, ok, damaged, ok},
    {"leaf keys swapped", [](Bytes&, Bytes& i) { std::swap_ranges(i.begin() + 36 + 4, i.begin() + 36 + 43, i.begin() + 36 + 51); },
     opens, ok, damaged, ok},
    {"record position wrong", [](Bytes&, Bytes& i) { put<std::int32_t>(i, 36, 21); put<std::int32_t>(i, 36 + 43, 21); },
     opens, ok, damaged, ok},
    {"key bytes wrong", [](Bytes&, Bytes& i) { i[36 + 20] ^= std::byte{0x40}; }, opens, ok, damaged, ok},
};

class CorpusTest : public DbTest {
 protected:
  // A database of 40 records of three kinds, every fifth deleted.
  void build(Bytes& data, Bytes& index, std::vector<Bytes>& walk) {
    std::int16_t ix = -1;
    int file = create_object_db(ix, "F");
    for (std::uint32_t s = 0; s < 40; ++s) {
      Bytes r = object_record(static_cast<std::int16_t>(50 + 10 * (s % 3)), "WIN" + std::to_string(s % 4), s, 128 + s);
      ASSERT_EQ(db::db_add(file, r), 0);
      if (s % 5 == 4) {
        ASSERT_EQ(db::db_delete(file, ix), 0);
      }
    }
    // The expected walk is the intact database's own.
    Bytes buffer(512);
    for (std::int16_t rc = db::rec_first(file, ix, buffer); rc == 0; rc = db::rec_next(file, ix, buffer))
      walk.emplace_back(buffer.begin(), buffer.begin() + 128 + load<std::uint32_t>(buffer, 35));
    ASSERT_EQ(walk.size(), 32u);
    ASSERT_EQ(db::db_close(file), 0);
    data = read_file(path("F.DDD"));
    index = read_file(path("F.III"));
    ASSERT_GT(load<std::int32_t>(index, 4), 2) << "the tree must have branches";
  }
};

TEST_F(CorpusTest, DamagedFilesGiveErrorsARebuiltIndexOrAReportAndAreRepaired) {
  Bytes data, index;
  std::vector<Bytes> live;
  build(data, index, live);
  ASSERT_FALSE(HasFatalFailure());
  const char* dump = std::getenv("KVDB_WRITE_CORPUS");
  std::int16_t handle = -1;
  const db::IndexDefinition def = db::object_index_definition(handle, "F.III");
  auto expect_intact = [&](int file) {
    std::string problem;
    EXPECT_EQ(db::ix_verify(file, handle, &problem), 0) << problem;
    Bytes buffer(512);
    std::size_t n = 0;
    for (std::int16_t rc = db::rec_first(file, handle, buffer); rc == 0; rc = db::rec_next(file, handle, buffer), ++n) {
      ASSERT_LT(n, live.size());
      EXPECT_TRUE(std::equal(live[n].begin(), live[n].end(), buffer.begin())) << "record " << n;
    }
    EXPECT_EQ(n, live.size());
  };
  for (const auto& damage : damages) {
    SCOPED_TRACE(damage.name);
    Bytes d = data, i = index;
    damage.apply(d, i);
    write_file(path("F.DDD"), d);
    write_file(path("F.III"), i);
    if (dump) {
      std::string name = damage.name;
      std::replace(name.begin(), name.end(), ' ', '-');
      auto bytes = dbfuzz::join_input({d, i});
      write_file(std::string(dump) + "/" + name, bytes);
    }
    handle = -1;
    int file = db::db_open_set(dir, "F.DDD", std::span(&def, 1));
    if (damage.open_result != opens) {
      EXPECT_EQ(file, damage.open_result);
      EXPECT_EQ(read_file(path("F.DDD")), d) << "a refused open writes nothing";
      EXPECT_EQ(read_file(path("F.III")), i);
    } else {
      ASSERT_GE(file, 0);
      ASSERT_GE(handle, 0);
      std::string problem;
      EXPECT_EQ(db::db_check(file, &problem), damage.check_result) << problem;
      // A tree found out of step and rebuilt, or made anew from its
      // definition: built from the data file in file order, it is again
      // the very index that the adds wrote.
      if (damage.check_result == 0) {
        expect_intact(file);
        if (d == data) {
          EXPECT_EQ(read_file(path("F.III")), index);
        }
      }
      ASSERT_EQ(db::db_close(file), 0);
      // ix_open alone, on the damaged index again.
      write_file(path("F.III"), i);
      file = db::db_open(path("F.DDD"));
      ASSERT_GE(file, 0);
      EXPECT_EQ(db::ix_open(file, path("F.III"), 'y'), damage.index_result);
      ASSERT_EQ(db::db_close(file), 0);
    }
    // The repair, on the damaged files: the intact ones, or nothing changed.
    write_file(path("F.DDD"), d);
    write_file(path("F.III"), i);
    EXPECT_EQ(db::db_repair_set(dir, "F.DDD", std::span(&def, 1)), damage.repair_result);
    if (damage.repair_result != 0) {
      EXPECT_EQ(read_file(path("F.DDD")), d);
      EXPECT_EQ(read_file(path("F.III")), i);
      continue;
    }
    EXPECT_EQ(read_file(path("F.DDD")), data);
    EXPECT_EQ(read_file(path("F.III")), index);
    file = db::db_open_set(dir, "F.DDD", std::span(&def, 1));
    ASSERT_GE(file, 0);
    expect_intact(file);
    EXPECT_EQ(db::db_check(file), 0);
    EXPECT_EQ(db::db_close(file), 0);
  }
}

TEST_F(CorpusTest, EveryStoredFuzzInputEndsCleanly) {
  int inputs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(DB_CORPUS_DIR)) {
    SCOPED_TRACE(entry.path().string());
    Bytes bytes = read_file(entry.path().string());
    auto pair = dbfuzz::split_input(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    for (const auto& old : std::filesystem::directory_iterator(dir)) std::filesystem::remove(old.path());
    write_file(path(dbfuzz::data_name), pair.data);
    if (!pair.index.empty()) write_file(path(dbfuzz::index_name), pair.index);
    std::int16_t index;
    std::int16_t file = dbfuzz::exercise(dir, index);
    // Whatever the input, the engine is left with every entry free.
    for (int k = 0; k < 10; ++k) EXPECT_EQ(db::db_close(k), db::err::file_not_open);
    (void)file;
    ++inputs;
  }
  EXPECT_GT(inputs, 20);
}

}  // namespace
}  // namespace dbtest

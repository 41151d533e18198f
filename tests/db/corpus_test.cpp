// Corrupted files. A table of damages to a valid object database, each
// with what opening it must give: an error code for a damaged data file; for
// a damaged index header, ix_open's error code, and for a damaged tree an
// index that ix_open rebuilds from the data file. Whenever the data file
// opens, db_open_set gives back an index (recreated from its definition when
// ix_open refused it) that walks exactly the original records. Then every stored input of the
// fuzz corpus (tests/db/corpus) is exercised. Setting KVDB_WRITE_CORPUS to a
// directory writes the table's damaged files there as fuzz inputs.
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

constexpr std::int16_t opens = 1;  // the data file opens; see `index_result`

struct Damage {
  const char* name;
  std::function<void(Bytes& data, Bytes& index)> apply;
  std::int16_t open_result;   // db_open_set: an error code, or `opens`
  std::int16_t index_result;  // when it opens: ix_open's error, or 0 for an index it rebuilds
};

std::int32_t root_of(const Bytes& index) { return load<std::int32_t>(index, 12); }

const Damage damages[] = {
    {"data tag", [](Bytes& d, Bytes&) { d[1] = std::byte{'X'}; }, db::err::bad_tag, 0},
    {"empty data file", [](Bytes& d, Bytes&) { d.clear(); }, db::err::tag_read, 0},
    {"data header cut", [](Bytes& d, Bytes&) { d.resize(10); }, db::err::header_read, 0},
    {"data cut inside a record", [](Bytes& d, Bytes&) { d.resize(120); }, db::err::header_read, 0},
    {"end of data beyond the file", [](Bytes& d, Bytes&) { put<std::int32_t>(d, 16, static_cast<std::int32_t>(d.size()) + 900); },
     db::err::header_read, 0},
    {"end of data before the records", [](Bytes& d, Bytes&) { put<std::int32_t>(d, 16, 5); }, db::err::header_read, 0},
    {"record length 0 in the header", [](Bytes& d, Bytes&) { put<std::int32_t>(d, 12, 0); }, db::err::header_read, 0},
    {"deleted count above record count", [](Bytes& d, Bytes&) { put<std::int32_t>(d, 8, 1000); }, db::err::header_read, 0},
    {"negative record count", [](Bytes& d, Bytes&) { put<std::int32_t>(d, 4, -3); }, db::err::header_read, 0},
    {"bad status byte", [](Bytes& d, Bytes&) { d[20] = std::byte{'x'}; }, db::err::record_head_read, 0},
    {"record length past the end", [](Bytes& d, Bytes&) { put<std::uint16_t>(d, 21, 0xFFFF); }, db::err::record_head_read, 0},
    {"record of length 0", [](Bytes& d, Bytes&) { put<std::uint16_t>(d, 21, 0); }, db::err::record_head_read, 0},
    {"record count one short", [](Bytes& d, Bytes&) { put<std::int32_t>(d, 4, load<std::int32_t>(d, 4) - 1); }, opens, 0},
    {"index tag", [](Bytes&, Bytes& i) { i[2] = std::byte{'X'}; }, opens, db::err::bad_tag},
    {"empty index file", [](Bytes&, Bytes& i) { i.resize(1); }, opens, db::err::bad_tag},
    {"index header cut", [](Bytes&, Bytes& i) { i.resize(10); }, opens, db::err::index_header_read},
    {"no key parts", [](Bytes&, Bytes& i) { put<std::uint16_t>(i, 16, 0); }, opens, db::err::index_header_read},
    {"eleven key parts", [](Bytes&, Bytes& i) { put<std::uint16_t>(i, 16, 11); }, opens, db::err::index_header_read},
    {"string part of 82", [](Bytes&, Bytes& i) { put<std::uint16_t>(i, 26, 82); }, opens, db::err::part_read},
    {"string part of 0", [](Bytes&, Bytes& i) { put<std::uint16_t>(i, 26, 0); }, opens, db::err::part_read},
    {"unknown part type", [](Bytes&, Bytes& i) { i[25] = std::byte{'z'}; }, opens, db::err::part_read},
    {"numeric part of wrong length", [](Bytes&, Bytes& i) { put<std::uint16_t>(i, 21, 3); }, opens, db::err::part_read},
    {"part offset above 65500", [](Bytes&, Bytes& i) { put<std::uint16_t>(i, 33, 65501); }, opens, db::err::part_read},
    {"key length disagrees", [](Bytes&, Bytes& i) { put<std::uint16_t>(i, 18, 44); }, opens, db::err::index_header_read},
    {"node size disagrees", [](Bytes&, Bytes& i) { put<std::uint16_t>(i, 10, 552); }, opens, db::err::index_header_read},
    {"odd key maximum", [](Bytes&, Bytes& i) { put<std::uint16_t>(i, 8, 11); }, opens, db::err::index_header_read},
    {"node count beyond the file", [](Bytes&, Bytes& i) { put<std::int32_t>(i, 4, 0x7FFFFFFF); }, opens, 0},
    {"negative node count", [](Bytes&, Bytes& i) { put<std::int32_t>(i, 4, -2); }, opens, 0},
    {"node count one short", [](Bytes&, Bytes& i) { put<std::int32_t>(i, 4, load<std::int32_t>(i, 4) - 1); }, opens, 0},
    {"root beyond the file", [](Bytes&, Bytes& i) { put<std::int32_t>(i, 12, 36 + 553 * 500); }, opens, 0},
    {"root between nodes", [](Bytes&, Bytes& i) { put<std::int32_t>(i, 12, root_of(i) + 1); }, opens, 0},
    {"root moved to a leaf", [](Bytes&, Bytes& i) { put<std::int32_t>(i, 12, 36); }, opens, 0},
    {"key count above M", [](Bytes&, Bytes& i) { put<std::uint16_t>(i, root_of(i) + 550, 11); }, opens, 0},
    {"branch without keys", [](Bytes&, Bytes& i) { put<std::uint16_t>(i, root_of(i) + 550, 0); }, opens, 0},
    {"unknown node type", [](Bytes&, Bytes& i) { i[root_of(i) + 552] = std::byte{'q'}; }, opens, 0},
    {"missing child", [](Bytes&, Bytes& i) { put<std::int32_t>(i, root_of(i), -1); }, opens, 0},
    {"child cycle", [](Bytes&, Bytes& i) { put<std::int32_t>(i, root_of(i), root_of(i)); }, opens, 0},
    {"separator changed", [](Bytes&, Bytes& i) { i[root_of(i) + 10] ^= std::byte{1}; }, opens, 0},
    {"leaf keys swapped", [](Bytes&, Bytes& i) { std::swap_ranges(i.begin() + 36 + 4, i.begin() + 36 + 43, i.begin() + 36 + 51); },
     opens, 0},
    {"record position wrong", [](Bytes&, Bytes& i) { put<std::int32_t>(i, 36, 21); put<std::int32_t>(i, 36 + 43, 21); }, opens, 0},
    {"key bytes wrong", [](Bytes&, Bytes& i) { i[36 + 20] ^= std::byte{0x40}; }, opens, 0},
    {"index cut inside a node", [](Bytes&, Bytes& i) { i.resize(i.size() - 100); }, opens, 0},
    {"index of only the header", [](Bytes&, Bytes& i) { i.resize(36); }, opens, 0},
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

TEST_F(CorpusTest, DamagedFilesGiveErrorsOrARebuiltIndex) {
  Bytes data, index;
  std::vector<Bytes> live;
  build(data, index, live);
  ASSERT_FALSE(HasFatalFailure());
  const char* dump = std::getenv("KVDB_WRITE_CORPUS");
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
    std::int16_t handle = -1;
    const db::IndexDefinition def = db::object_index_definition(handle, "F.III");
    int file = db::db_open_set(dir, "F.DDD", std::span(&def, 1));
    if (damage.open_result != opens) {
      EXPECT_EQ(file, damage.open_result);
      continue;
    }
    ASSERT_GE(file, 0);
    ASSERT_EQ(db::db_close(file), 0);
    // ix_open alone, on the damaged index again.
    write_file(path("F.III"), i);
    file = db::db_open(path("F.DDD"));
    ASSERT_GE(file, 0);
    std::int16_t opened = db::ix_open(file, path("F.III"), 'y');
    if (damage.index_result != 0) {
      EXPECT_EQ(opened, damage.index_result);
    } else {
      EXPECT_EQ(opened, 0);
    }
    ASSERT_EQ(db::db_close(file), 0);
    // A damaged tree is found and rebuilt: built from the data file in file
    // order, it is again the very index that the adds wrote.
    if (damage.index_result == 0 && d == data) {
      EXPECT_EQ(read_file(path("F.III")), index);
    }
    // db_open_set on the damaged index gives the records back.
    write_file(path("F.III"), i);
    handle = -1;
    file = db::db_open_set(dir, "F.DDD", std::span(&def, 1));
    ASSERT_GE(file, 0);
    ASSERT_GE(handle, 0);
    std::string problem;
    EXPECT_EQ(db::ix_verify(file, handle, &problem), 0) << problem;
    Bytes buffer(512);
    std::size_t n = 0;
    for (std::int16_t rc = db::rec_first(file, handle, buffer); rc == 0; rc = db::rec_next(file, handle, buffer), ++n) {
      ASSERT_LT(n, live.size());
      EXPECT_TRUE(std::equal(live[n].begin(), live[n].end(), buffer.begin())) << "record " << n;
    }
    EXPECT_EQ(n, live.size());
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

// Byte-exact checks of the data and index files: fresh files, one add, one
// delete, a root split, and packs.
#include <cstring>

#include "support.h"

namespace dbtest {
namespace {

Bytes fresh_data_file() {
  Bytes b = {std::byte{0x10}, std::byte{'E'}, std::byte{'S'}, std::byte{'D'}};
  auto put32 = [&](std::int32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(std::byte(static_cast<std::uint32_t>(v) >> (8 * i) & 0xFF));
  };
  put32(0);
  put32(0);
  put32(-1);
  put32(20);
  return b;
}

// The 36-byte header of the object index with the given node count and root.
Bytes object_index_header(std::int32_t node_count, std::int32_t root) {
  Bytes b;
  auto put = [&](std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(std::byte(v >> (8 * i) & 0xFF));
  };
  b = {std::byte{0x10}, std::byte{'E'}, std::byte{'S'}, std::byte{'I'}};
  put(static_cast<std::uint32_t>(node_count), 4);
  put(10, 2);   // M
  put(553, 2);  // N
  put(static_cast<std::uint32_t>(root), 4);
  put(3, 2);    // P
  put(43, 2);   // K + 4
  for (auto [type, length, offset] : {std::tuple{'i', 2, 0}, std::tuple{'s', 33, 2}, std::tuple{'L', 4, 35}}) {
    b.push_back(std::byte(type));
    put(length, 2);
    put(offset, 2);
  }
  b.push_back(std::byte{0});
  return b;
}

// A node of the object index: entries (first, key, second) then empty slots.
struct Entry {
  std::int32_t first;
  Bytes key;  // empty: only the first four bytes are written (a right child)
  std::int32_t second;
};
Bytes object_node(char type, int count, const std::vector<Entry>& entries) {
  Bytes node(553, std::byte{0});
  for (int j = 0; j < 10; ++j) {
    std::int32_t first = j < static_cast<int>(entries.size()) ? entries[j].first : -1;
    std::memcpy(node.data() + j * 47, &first, 4);
    if (j < static_cast<int>(entries.size()) && !entries[j].key.empty()) {
      std::memcpy(node.data() + j * 47 + 4, entries[j].key.data(), 39);
      std::memcpy(node.data() + j * 47 + 43, &entries[j].second, 4);
    }
  }
  std::uint16_t n = static_cast<std::uint16_t>(count);
  std::memcpy(node.data() + 550, &n, 2);
  node[552] = std::byte(type);
  return node;
}

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

class FormatTest : public DbTest {
 protected:
  // An object database of `count` 128-byte records with ascending keys
  // (60, "K", 1..count), closed; their keys in order.
  std::vector<Bytes> add_ascending(std::uint32_t count) {
    std::int16_t index = -1;
    int file = create_object_db(index);
    std::vector<Bytes> keys;
    for (std::uint32_t s = 1; s <= count; ++s) {
      EXPECT_EQ(db::db_add(file, object_record(60, "K", s, 128)), 0);
      keys.push_back(key_of(60, "K", s));
    }
    EXPECT_EQ(db::db_close(file), 0);
    return keys;
  }
  // Position of the record of the k-th of those keys (from 0).
  static std::int32_t ascending_at(int k) { return 20 + k * 131; }
};

TEST_F(FormatTest, FreshFilesAreTwentyBytesAndHeaderPlusOneEmptyLeaf) {
  std::int16_t index = -1;
  int file = create_object_db(index);
  ASSERT_EQ(file, 0);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(read_file(path(data_name)), fresh_data_file());
  Bytes expected_index = concat({object_index_header(0, 36), object_node('l', 0, {})});
  EXPECT_EQ(expected_index.size(), 36u + 553u);
  EXPECT_EQ(read_file(path(index_name)), expected_index);
  ASSERT_EQ(db::db_close(file), 0);
  // Closing without a change rewrites nothing.
  EXPECT_EQ(read_file(path(data_name)), fresh_data_file());
  EXPECT_EQ(read_file(path(index_name)), expected_index);
}

TEST_F(FormatTest, OneAddAppendsTheRecordAtTwentyAndOneKey) {
  std::int16_t index = -1;
  int file = create_object_db(index);
  Bytes record = object_record(0, "MAIN", 0);
  ASSERT_EQ(db::db_add(file, record), 0);
  Bytes data = read_file(path(data_name));
  ASSERT_EQ(data.size(), 279u);
  EXPECT_EQ(load<std::int32_t>(data, 4), 1);    // record count
  EXPECT_EQ(load<std::int32_t>(data, 8), 0);    // deleted count
  EXPECT_EQ(load<std::int32_t>(data, 16), 279); // end of data
  EXPECT_EQ(data[20], std::byte{' '});
  EXPECT_EQ(data[21], std::byte{0x00});
  EXPECT_EQ(data[22], std::byte{0x01});
  EXPECT_TRUE(std::equal(record.begin(), record.end(), data.begin() + 23));
  Bytes key(record.begin(), record.begin() + 39);
  ASSERT_EQ(db::db_close(file), 0);
  EXPECT_EQ(read_file(path(index_name)),
            concat({object_index_header(0, 36), object_node('l', 1, {{20, key, 20}})}));
}

TEST_F(FormatTest, DeleteChangesOneStatusByteAndTheDeletedCount) {
  std::int16_t index = -1;
  int file = create_object_db(index);
  for (std::uint32_t s = 0; s < 3; ++s) ASSERT_EQ(db::db_add(file, object_record(50, "W", s)), 0);
  Bytes before = read_file(path(data_name));
  Bytes index_before = read_file(path(index_name));
  Bytes buffer(384);
  ASSERT_EQ(db::rec_find(file, index, key_of(50, "W", 1), buffer), 0);
  ASSERT_EQ(db::db_delete(file, index), 0);
  Bytes after = read_file(path(data_name));
  ASSERT_EQ(after.size(), before.size());
  std::vector<std::size_t> changed;
  for (std::size_t i = 0; i < after.size(); ++i)
    if (after[i] != before[i]) changed.push_back(i);
  const std::size_t second_record = 20 + 259;
  EXPECT_EQ(changed, (std::vector<std::size_t>{8, second_record}));
  EXPECT_EQ(load<std::int32_t>(after, 8), 1);
  EXPECT_EQ(after[second_record], std::byte{'d'});
  EXPECT_EQ(read_file(path(index_name)), index_before);  // keys stay until a pack
  EXPECT_EQ(db::db_delete(file, index), db::err::already_deleted);
}

TEST_F(FormatTest, EleventhKeySplitsTheRootLeafAndWritesABranchAfterTheNewLeaf) {
  const std::vector<Bytes> keys = add_ascending(11);
  const auto at = ascending_at;
  std::vector<Entry> left, right;
  for (int k = 0; k < 6; ++k) left.push_back({at(k), keys[k], at(k)});
  for (int k = 6; k < 11; ++k) right.push_back({at(k), keys[k], at(k)});
  const std::int32_t right_position = 36 + 553, root_position = 36 + 2 * 553;
  Bytes expected = concat({object_index_header(2, root_position), object_node('l', 6, left),
                           object_node('l', 5, right),
                           object_node('b', 1, {{36, keys[5], at(5)}, {right_position, {}, 0}})});
  EXPECT_EQ(read_file(path(index_name)), expected);
}

// Ascending keys split a leaf every sixth key; the ninth leaf split gives
// the root branch its ninth separator, and it splits: the old root keeps the
// first five separators and no right child, a new branch takes the other four
// with the right child, and a new root over the two follows it in the file.
TEST_F(FormatTest, NinthLeafSplitSplitsTheRootBranchFiveAndFour) {
  const std::vector<Bytes> keys = add_ascending(59);
  const auto at = ascending_at;
  auto node_at = [](int n) { return 36 + n * 553; };
  // Leaves in key order: nodes 0, 1, 3..10 (node 2 became the first root);
  // six keys each, five in the last.
  const int leaf_nodes[] = {0, 1, 3, 4, 5, 6, 7, 8, 9, 10};
  std::vector<Bytes> nodes(13);
  for (int l = 0; l < 10; ++l) {
    std::vector<Entry> entries;
    for (int k = 6 * l; k < std::min(6 * l + 6, 59); ++k) entries.push_back({at(k), keys[k], at(k)});
    nodes[leaf_nodes[l]] = object_node('l', static_cast<int>(entries.size()), entries);
  }
  auto separator = [&](int l) { return Entry{node_at(leaf_nodes[l]), keys[6 * l + 5], at(6 * l + 5)}; };
  nodes[2] = object_node('b', 5, {separator(0), separator(1), separator(2), separator(3), separator(4)});
  nodes[11] = object_node('b', 4, {separator(5), separator(6), separator(7), separator(8), {node_at(10), {}, 0}});
  nodes[12] = object_node('b', 1, {{node_at(2), keys[29], at(29)}, {node_at(11), {}, 0}});
  Bytes expected = object_index_header(12, node_at(12));
  for (const auto& n : nodes) expected.insert(expected.end(), n.begin(), n.end());
  EXPECT_EQ(read_file(path(index_name)), expected);
}

TEST_F(FormatTest, PackWithNothingDeletedChangesNothing) {
  std::int16_t index = -1;
  int file = create_object_db(index);
  for (std::uint32_t s = 0; s < 12; ++s) ASSERT_EQ(db::db_add(file, object_record(70, "F", s, 384)), 0);
  Bytes data = read_file(path(data_name)), ix = read_file(path(index_name));
  Bytes buffer(384);
  std::int32_t removed = -5;
  EXPECT_EQ(db::db_pack(file, buffer, removed), db::err::nothing_to_pack);
  EXPECT_EQ(removed, -5);
  EXPECT_EQ(read_file(path(data_name)), data);
  EXPECT_EQ(read_file(path(index_name)), ix);
}

TEST_F(FormatTest, PackOfAllDeletedLeavesFreshFiles) {
  std::int16_t index = -1;
  int file = create_object_db(index);
  for (std::uint32_t s = 0; s < 25; ++s) ASSERT_EQ(db::db_add(file, object_record(80, "M", s, 384)), 0);
  Bytes buffer(384);
  ASSERT_EQ(db::rec_first(file, index, buffer), 0);
  do ASSERT_EQ(db::db_delete(file, index), 0);
  while (db::rec_next(file, index, buffer) == 0);
  std::int32_t removed = 0;
  ASSERT_EQ(db::db_pack(file, buffer, removed), 0);
  EXPECT_EQ(removed, 25);
  EXPECT_EQ(read_file(path(data_name)), fresh_data_file());
  bool deleted;
  EXPECT_EQ(db::ix_first(file, index, buffer, deleted), db::err::index_empty);
  ASSERT_EQ(db::db_close(file), 0);
  EXPECT_EQ(read_file(path(index_name)), concat({object_index_header(0, 36), object_node('l', 0, {})}));
  EXPECT_FALSE(std::filesystem::exists(path(data_name + ".pack")));
  EXPECT_FALSE(std::filesystem::exists(path(index_name + ".pack")));
}

// A pack gives byte for byte the database that adding only the live
// records, in the same order, would have written.
TEST_F(FormatTest, PackEqualsAFreshDatabaseOfTheLiveRecords) {
  std::int16_t index = -1, fresh_index = -1;
  int file = create_object_db(index, "P");
  std::vector<Bytes> live;
  for (std::uint32_t s = 0; s < 60; ++s) {
    Bytes r = object_record(static_cast<std::int16_t>(s % 3 ? 50 : 70), "OBJ" + std::to_string(s % 7), s,
                            s % 3 ? 256 : 384, std::byte(s));
    ASSERT_EQ(db::db_add(file, r), 0);
    if (s % 4 == 1) {
      ASSERT_EQ(db::db_delete(file, index), 0);  // the new record is current
    } else {
      live.push_back(r);
    }
  }
  Bytes buffer(384);
  std::int32_t removed = 0;
  ASSERT_EQ(db::db_pack(file, buffer, removed), 0);
  EXPECT_EQ(removed, 15);
  ASSERT_EQ(db::db_close(file), 0);
  int fresh = create_object_db(fresh_index, "Q");
  for (const auto& r : live) ASSERT_EQ(db::db_add(fresh, r), 0);
  ASSERT_EQ(db::db_close(fresh), 0);
  EXPECT_EQ(read_file(path("P.DDD")), read_file(path("Q.DDD")));
  EXPECT_EQ(read_file(path("P.III")), read_file(path("Q.III")));
}

}  // namespace
}  // namespace dbtest

// Model-based test: thousands of random adds (equal prefixes, duplicate
// keys), deletes, updates with and without relocation, packs, closes and
// reopens (some with the index file lost or damaged), and transactions
// around runs of them, committed or rolled back (a close rolls back too),
// checked after every step against an ordered multimap: forward and
// backward walks, rec_find, rec_find_ge, ix_find, ix_find_le, and the
// B-tree invariant checker. At orders 2 and 5, with the node cache at its
// default size and at three nodes, which makes transactions write nodes out
// early through the journal.
#include <filesystem>
#include <map>
#include <random>

#include "support.h"

namespace dbtest {
namespace {

// The object key order, written independently of the engine: type as signed
// 16-bit, owner name as signed bytes up to a NUL in both (over at most
// `name_length` bytes), sequence as unsigned 32-bit; `parts` limits the parts.
int compare_object_keys(const Bytes& a, const Bytes& b, int parts = 3, int name_length = 33) {
  auto ta = load<std::int16_t>(a, 0), tb = load<std::int16_t>(b, 0);
  if (ta != tb) return ta < tb ? -1 : 1;
  if (parts == 1) return 0;
  for (int i = 0; i < name_length; ++i) {
    auto x = static_cast<signed char>(a[2 + i]), y = static_cast<signed char>(b[2 + i]);
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) break;
  }
  if (parts == 2) return 0;
  auto sa = load<std::uint32_t>(a, 35), sb = load<std::uint32_t>(b, 35);
  return sa < sb ? -1 : (sa > sb ? 1 : 0);
}

struct KeyLess {
  bool operator()(const Bytes& a, const Bytes& b) const { return compare_object_keys(a, b) < 0; }
};

struct ModelRecord {
  Bytes bytes;
  bool live = true;
};

// Records by key; equal keys newest first (the engine's order).
using Model = std::multimap<Bytes, ModelRecord, KeyLess>;

struct ModelParams {
  int order;
  std::size_t cache_nodes;  // 0: the default cache
};

class ModelTest : public DbTest, public ::testing::WithParamInterface<ModelParams> {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    const auto [order, nodes] = GetParam();
    const int max_keys = 2 * order;  // nodes of the 39-byte object key: N = M x (39 + 12) + 4M + 3
    db::db_set_cache_size(nodes * static_cast<std::size_t>(55 * max_keys + 3));
  }
  void TearDown() override {
    db::db_set_cache_size(0);
    DbTest::TearDown();
  }
  std::mt19937 rng{12345u + static_cast<unsigned>(GetParam().order) + static_cast<unsigned>(GetParam().cache_nodes)};
  Model model;
  Model committed;  // the model when the open transaction began
  bool in_transaction = false;
  int file = -1;
  std::int16_t index = -1;
  std::uint64_t next_id = 1;
  Bytes buffer = Bytes(512);

  db::IndexDefinition definition() {
    db::IndexDefinition d = db::object_index_definition(index, index_name);
    d.order = static_cast<std::int16_t>(GetParam().order);
    return d;
  }
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

  Bytes random_key() {
    static const std::int16_t types[] = {0, 1, 2, 50, 60, 70, -3};
    static const char* names[] = {"A", "AB", "ABC", "ABD", "B", "\xE9T", "WINDOW10", "WINDOW1"};
    return key_of(types[pick(7)], names[pick(8)], static_cast<std::uint32_t>(pick(6)));
  }
  Bytes random_record(const Bytes& key) {
    Bytes r(47 + pick(300));
    for (auto& b : r) b = std::byte(pick(256));
    std::memcpy(r.data(), key.data(), 39);
    std::memcpy(r.data() + 39, &next_id, 8);
    ++next_id;
    return r;
  }
  Bytes key_part(const Bytes& record) const { return Bytes(record.begin(), record.begin() + 39); }

  void insert_model(const Bytes& record) {
    Bytes key = key_part(record);
    model.emplace_hint(model.lower_bound(key), key, ModelRecord{record});
  }

  // Positions the index on the live model record `it` (several records may
  // share its key): rec_find, then rec_next until its bytes come up.
  void position_on(Model::iterator it) {
    ASSERT_EQ(db::rec_find(file, index, it->first, buffer), 0);
    while (!std::equal(it->second.bytes.begin(), it->second.bytes.end(), buffer.begin()))
      ASSERT_EQ(db::rec_next(file, index, buffer), 0);
  }

  Model::iterator random_live() {
    std::vector<Model::iterator> live;
    for (auto it = model.begin(); it != model.end(); ++it)
      if (it->second.live) live.push_back(it);
    return live.empty() ? model.end() : live[pick(static_cast<int>(live.size()))];
  }

  void expect_record(const Model::const_iterator& it, const char* what) {
    ASSERT_TRUE(std::equal(it->second.bytes.begin(), it->second.bytes.end(), buffer.begin())) << what;
  }

  void check_walks() {
    std::vector<Model::const_iterator> live;
    for (auto it = model.cbegin(); it != model.cend(); ++it)
      if (it->second.live) live.push_back(it);
    std::int16_t rc = db::rec_first(file, index, buffer);
    for (const auto& it : live) {
      ASSERT_EQ(rc, 0);
      expect_record(it, "forward walk");
      rc = db::rec_next(file, index, buffer);
    }
    EXPECT_TRUE(rc == db::err::past_end || (live.empty() && (rc == db::err::index_empty))) << rc;
    bool deleted = false;
    rc = db::ix_last(file, index, buffer, deleted);
    if (rc == 0 && deleted) rc = db::rec_prev(file, index, buffer);
    for (auto it = live.rbegin(); it != live.rend(); ++it) {
      ASSERT_EQ(rc, 0);
      expect_record(*it, "backward walk");
      rc = db::rec_prev(file, index, buffer);
    }
    EXPECT_TRUE(rc == db::err::before_start || (live.empty() && rc != 0)) << rc;
  }

  void check_finds(const Bytes& key) {
    bool deleted = false;
    // ix_find and rec_find: the first of the equal keys, deleted or not.
    auto first_equal = model.lower_bound(key);
    bool has_equal = first_equal != model.end() && compare_object_keys(first_equal->first, key) == 0;
    std::int16_t rc = db::ix_find(file, index, key, buffer, deleted);
    if (!has_equal) {
      ASSERT_EQ(rc, db::err::key_not_found);
      ASSERT_EQ(db::rec_find(file, index, key, buffer), db::err::key_not_found);
    } else {
      ASSERT_EQ(rc, 0);
      expect_record(first_equal, "ix_find");
      ASSERT_EQ(deleted, !first_equal->second.live);
      auto live = first_equal;
      while (live != model.end() && !live->second.live) ++live;
      rc = db::rec_find(file, index, key, buffer);
      if (live == model.end()) {
        ASSERT_EQ(rc, db::err::past_end);
      } else {
        ASSERT_EQ(rc, 0);
        expect_record(live, "rec_find");
      }
    }
    // rec_find_ge: the first live record whose key is not smaller.
    auto ge = model.lower_bound(key);
    while (ge != model.end() && !ge->second.live) ++ge;
    rc = db::rec_find_ge(file, index, key, buffer);
    if (ge == model.end()) {
      ASSERT_EQ(rc, db::err::past_end);
    } else {
      ASSERT_EQ(rc, 0);
      expect_record(ge, "rec_find_ge");
    }
    // ix_find_le over 1..3 parts, the name over a random length.
    const int parts = 1 + pick(3);
    const int name_length = parts == 2 ? 1 + pick(33) : 33;
    auto partial_less = [&](const auto& entry) { return compare_object_keys(entry.first, key, parts, name_length) < 0; };
    auto it = model.begin();
    while (it != model.end() && partial_less(*it)) ++it;
    rc = db::ix_find_le(file, index, key, parts, name_length, buffer, deleted);
    if (model.empty()) {
      ASSERT_EQ(rc, db::err::index_empty);
      return;
    }
    std::int16_t expected = 1;
    auto hit = it;
    if (it == model.end()) {
      hit = std::prev(model.end());
    } else if (compare_object_keys(it->first, key, parts, name_length) == 0) {
      expected = 0;
    } else if (it == model.begin()) {
      expected = 2;
    } else {
      hit = std::prev(it);
    }
    ASSERT_EQ(rc, expected) << "ix_find_le parts " << parts << " length " << name_length;
    expect_record(hit, "ix_find_le");
    ASSERT_EQ(deleted, !hit->second.live);
  }

  void check_all() {
    std::string problem;
    ASSERT_EQ(db::ix_verify(file, index, &problem), 0) << problem;
    check_walks();
    for (int k = 0; k < 3; ++k) {
      if (HasFatalFailure()) return;
      if (!model.empty() && pick(2)) {
        auto it = std::next(model.begin(), pick(static_cast<int>(model.size())));
        check_finds(it->first);
      } else {
        check_finds(random_key());
      }
    }
  }

  void reopen(int how) {
    ASSERT_EQ(db::db_close(file), 0);
    if (in_transaction) {
      model = committed;  // closing rolled it back
      in_transaction = false;
    }
    if (how == 1) std::filesystem::remove(path(index_name));        // lost index
    if (how == 2) {                                                   // index behind its data
      Bytes ix = read_file(path(index_name));
      if (ix.size() > 36 + 553) ix.resize(ix.size() - 553);
      write_file(path(index_name), ix);
    }
    const db::IndexDefinition d = definition();
    file = db::db_open_set(dir, data_name, std::span(&d, 1));
    ASSERT_GE(file, 0);
    ASSERT_GE(index, 0);
  }

  void step() {
    const int op = pick(100);
    if (op < 6) {
      if (!in_transaction) {
        ASSERT_EQ(db::db_begin(file), 0);
        committed = model;
        in_transaction = true;
      } else if (op < 4) {
        ASSERT_EQ(db::db_commit(file), 0);
        in_transaction = false;
      } else {
        ASSERT_EQ(db::db_rollback(file), 0);
        model = committed;
        in_transaction = false;
      }
      return;
    }
    if (op < 45 || model.empty()) {
      Bytes r = random_record(random_key());
      ASSERT_EQ(db::db_add(file, r), 0);
      insert_model(r);
    } else if (op < 65) {
      auto it = random_live();
      if (it == model.end()) return;
      position_on(it);
      ASSERT_EQ(db::db_delete(file, index), 0);
      it->second.live = false;
    } else if (op < 77) {
      auto it = random_live();
      if (it == model.end()) return;
      position_on(it);
      Bytes r = it->second.bytes;
      for (std::size_t i = 47; i < r.size(); ++i) r[i] = std::byte(pick(256));
      ASSERT_EQ(db::db_update(file, index, r, buffer, false), 0);
      it->second.bytes = r;
    } else if (op < 89) {
      auto it = random_live();
      if (it == model.end()) return;
      position_on(it);
      Bytes r = random_record(random_key());
      r.resize(it->second.bytes.size());
      std::memcpy(r.data(), random_key().data(), 39);
      bool key_same = compare_object_keys(key_part(r), it->first) == 0 &&
                      std::equal(r.begin() + 2, r.begin() + 35, it->first.begin() + 2);
      Bytes old(512);
      if (!key_same) {
        ASSERT_EQ(db::db_update(file, index, r, old, false), db::err::key_changed);
      }
      Bytes longer = r;
      longer.push_back(std::byte{1});
      ASSERT_EQ(db::db_update(file, index, longer, old, true), db::err::length_differs);
      std::int16_t rc = db::db_update(file, index, r, old, true);
      ASSERT_EQ(rc, key_same ? 0 : 1);
      ASSERT_TRUE(std::equal(it->second.bytes.begin(), it->second.bytes.end(), old.begin()));
      if (key_same) {
        it->second.bytes = r;
      } else {
        it->second.live = false;
        insert_model(r);
      }
    } else if (op < 93) {
      std::int32_t removed = 0;
      std::int32_t dead = 0;
      for (const auto& [k, v] : model) dead += !v.live;
      ASSERT_EQ(db::db_pack(file, buffer, removed), dead ? 0 : db::err::nothing_to_pack);
      if (dead) {
        ASSERT_EQ(removed, dead);
      }
      std::erase_if(model, [](const auto& e) { return !e.second.live; });
    } else {
      reopen(pick(4));
    }
  }
};

TEST_P(ModelTest, RandomOperationsMatchTheOrderedMultimap) {
  const db::IndexDefinition d = definition();
  file = db::db_create_set(dir, data_name, -1, std::span(&d, 1));
  ASSERT_GE(file, 0);
  for (int n = 0; n < 2000; ++n) {
    step();
    if (HasFatalFailure()) FAIL() << "at step " << n;
    check_all();
    if (HasFatalFailure() || HasFailure()) FAIL() << "at step " << n;
  }
}

// Order 2 (M = 4) makes a deep tree of many branch splits; order 5 is the
// object database's.
INSTANTIATE_TEST_SUITE_P(Orders, ModelTest,
                         ::testing::Values(ModelParams{2, 0}, ModelParams{5, 0}, ModelParams{2, 3}, ModelParams{5, 3}));

}  // namespace
}  // namespace dbtest

// Times the record database engine and SQLite on the same work and prints
// the ratios: add 100,000 records of 256 bytes under the object key (random
// key order), walk them in key order, find 100,000 random keys, delete every
// second record in key order, then pack (SQLite: VACUUM). SQLite gets one
// transaction per phase and an index on the key. Usage: bench-db [records].
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "db.h"

namespace {

struct Item {
  db::ObjectKey key;
  std::vector<std::byte> record;
};

std::vector<Item> make_items(int count) {
  static const std::int16_t types[] = {0, 1, 2, 50, 60, 70, 80};
  std::mt19937 rng(42);
  std::vector<Item> items(count);
  for (int i = 0; i < count; ++i) {
    const std::string name = "OBJECT" + std::to_string(rng() % (count / 20 + 1));
    items[i].key = db::make_object_key(types[rng() % 7], name, static_cast<std::uint32_t>(i));
    items[i].record.resize(256);
    for (auto& b : items[i].record) b = std::byte(rng() & 0xFF);
    std::memcpy(items[i].record.data(), &items[i].key, sizeof items[i].key);
  }
  return items;
}

class Stopwatch {
 public:
  double lap_ms() {
    auto now = std::chrono::steady_clock::now();
    double ms = std::chrono::duration<double, std::milli>(now - start_).count();
    start_ = now;
    return ms;
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

struct Times {
  double add, walk, find, remove, pack;
};

void fail(const char* what, long rc) {
  std::fprintf(stderr, "bench-db: %s failed (%ld)\n", what, rc);
  std::exit(1);
}

Times run_engine(const std::string& dir, const std::vector<Item>& items, const std::vector<int>& probes) {
  if (db::db_init() != 0) fail("db_init", -1);
  std::int16_t index = -1;
  const db::IndexDefinition def = db::object_index_definition(index, "BENCH.III");
  const int file = db::db_create_set(dir, "BENCH.DDD", -1, std::span(&def, 1));
  if (file < 0) fail("db_create_set", file);
  std::vector<std::byte> buffer(384);
  Times t{};
  Stopwatch clock;
  for (const auto& item : items)
    if (std::int16_t rc = db::db_add(file, item.record)) fail("db_add", rc);
  t.add = clock.lap_ms();
  long walked = 0;
  for (std::int16_t rc = db::rec_first(file, index, buffer); rc == 0; rc = db::rec_next(file, index, buffer)) ++walked;
  t.walk = clock.lap_ms();
  if (walked != static_cast<long>(items.size())) fail("walk", walked);
  for (int p : probes)
    if (std::int16_t rc = db::rec_find(file, index, db::key_bytes(items[p].key), buffer)) fail("rec_find", rc);
  t.find = clock.lap_ms();
  long n = 0;
  for (std::int16_t rc = db::rec_first(file, index, buffer); rc == 0; rc = db::rec_next(file, index, buffer))
    if (n++ % 2 == 0)
      if (std::int16_t d = db::db_delete(file, index)) fail("db_delete", d);
  t.remove = clock.lap_ms();
  std::int32_t removed = 0;
  if (std::int16_t rc = db::db_pack(file, buffer, removed)) fail("db_pack", rc);
  t.pack = clock.lap_ms();
  db::db_close(file);
  db::db_shutdown();
  return t;
}

void exec(sqlite3* s, const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(s, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    std::fprintf(stderr, "bench-db: %s: %s\n", sql, message);
    std::exit(1);
  }
}

void bind_key(sqlite3_stmt* st, const db::ObjectKey& key) {
  sqlite3_bind_int(st, 1, key.type);
  sqlite3_bind_blob(st, 2, key.owner, sizeof key.owner, SQLITE_STATIC);
  sqlite3_bind_int64(st, 3, key.sequence);
}

Times run_sqlite(const std::string& dir, const std::vector<Item>& items, const std::vector<int>& probes) {
  sqlite3* s = nullptr;
  if (sqlite3_open((dir + "/bench.sqlite").c_str(), &s) != SQLITE_OK) fail("sqlite3_open", -1);
  exec(s, "CREATE TABLE objects(type INTEGER, owner BLOB, seq INTEGER, data BLOB)");
  exec(s, "CREATE INDEX objects_key ON objects(type, owner, seq)");
  sqlite3_stmt *insert, *walk, *find, *remove;
  sqlite3_prepare_v2(s, "INSERT INTO objects VALUES(?, ?, ?, ?)", -1, &insert, nullptr);
  sqlite3_prepare_v2(s, "SELECT data FROM objects ORDER BY type, owner, seq", -1, &walk, nullptr);
  sqlite3_prepare_v2(s, "SELECT data FROM objects WHERE type = ? AND owner = ? AND seq = ?", -1, &find, nullptr);
  sqlite3_prepare_v2(s, "DELETE FROM objects WHERE type = ? AND owner = ? AND seq = ?", -1, &remove, nullptr);
  std::vector<std::byte> buffer(384);
  Times t{};
  Stopwatch clock;
  exec(s, "BEGIN");
  for (const auto& item : items) {
    bind_key(insert, item.key);
    sqlite3_bind_blob(insert, 4, item.record.data(), static_cast<int>(item.record.size()), SQLITE_STATIC);
    if (sqlite3_step(insert) != SQLITE_DONE) fail("INSERT", sqlite3_errcode(s));
    sqlite3_reset(insert);
  }
  exec(s, "COMMIT");
  t.add = clock.lap_ms();
  exec(s, "BEGIN");
  std::vector<db::ObjectKey> order;
  while (sqlite3_step(walk) == SQLITE_ROW) {
    std::memcpy(buffer.data(), sqlite3_column_blob(walk, 0), sqlite3_column_bytes(walk, 0));
    db::ObjectKey k;
    std::memcpy(&k, buffer.data(), sizeof k);
    order.push_back(k);
  }
  exec(s, "COMMIT");
  t.walk = clock.lap_ms();
  if (order.size() != items.size()) fail("walk", static_cast<long>(order.size()));
  exec(s, "BEGIN");
  for (int p : probes) {
    bind_key(find, items[p].key);
    if (sqlite3_step(find) != SQLITE_ROW) fail("SELECT", sqlite3_errcode(s));
    std::memcpy(buffer.data(), sqlite3_column_blob(find, 0), sqlite3_column_bytes(find, 0));
    sqlite3_reset(find);
  }
  exec(s, "COMMIT");
  t.find = clock.lap_ms();
  exec(s, "BEGIN");
  for (std::size_t n = 0; n < order.size(); n += 2) {
    bind_key(remove, order[n]);
    if (sqlite3_step(remove) != SQLITE_DONE) fail("DELETE", sqlite3_errcode(s));
    sqlite3_reset(remove);
  }
  exec(s, "COMMIT");
  t.remove = clock.lap_ms();
  exec(s, "VACUUM");
  t.pack = clock.lap_ms();
  for (auto* st : {insert, walk, find, remove}) sqlite3_finalize(st);
  sqlite3_close(s);
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::max(100, std::atoi(argv[1])) : 100000;
  std::string dir = (std::filesystem::temp_directory_path() / "bench-db-XXXXXX").string();
  if (!mkdtemp(dir.data())) fail("mkdtemp", -1);
  const std::vector<Item> items = make_items(count);
  std::mt19937 rng(7);
  std::vector<int> probes(count);
  for (auto& p : probes) p = static_cast<int>(rng() % count);

  const Times e = run_engine(dir, items, probes);
  const Times s = run_sqlite(dir, items, probes);
  std::filesystem::remove_all(dir);

  std::printf("%d records of 256 bytes, object key; times in ms\n", count);
  std::printf("%-28s %10s %10s %8s\n", "phase", "kvdb", "sqlite", "ratio");
  auto row = [](const char* phase, double a, double b) {
    std::printf("%-28s %10.1f %10.1f %8.2f\n", phase, a, b, b > 0 ? a / b : 0.0);
  };
  row("add", e.add, s.add);
  row("walk in key order", e.walk, s.walk);
  row("find random keys", e.find, s.find);
  row("delete every second", e.remove, s.remove);
  row("pack (sqlite: VACUUM)", e.pack, s.pack);
  row("total", e.add + e.walk + e.find + e.remove + e.pack, s.add + s.walk + s.find + s.remove + s.pack);
  std::printf("ratio = kvdb time / sqlite time (below 1: kvdb faster)\n");
  return 0;
}

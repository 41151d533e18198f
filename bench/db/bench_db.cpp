// Times the record database engine and SQLite on the same work, with the
// same durability, and prints the ratios. Phases, each one transaction on
// both sides: add 100,000 records of 256 bytes under the object key (random
// key order), walk them in key order, find 100,000 random keys, delete every
// second record in key order, then pack (SQLite: VACUUM). Each phase is the
// median of three rounds. Then both open a database of 1,000,000 records
// and find one key (median of five opens). SQLite keeps its default
// synchronous=FULL with a rollback journal: a commit flushes the journal and
// the database; the engine's commit flushes its journal, the data file and
// the index. Then one transaction adds five times as many records of 48
// bytes in the order a designer's save writes them (objects one after
// another, each object's texts by sequence number), under the object key
// alone and under three indexes, on both sides; and the engine alone adds
// them with one call each outside a transaction (the command line's import),
// at a fifth and at the whole count, whose cost per record must stay the
// same. Usage: bench-db [records [open-records]].
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "db.h"

namespace {

// The key is kept beside the record so that lookups can take it without touching the record's
// bytes. The record begins with the same key, and both copies must agree.
struct Item {
  db::ObjectKey key;
  std::vector<std::byte> record;
};

// The seed is fixed, so each run of the program builds the same records for both sides. The
// sequence number is the loop index, which makes each key unique even where type and owner repeat;
// the random type and owner put the adds out of key order.
std::vector<Item> make_items(int count) {
  static const std::int16_t types[] = {0, 1, 2, 50, 60, 70, 80};
  std::mt19937 rng(42);
  std::vector<Item> items(count);
  for (int i = 0; i < count; ++i) {
    // With 100,000 records the modulus is 5,001, so about twenty records share a name. The + 1
    // keeps the modulus above zero when count is below 20.
    const std::string name = "OBJECT" + std::to_string(rng() % (count / 20 + 1));
    items[i].key = db::make_object_key(types[rng() % 7], name, static_cast<std::uint32_t>(i));
    items[i].record.resize(256);
    for (auto& b : items[i].record) b = std::byte(rng() & 0xFF);
    // The key goes over the random filling last. db_add is handed nothing but the record, so the
    // index can take its key only from these bytes, and run_sqlite reads the key back from the
    // same place.
    std::memcpy(items[i].record.data(), &items[i].key, sizeof items[i].key);
  }
  return items;
}

class Stopwatch {
 public:
  // Each call returns the time since the previous call, or since construction, and starts the next
  // lap from the same clock reading, so no time falls between two laps. Calling it and dropping
  // the result leaves out whatever ran before.
  double lap_ms() {
    auto now = std::chrono::steady_clock::now();
    double ms = std::chrono::duration<double, std::milli>(now - start_).count();
    start_ = now;
    return ms;
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// run_engine and run_sqlite store their laps by position, and main prints them beside phase_names
// by position. A phase added or moved has to change in all of these together.
constexpr int phase_count = 5;
using Times = std::array<double, phase_count>;  // add, walk, find, delete, pack
const char* const phase_names[phase_count] = {"add", "walk in key order", "find random keys",
                                              "delete every second", "pack (sqlite: VACUUM)"};

// Does not return. std::exit does not unwind the stack, so an EngineTransaction that is still open
// in some caller is not committed on the way out.
void fail(const char* what, long rc) {
  std::fprintf(stderr, "bench-db: %s failed (%ld)\n", what, rc);
  std::exit(1);
}

// ---- the engine -------------------------------------------------------------

void engine_check(const char* what, long rc) {
  // Only negative values count as errors. That lets the same check take status codes and the file
  // numbers that db_create_set and db_open_set return.
  if (rc < 0) fail(what, rc);
}

// Ties a transaction to a scope: it begins at construction and commits at the closing brace. A lap
// read after that brace therefore includes the commit and its flushing, while a lap read inside
// would miss it. There is no rollback path.
class EngineTransaction {
 public:
  explicit EngineTransaction(int file) : file_(file) { engine_check("db_begin", db::db_begin(file)); }
  // A commit that fails ends the program here, inside the destructor, so no timing is printed for
  // work that was not committed.
  ~EngineTransaction() { engine_check("db_commit", db::db_commit(file_)); }

 private:
  int file_;
};

// Creates the database and adds the items in one transaction. The index handle comes back through
// the reference, because callers need it along with the returned file number for their walks and
// finds.
int engine_add_all(const std::string& dir, const std::vector<Item>& items, std::int16_t& index) {
  const db::IndexDefinition def = db::object_index_definition(index, "BENCH.III");
  const int file = db::db_create_set(dir, "BENCH.DDD", -1, std::span(&def, 1));
  engine_check("db_create_set", file);
  // The local is destroyed before the caller goes on with the returned file number, so the commit
  // is finished by then and falls into the caller's add time.
  EngineTransaction tx(file);
  for (const auto& item : items) engine_check("db_add", db::db_add(file, item.record));
  return file;
}

// The phases share one database and depend on their order: the walk and the finds need all records
// present, the delete leaves the gaps, and the pack then has something to remove. The files are
// deleted at the end, so the next round starts from nothing.
Times run_engine(const std::string& dir, const std::vector<Item>& items, const std::vector<int>& probes) {
  engine_check("db_init", db::db_init());
  std::vector<std::byte> buffer(384);
  Times t{};
  Stopwatch clock;
  std::int16_t index = -1;
  const int file = engine_add_all(dir, items, index);
  t[0] = clock.lap_ms();
  long walked = 0;
  {
    // Walking and finding change no record, yet they run in a transaction too, to match the BEGIN
    // and COMMIT around the same phases in run_sqlite.
    EngineTransaction tx(file);
    // Any code other than 0 ends the loop, be it the end of the index or an error. The comparison
    // of walked with the item count below tells the two apart.
    for (std::int16_t rc = db::rec_first(file, index, buffer); rc == 0; rc = db::rec_next(file, index, buffer))
      ++walked;
  }
  t[1] = clock.lap_ms();
  // Checked after the lap is read, so it costs the phase nothing. It fails the run if the walk
  // ended early or met a different number of records.
  if (walked != static_cast<long>(items.size())) fail("walk", walked);
  {
    EngineTransaction tx(file);
    for (int p : probes) engine_check("rec_find", db::rec_find(file, index, db::key_bytes(items[p].key), buffer));
  }
  t[2] = clock.lap_ms();
  {
    EngineTransaction tx(file);
    long n = 0;
    // db_delete gets no key: it works on the record where the index stands, and rec_next then
    // carries on from there. The test on n picks the first, third, fifth and so on, so 100,000
    // records lose 50,000.
    for (std::int16_t rc = db::rec_first(file, index, buffer); rc == 0; rc = db::rec_next(file, index, buffer))
      if (n++ % 2 == 0) engine_check("db_delete", db::db_delete(file, index));
  }
  t[3] = clock.lap_ms();
  {
    EngineTransaction tx(file);
    std::int32_t removed = 0;
    engine_check("db_pack", db::db_pack(file, buffer, removed));
  }
  t[4] = clock.lap_ms();
  // The last lap has been read already, so closing, shutting down and removing the files are not
  // timed.
  engine_check("db_close", db::db_close(file));
  db::db_shutdown();
  std::filesystem::remove(dir + "/BENCH.DDD");
  std::filesystem::remove(dir + "/BENCH.III");
  return t;
}

// Builds the database once, untimed, and closes it, so that each pass starts from closed files. A
// pass times the open and one find together. opens must be at least 1, since the median is read
// from the list without a check for an empty one.
double engine_open(const std::string& dir, const std::vector<Item>& items, int opens) {
  engine_check("db_init", db::db_init());
  std::int16_t index = -1;
  engine_check("db_close", db::db_close(engine_add_all(dir, items, index)));
  std::vector<std::byte> buffer(384);
  std::vector<double> times;
  const db::IndexDefinition def = db::object_index_definition(index, "BENCH.III");
  for (int k = 0; k < opens; ++k) {
    Stopwatch clock;
    const int file = db::db_open_set(dir, "BENCH.DDD", std::span(&def, 1));
    engine_check("db_open_set", file);
    // The item in the middle of the add order, not of the key order. sqlite_open looks for the
    // same one, and the same key is used in each pass.
    engine_check("rec_find", db::rec_find(file, index, db::key_bytes(items[items.size() / 2].key), buffer));
    // Read before db_close, so closing is not part of the result.
    times.push_back(clock.lap_ms());
    db::db_close(file);
  }
  db::db_shutdown();
  std::filesystem::remove(dir + "/BENCH.DDD");
  std::filesystem::remove(dir + "/BENCH.III");
  std::sort(times.begin(), times.end());
  // Five sorted times give times[2], the true middle. An even number would give the upper of the
  // two middle values.
  return times[times.size() / 2];
}

// ---- many small records ---------------------------------------------------

// A record of 48 bytes: the object key, then two numbers that the second
// and third index key on, and a byte of data.
constexpr std::size_t small_size = 48;
// The numbers lie directly after the key, four bytes apart. make_small_records, the two key
// descriptions and sqlite_add_small all rely on this layout, and key, numbers and the final data
// byte must fit in small_size together.
constexpr std::uint16_t first_number_at = sizeof(db::ObjectKey), second_number_at = first_number_at + 4;
using SmallRecord = std::array<std::byte, small_size>;

// Objects of 32,767 texts each (the most a window holds), texts in
// sequence order, as a save writes them.
std::vector<SmallRecord> make_small_records(int count) {
  constexpr int per_object = 32767;
  std::mt19937 rng(11);
  std::vector<SmallRecord> records(count);
  for (int i = 0; i < count; ++i) {
    // Record 32,766 is the last of WINDOW0, and record 32,767 starts WINDOW1 with sequence 0. By
    // default there are 500,000 records, which makes sixteen objects, the last of them, WINDOW15,
    // with 8,495 texts.
    const db::ObjectKey key = db::make_object_key(50, "WINDOW" + std::to_string(i / per_object),
                                                  static_cast<std::uint32_t>(i % per_object));
    // Random values make the two further indexes take their keys in scattered order, while the
    // object keys arrive with rising sequence numbers. The braces fix the order of the two rng
    // calls, so the data is the same in each run.
    const std::uint32_t numbers[2] = {static_cast<std::uint32_t>(rng()), static_cast<std::uint32_t>(rng())};
    std::memcpy(records[i].data(), &key, sizeof key);
    std::memcpy(records[i].data() + first_number_at, numbers, sizeof numbers);
    // The last byte is the only data outside the key and the numbers, and sqlite_add_small stores
    // just this byte as its data column. Bytes left between are zero, because the vector clears
    // its arrays.
    records[i][small_size - 1] = std::byte(i & 0xFF);
  }
  return records;
}

// The further indexes: the first number; the second number, then the
// owner's first eight characters.
constexpr db::KeyDescription first_number_key = {
    .types = {db::part_u32}, .lengths = {4}, .offsets = {first_number_at}, .count = 1};
// The types, lengths and offsets run in parallel, one place for each part. The eight owner bytes
// correspond to substr(owner, 1, 8) in the SQLite index, and changing one without the other would
// make the comparison unequal.
constexpr db::KeyDescription second_number_key = {
    .types = {db::part_u32, db::part_string}, .lengths = {4, 8}, .offsets = {second_number_at, 2}, .count = 2};

// Milliseconds to add the records to a new database with `index_count`
// indexes (1 or 3), in one transaction or with one call each.
double engine_add_small(const std::string& dir, const std::vector<SmallRecord>& records, int index_count,
                        bool one_transaction) {
  engine_check("db_init", db::db_init());
  std::int16_t handles[3] = {-1, -1, -1};
  // All three indexes are described each time, but the span passed to db_create_set covers just
  // the first index_count of them. The order of this array therefore decides which index the
  // single-index run has.
  const db::IndexDefinition all[3] = {
      db::object_index_definition(handles[0], "SMALL.III"),
      {.handle = &handles[1], .file_name = "SMALL1.III", .order = 16, .keep_position = 'y', .key = &first_number_key},
      {.handle = &handles[2], .file_name = "SMALL2.III", .order = 16, .keep_position = 'y', .key = &second_number_key}};
  const int file = db::db_create_set(dir, "SMALL.DDD", -1, std::span(all, static_cast<std::size_t>(index_count)));
  engine_check("db_create_set", file);
  // The clock starts once the database exists, so creating it is left out here, whereas run_engine
  // counts it in its add phase. sqlite_add_small starts its clock at the same point.
  Stopwatch clock;
  {
    // Left empty, it lets each db_add run outside a transaction. When filled, it commits at the
    // closing brace, which comes before the lap is read, so the commit is counted.
    std::optional<EngineTransaction> tx;
    if (one_transaction) tx.emplace(file);
    for (const auto& record : records) engine_check("db_add", db::db_add(file, record));
  }
  const double ms = clock.lap_ms();
  engine_check("db_close", db::db_close(file));
  db::db_shutdown();
  // With one index two of these files do not exist. std::filesystem::remove answers false for a
  // missing file and does not throw.
  for (const char* name : {"SMALL.DDD", "SMALL.III", "SMALL1.III", "SMALL2.III"})
    std::filesystem::remove(dir + "/" + name);
  return ms;
}

// ---- SQLite -----------------------------------------------------------------

void exec(sqlite3* s, const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(s, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    std::fprintf(stderr, "bench-db: %s: %s\n", sql, message);
    std::exit(1);
  }
}

// Fills parameters 1 to 3, so each statement given to it must name type, owner and seq first and
// in this order. SQLITE_STATIC means that SQLite keeps a pointer to the owner instead of a copy:
// the key has to stay alive and unchanged until the statement has been stepped.
void bind_key(sqlite3_stmt* st, const db::ObjectKey& key) {
  sqlite3_bind_int(st, 1, key.type);
  sqlite3_bind_blob(st, 2, key.owner, sizeof key.owner, SQLITE_STATIC);
  // Bound as 64 bits because a sequence number above 2,147,483,647 would not fit the signed 32-bit
  // bind.
  sqlite3_bind_int64(st, 3, key.sequence);
}

// The SQL text itself serves as the name of the failed step. The caller owns the statement and
// must finalize it before sqlite3_close, which refuses to close a connection that still has
// statements.
sqlite3_stmt* prepare(sqlite3* s, const char* sql) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(s, sql, -1, &st, nullptr) != SQLITE_OK) fail(sql, sqlite3_errcode(s));
  return st;
}

// Opening the file and creating the table and index are part of what run_sqlite times as its add
// phase, as creation is in run_engine. The connection is returned open and belongs to the caller.
sqlite3* sqlite_add_all(const std::string& path, const std::vector<Item>& items) {
  sqlite3* s = nullptr;
  if (sqlite3_open(path.c_str(), &s) != SQLITE_OK) fail("sqlite3_open", -1);
  exec(s, "CREATE TABLE objects(type INTEGER, owner BLOB, seq INTEGER, data BLOB)");
  exec(s, "CREATE INDEX objects_key ON objects(type, owner, seq)");
  sqlite3_stmt* insert = prepare(s, "INSERT INTO objects VALUES(?, ?, ?, ?)");
  exec(s, "BEGIN");
  for (const auto& item : items) {
    bind_key(insert, item.key);
    // The whole record goes into the blob, key included, so the key is stored in the columns and
    // again in the data. The walk in run_sqlite depends on the second copy.
    sqlite3_bind_blob(insert, 4, item.record.data(), static_cast<int>(item.record.size()), SQLITE_STATIC);
    if (sqlite3_step(insert) != SQLITE_DONE) fail("INSERT", sqlite3_errcode(s));
    // A statement that has been stepped must be reset before new values can be bound to it;
    // without this the next bind would be refused.
    sqlite3_reset(insert);
  }
  exec(s, "COMMIT");
  sqlite3_finalize(insert);
  return s;
}

Times run_sqlite(const std::string& dir, const std::vector<Item>& items, const std::vector<int>& probes) {
  const std::string path = dir + "/bench.sqlite";
  std::vector<std::byte> buffer(384);
  Times t{};
  Stopwatch clock;
  sqlite3* s = sqlite_add_all(path, items);
  t[0] = clock.lap_ms();
  sqlite3_stmt* walk = prepare(s, "SELECT data FROM objects ORDER BY type, owner, seq");
  sqlite3_stmt* find = prepare(s, "SELECT data FROM objects WHERE type = ? AND owner = ? AND seq = ?");
  sqlite3_stmt* remove = prepare(s, "DELETE FROM objects WHERE type = ? AND owner = ? AND seq = ?");
  // Throws away the time spent preparing the three statements, so the walk is measured from its
  // BEGIN.
  clock.lap_ms();
  exec(s, "BEGIN");
  // The engine deletes while it walks, but here the delete phase goes by key. The walk therefore
  // collects the keys in index order, and gathering them counts as walk time.
  std::vector<db::ObjectKey> order;
  while (sqlite3_step(walk) == SQLITE_ROW) {
    // SQLite's column pointer is valid only until the next step, reset or finalize. Copying the
    // data out also gives this side the same work as the engine, which fills a caller's buffer.
    std::memcpy(buffer.data(), sqlite3_column_blob(walk, 0), sqlite3_column_bytes(walk, 0));
    db::ObjectKey k;
    std::memcpy(&k, buffer.data(), sizeof k);
    order.push_back(k);
  }
  exec(s, "COMMIT");
  t[1] = clock.lap_ms();
  if (order.size() != items.size()) fail("walk", static_cast<long>(order.size()));
  exec(s, "BEGIN");
  for (int p : probes) {
    bind_key(find, items[p].key);
    if (sqlite3_step(find) != SQLITE_ROW) fail("SELECT", sqlite3_errcode(s));
    std::memcpy(buffer.data(), sqlite3_column_blob(find, 0), sqlite3_column_bytes(find, 0));
    sqlite3_reset(find);
  }
  exec(s, "COMMIT");
  t[2] = clock.lap_ms();
  exec(s, "BEGIN");
  // Takes places 0, 2, 4 and so on, the same records that the engine's loop deletes. For an odd
  // count such as 101 both sides delete 51.
  for (std::size_t n = 0; n < order.size(); n += 2) {
    bind_key(remove, order[n]);
    if (sqlite3_step(remove) != SQLITE_DONE) fail("DELETE", sqlite3_errcode(s));
    sqlite3_reset(remove);
  }
  exec(s, "COMMIT");
  t[3] = clock.lap_ms();
  // VACUUM cannot run inside a transaction, so this phase has no BEGIN and must come after the
  // COMMIT, with the earlier statements finished or reset.
  exec(s, "VACUUM");
  t[4] = clock.lap_ms();
  for (auto* st : {walk, find, remove}) sqlite3_finalize(st);
  sqlite3_close(s);
  std::filesystem::remove(path);
  return t;
}

// The counterpart of engine_open. Preparing the statement belongs to the measured time:
// sqlite3_open puts off reading the file, so the cost of opening shows only once a statement needs
// the schema and a row.
double sqlite_open(const std::string& dir, const std::vector<Item>& items, int opens) {
  const std::string path = dir + "/open.sqlite";
  sqlite3_close(sqlite_add_all(path, items));
  std::vector<double> times;
  for (int k = 0; k < opens; ++k) {
    Stopwatch clock;
    sqlite3* s = nullptr;
    if (sqlite3_open(path.c_str(), &s) != SQLITE_OK) fail("sqlite3_open", -1);
    sqlite3_stmt* find = prepare(s, "SELECT data FROM objects WHERE type = ? AND owner = ? AND seq = ?");
    bind_key(find, items[items.size() / 2].key);
    if (sqlite3_step(find) != SQLITE_ROW) fail("SELECT", sqlite3_errcode(s));
    sqlite3_finalize(find);
    times.push_back(clock.lap_ms());
    sqlite3_close(s);
  }
  std::filesystem::remove(path);
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// The same records in one transaction: a table with the object key's
// columns, the two numbers and the data, and as many indexes.
double sqlite_add_small(const std::string& dir, const std::vector<SmallRecord>& records, int index_count) {
  const std::string path = dir + "/small.sqlite";
  sqlite3* s = nullptr;
  if (sqlite3_open(path.c_str(), &s) != SQLITE_OK) fail("sqlite3_open", -1);
  exec(s, "CREATE TABLE objects(type INTEGER, owner BLOB, seq INTEGER, a INTEGER, b INTEGER, data BLOB)");
  exec(s, "CREATE INDEX objects_key ON objects(type, owner, seq)");
  // A count of 1 leaves just the object key index; any larger count adds both others. substr
  // counts from 1, so the second expression starts at the owner's first byte.
  if (index_count > 1) {
    exec(s, "CREATE INDEX objects_a ON objects(a)");
    exec(s, "CREATE INDEX objects_b ON objects(b, substr(owner, 1, 8))");
  }
  sqlite3_stmt* insert = prepare(s, "INSERT INTO objects VALUES(?, ?, ?, ?, ?, ?)");
  Stopwatch clock;
  exec(s, "BEGIN");
  for (const auto& record : records) {
    db::ObjectKey key;
    std::uint32_t numbers[2];
    // The key and the numbers are copied out of the raw bytes into locals. The key must live until
    // the step below, because bind_key lets SQLite point into it.
    std::memcpy(&key, record.data(), sizeof key);
    std::memcpy(numbers, record.data() + first_number_at, sizeof numbers);
    bind_key(insert, key);
    sqlite3_bind_int64(insert, 4, numbers[0]);
    sqlite3_bind_int64(insert, 5, numbers[1]);
    sqlite3_bind_blob(insert, 6, record.data() + small_size - 1, 1, SQLITE_STATIC);
    if (sqlite3_step(insert) != SQLITE_DONE) fail("INSERT", sqlite3_errcode(s));
    sqlite3_reset(insert);
  }
  exec(s, "COMMIT");
  const double ms = clock.lap_ms();
  sqlite3_finalize(insert);
  sqlite3_close(s);
  std::filesystem::remove(path);
  return ms;
}

// Takes the list by value, so the caller's order is untouched. The list must not be empty; with
// three runs the answer is v[1].
double median_of(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Each phase gets its own median, so the five results may come from different rounds. The total
// that main prints is the sum of these medians, not the median of the rounds' totals.
Times median(std::vector<Times> runs) {
  Times out{};
  for (int p = 0; p < phase_count; ++p) {
    std::vector<double> v;
    for (const auto& r : runs) v.push_back(r[p]);
    std::sort(v.begin(), v.end());
    out[p] = v[v.size() / 2];
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  // atoi gives 0 for text that is not a number, and max then raises it to 100, so a mistyped
  // argument runs a small benchmark instead of an empty one.
  const int count = argc > 1 ? std::max(100, std::atoi(argv[1])) : 100000;
  const int open_count = argc > 2 ? std::max(100, std::atoi(argv[2])) : 1000000;
  // mkdtemp writes the final name over the six X characters in place, which is why the string is
  // not const and is passed through data().
  std::string dir = (std::filesystem::temp_directory_path() / "bench-db-XXXXXX").string();
  if (!mkdtemp(dir.data())) fail("mkdtemp", -1);
  const std::vector<Item> items = make_items(count);
  std::mt19937 rng(7);
  std::vector<int> probes(count);
  // Numbers from 0 to count - 1, drawn with repetition: some records are looked up several times
  // and others not at all. Both sides get the same list in the same order.
  for (auto& p : probes) p = static_cast<int>(rng() % count);

  std::vector<Times> engine_runs, sqlite_runs;
  // The two sides take turns within a round, so a slow spell of the machine is less likely to fall
  // on one of them alone.
  for (int round = 0; round < 3; ++round) {
    engine_runs.push_back(run_engine(dir, items, probes));
    sqlite_runs.push_back(run_sqlite(dir, items, probes));
  }
  const Times e = median(engine_runs), s = median(sqlite_runs);
  const std::vector<Item> many = make_items(open_count);
  const double engine_opened = engine_open(dir, many, 5);
  const double sqlite_opened = sqlite_open(dir, many, 5);

  const int small_count = 5 * count;
  const std::vector<SmallRecord> small = make_small_records(small_count);
  double small_engine[2], small_sqlite[2];
  for (int k = 0; k < 2; ++k) {
    const int indexes = k == 0 ? 1 : 3;
    std::vector<double> e_runs, s_runs;
    for (int round = 0; round < 3; ++round) {
      e_runs.push_back(engine_add_small(dir, small, indexes, true));
      s_runs.push_back(sqlite_add_small(dir, small, indexes));
    }
    small_engine[k] = median_of(e_runs);
    small_sqlite[k] = median_of(s_runs);
  }
  // The first fifth of the same records, 100,000 by default. Comparing its cost per record with
  // that of the whole list shows whether an add gets dearer as the database grows. Both are single
  // runs, not medians.
  const std::vector<SmallRecord> fifth(small.begin(), small.begin() + small_count / 5);
  const double single_fifth = engine_add_small(dir, fifth, 1, false);
  const double single_whole = engine_add_small(dir, small, 1, false);
  std::filesystem::remove_all(dir);

  std::printf("%d records of 256 bytes, object key; one transaction per phase, flushed at commit on both\n"
              "sides; median of 3 rounds; times in ms\n", count);
  std::printf("%-28s %10s %10s %8s\n", "phase", "kvdb", "sqlite", "ratio");
  auto row = [](const char* phase, double a, double b) {
    // Three decimals are used only if both times are below 10 ms. A pair such as 0.4 and 12 is
    // printed with one decimal, so the two columns of a row agree.
    const char* format = a < 10 && b < 10 ? "%-28s %10.3f %10.3f %8.2f\n" : "%-28s %10.1f %10.1f %8.2f\n";
    std::printf(format, phase, a, b, b > 0 ? a / b : 0.0);
  };
  double te = 0, ts = 0;
  for (int p = 0; p < phase_count; ++p) {
    row(phase_names[p], e[p], s[p]);
    te += e[p];
    ts += s[p];
  }
  row("total", te, ts);
  std::printf("%d records: open and find one key (median of 5)\n", open_count);
  row("open", engine_opened, sqlite_opened);
  std::printf("%d records of 48 bytes added in one transaction, in a save's order (median of 3)\n", small_count);
  row("add, object key", small_engine[0], small_sqlite[0]);
  row("add, three indexes", small_engine[1], small_sqlite[1]);
  std::printf("kvdb alone, one call per record outside a transaction, object key: microseconds per record\n");
  // Milliseconds times 1,000, divided by the records: 250 ms for 100,000 records prints as 2.50
  // microseconds.
  std::printf("%-28s %10.2f\n", (std::to_string(small_count / 5) + " records").c_str(),
              1000 * single_fifth / (small_count / 5));
  std::printf("%-28s %10.2f\n", (std::to_string(small_count) + " records").c_str(), 1000 * single_whole / small_count);
  std::printf("ratio = kvdb time / sqlite time (below 1: kvdb faster)\n");
  return 0;
}

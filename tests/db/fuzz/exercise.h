// Opens a data file and an index file of unknown content as the object
// database and works them hard: walks both ways, finds, find-le, the
// invariant checker and the full check, an add, a delete, an update and a
// pack inside a transaction that is rolled back and again outside one;
// then the repair and a second open. Shared by the fuzz target and the
// corpus test; whatever the files hold, this must end without a crash, a
// hang or a read out of bounds.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "db.h"

namespace dbfuzz {

inline constexpr const char* data_name = "F.DDD";
inline constexpr const char* index_name = "F.III";

// The two files of one fuzz input: two bytes of data file length, the data
// file, then the index file.
struct FilePair {
  std::vector<std::byte> data;
  std::vector<std::byte> index;
};

inline FilePair split_input(const std::uint8_t* bytes, std::size_t size) {
  FilePair pair;
  if (size < 2) return pair;
  std::size_t data_length = std::min<std::size_t>(bytes[0] | (bytes[1] << 8), size - 2);
  auto begin = reinterpret_cast<const std::byte*>(bytes) + 2;
  pair.data.assign(begin, begin + data_length);
  pair.index.assign(begin + data_length, begin + (size - 2));
  return pair;
}

inline std::vector<std::byte> join_input(const FilePair& pair) {
  std::vector<std::byte> out = {std::byte(pair.data.size() & 0xFF), std::byte(pair.data.size() >> 8 & 0xFF)};
  out.insert(out.end(), pair.data.begin(), pair.data.end());
  out.insert(out.end(), pair.index.begin(), pair.index.end());
  return out;
}

// Returns the result of db_open_set, and through `index` its index handle.
inline std::int16_t exercise(const std::string& dir, std::int16_t& index) {
  index = -1;
  const db::IndexDefinition def = db::object_index_definition(index, index_name);
  const std::int16_t file = db::db_open_set(dir, data_name, std::span(&def, 1));
  if (file < 0) return file;
  if (index >= 0) {
    std::vector<std::byte> buffer(65535), old(65535);
    // A valid tree of n keys walks in n steps; the limits only guard
    // against a defect turning a walk into a loop.
    int steps = 0;
    for (std::int16_t rc = db::rec_first(file, index, buffer); rc == 0 && steps < 100000; ++steps)
      rc = db::rec_next(file, index, buffer);
    bool deleted = false;
    steps = 0;
    for (std::int16_t rc = db::ix_last(file, index, buffer, deleted); rc == 0 && steps < 100000; ++steps)
      rc = db::ix_prev(file, index, buffer, deleted);
    db::ix_verify(file, index);
    const db::ObjectKey probes[] = {db::make_object_key(0, "A", 0), db::make_object_key(60, "WIN", 3),
                                    db::make_object_key(-1, "\xFF", 0xFFFFFFFF)};
    for (const auto& key : probes) {
      db::rec_find(file, index, db::key_bytes(key), buffer);
      db::rec_find_ge(file, index, db::key_bytes(key), buffer);
      db::ix_find_le(file, index, db::key_bytes(key), 2, 3, buffer, deleted);
      db::ix_find(file, index, db::key_bytes(key), buffer, deleted);
    }
    db::db_check(file);
    std::vector<std::byte> record(256, std::byte{0x41});
    const db::ObjectKey key = db::make_object_key(50, "FUZZ", 1);
    std::memcpy(record.data(), &key, sizeof key);
    for (bool in_transaction : {true, false}) {
      if (in_transaction) db::db_begin(file);
      db::db_add(file, record);
      db::db_update(file, index, record, old, true);
      db::db_delete(file, index);
      std::int32_t removed = 0;
      db::db_pack(file, buffer, removed);
      db::rec_first(file, index, buffer);
      db::ix_verify(file, index);
      if (in_transaction) db::db_rollback(file);
    }
  }
  db::db_close(file);
  db::db_repair_set(dir, data_name, std::span(&def, 1));
  std::int16_t again_index = -1;
  const db::IndexDefinition again_def = db::object_index_definition(again_index, index_name);
  const std::int16_t again = db::db_open_set(dir, data_name, std::span(&again_def, 1));
  if (again >= 0) {
    db::db_check(again);
    db::db_close(again);
  }
  return file;
}

}  // namespace dbfuzz

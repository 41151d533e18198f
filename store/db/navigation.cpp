// Key-ordered navigation: the ix_ calls position an index and read the
// record of its new current key; the rec_ calls do the same but pass over
// deleted records, whose keys stay in the index until the next pack.
#include "engine.h"

namespace db {

using detail::DataFile;
using detail::Index;

namespace {

std::int16_t read_current(DataFile& f, const Index& ix, std::span<std::byte> buffer, bool& deleted) {
  return detail::read_record(f, detail::current_record(ix), buffer, deleted);
}

// Runs a cursor move on an index and reads the record it lands on.
template <typename Move>
std::int16_t move_and_read(int file, int index, std::span<std::byte> buffer, bool& deleted, Move move) {
  DataFile* f;
  Index* ix;
  if (std::int16_t rc = detail::open_index(file, index, f, ix)) return rc;
  if (std::int16_t rc = move(*ix)) return rc;
  return read_current(*f, *ix, buffer, deleted);
}

// Positions the index at the first key equal to or greater than the whole
// packed `key` (or beyond its leaf's last key).
std::int16_t search_whole_key(int file, int index, std::span<const std::byte> key, DataFile*& f, Index*& ix) {
  if (std::int16_t rc = detail::open_index(file, index, f, ix)) return rc;
  if (key.size() < static_cast<std::size_t>(ix->shape.key_length)) return err::key_not_found;
  return detail::search(*ix, key, ix->header.part_count, 0);
}

// After landing on a deleted record, the next live one.
std::int16_t skip_deleted(int file, int index, std::span<std::byte> buffer, std::int16_t rc, bool deleted) {
  if (rc || !deleted) return rc;
  return rec_next(file, index, buffer);
}

}  // namespace

std::int16_t ix_find(int file, int index, std::span<const std::byte> key, std::span<std::byte> buffer,
                     bool& deleted) {
  DataFile* f;
  Index* ix;
  if (std::int16_t rc = search_whole_key(file, index, key, f, ix)) return rc;
  auto& c = ix->cursor;
  if (c.current >= ix->shape.count(c.node) ||
      detail::compare_keys(*ix, key, ix->shape.key(c.node, c.current), ix->header.part_count, 0) != 0) {
    c.current = -1;
    return err::key_not_found;
  }
  return read_current(*f, *ix, buffer, deleted);
}

std::int16_t ix_find_le(int file, int index, std::span<const std::byte> key, int parts, int last_length,
                        std::span<std::byte> buffer, bool& deleted) {
  DataFile* f;
  Index* ix;
  if (std::int16_t rc = detail::open_index(file, index, f, ix)) return rc;
  if (parts < 1 || parts > ix->header.part_count) return err::bad_find_parts;
  const auto& last = ix->parts[parts - 1];
  if (last.type == part_string && (last_length <= 0 || last_length > last.length)) return err::bad_last_length;
  std::size_t needed = 0;
  for (int p = 0; p < parts; ++p) needed += ix->parts[p].length;
  if (key.size() < needed) return err::bad_find_parts;
  if (std::int16_t rc = detail::search(*ix, key, parts, last_length)) return rc;
  auto& c = ix->cursor;
  const int n = ix->shape.count(c.node);
  if (n == 0) {
    c.current = -1;
    return err::index_empty;
  }
  std::int16_t result = 1;
  if (c.current == n) {
    c.current = n - 1;  // beyond the last key: the last key is the greatest smaller one
  } else if (detail::compare_keys(*ix, key, ix->shape.key(c.node, c.current), parts, last_length) == 0) {
    result = 0;
  } else if (std::int16_t rc = detail::move_prev(*ix); rc == err::before_start) {
    if ((rc = detail::move_first(*ix))) return rc;
    result = 2;
  } else if (rc) {
    return rc;
  }
  if (std::int16_t rc = read_current(*f, *ix, buffer, deleted)) return rc;
  return result;
}

std::int16_t ix_first(int file, int index, std::span<std::byte> buffer, bool& deleted) {
  return move_and_read(file, index, buffer, deleted, detail::move_first);
}
std::int16_t ix_last(int file, int index, std::span<std::byte> buffer, bool& deleted) {
  return move_and_read(file, index, buffer, deleted, detail::move_last);
}
std::int16_t ix_next(int file, int index, std::span<std::byte> buffer, bool& deleted) {
  return move_and_read(file, index, buffer, deleted, detail::move_next);
}
std::int16_t ix_prev(int file, int index, std::span<std::byte> buffer, bool& deleted) {
  return move_and_read(file, index, buffer, deleted, detail::move_prev);
}

std::int16_t rec_first(int file, int index, std::span<std::byte> buffer) {
  bool deleted = false;
  std::int16_t rc = ix_first(file, index, buffer, deleted);
  return skip_deleted(file, index, buffer, rc, deleted);
}

std::int16_t rec_next(int file, int index, std::span<std::byte> buffer) {
  for (;;) {
    bool deleted = false;
    if (std::int16_t rc = ix_next(file, index, buffer, deleted)) return rc;
    if (!deleted) return 0;
  }
}

std::int16_t rec_prev(int file, int index, std::span<std::byte> buffer) {
  for (;;) {
    bool deleted = false;
    if (std::int16_t rc = ix_prev(file, index, buffer, deleted)) return rc;
    if (!deleted) return 0;
  }
}

std::int16_t rec_find(int file, int index, std::span<const std::byte> key, std::span<std::byte> buffer) {
  bool deleted = false;
  std::int16_t rc = ix_find(file, index, key, buffer, deleted);
  return skip_deleted(file, index, buffer, rc, deleted);
}

std::int16_t rec_find_ge(int file, int index, std::span<const std::byte> key, std::span<std::byte> buffer) {
  DataFile* f;
  Index* ix;
  if (std::int16_t rc = search_whole_key(file, index, key, f, ix)) return rc;
  auto& c = ix->cursor;
  const int n = ix->shape.count(c.node);
  if (n == 0) {
    c.current = -1;
    return err::past_end;
  }
  if (c.current == n) {
    // Past this leaf's keys: the first greater key is the next one.
    c.current = n - 1;
    return rec_next(file, index, buffer);
  }
  bool deleted = false;
  std::int16_t rc = read_current(*f, *ix, buffer, deleted);
  return skip_deleted(file, index, buffer, rc, deleted);
}

}  // namespace db

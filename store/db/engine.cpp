// The engine's one state object, the number checks every operation starts
// with, positioned reads and writes, the range set of the journal's
// bookkeeping, and the engine lifecycle.
#include "engine.h"

#include <algorithm>
#include <cstring>

namespace db {
namespace detail {

// The object is built on the first call, so code that runs during static initialisation can
// already use it.
Engine& engine() {
  static Engine state;
  return state;
}

std::int16_t lookup_file(int file, DataFile*& out) {
  if (file < 0 || file >= max_files) return err::bad_file_number;
  DataFile& f = engine().files[file];
  if (f.state != DataFile::State::open) return err::file_not_open;
  out = &f;
  return 0;
}

std::int16_t open_file(int file, DataFile*& out) {
  if (std::int16_t rc = lookup_file(file, out)) return rc;
  // The entry is handed out even with err::transaction_failed, so a caller must go by the result
  // and not by whether `out` was set.
  return out->tx && out->tx->failed ? err::transaction_failed : 0;
}

std::int16_t open_index(int file, int index, DataFile*& data, Index*& out) {
  if (std::int16_t rc = open_file(file, data)) return rc;
  if (index < 0 || index >= max_indexes) return err::bad_index_number;
  if (!data->indexes[index]) return err::index_not_open;
  out = data->indexes[index].get();
  return 0;
}

std::int16_t read_bytes(int handle, std::int64_t position, std::span<std::byte> bytes,
                        std::int16_t seek_error, std::int16_t read_error) {
  if (!io().seek(handle, position)) return seek_error;
  if (io().read(handle, bytes) != static_cast<std::int64_t>(bytes.size())) return read_error;
  return 0;
}

std::int16_t write_bytes(int handle, std::int64_t position, std::span<const std::byte> bytes,
                         std::int16_t seek_error, std::int16_t write_error) {
  if (!io().seek(handle, position)) return seek_error;
  if (io().write(handle, bytes) != static_cast<std::int64_t>(bytes.size())) return write_error;
  return 0;
}

// A request may span windows: each pass copies what the window holds and refills it at the next
// missing byte. When the range runs past end_, `out` has been partly filled by the time the error
// comes back.
std::int16_t SequentialReader::read(std::int64_t position, std::span<std::byte> out) {
  while (!out.empty()) {
    // length_ starts at 0, so the first read always fills the window. A position behind the window
    // refills it too, so stepping back works but costs another read.
    if (position < start_ || position >= start_ + length_) {
      std::int64_t want = std::min<std::int64_t>(static_cast<std::int64_t>(window_.size()), end_ - position);
      if (want <= 0 || !io().seek(handle_, position)) return err::record_head_seek;
      std::int64_t got = io().read(handle_, std::span(window_.data(), static_cast<std::size_t>(want)));
      if (got <= 0) return err::record_read;
      start_ = position;
      // A short read is accepted here; the loop asks again from where it stopped, and only a read
      // giving nothing fails.
      length_ = got;
    }
    std::size_t offset = static_cast<std::size_t>(position - start_);
    std::size_t take = std::min(out.size(), static_cast<std::size_t>(length_) - offset);
    std::memcpy(out.data(), window_.data() + offset, take);
    out = out.subspan(take);
    position += static_cast<std::int64_t>(take);
  }
  return 0;
}

std::int16_t SequentialWriter::append(std::span<const std::byte> bytes) {
  pending_.insert(pending_.end(), bytes.begin(), bytes.end());
  // Anything below 64 KiB stays in memory, so the owner must call flush() after the last append;
  // there is no destructor that does it.
  return pending_.size() >= (1 << 16) ? flush() : 0;
}

std::int16_t SequentialWriter::flush() {
  if (pending_.empty()) return 0;
  // On failure pending_ and position_ stay as they were, so another flush writes the same bytes to
  // the same place.
  if (std::int16_t rc = write_bytes(handle_, position_, pending_, err::record_seek, err::record_write)) return rc;
  position_ += static_cast<std::int64_t>(pending_.size());
  pending_.clear();
  return 0;
}

// With [0, 10) and [20, 30) held, adding [10, 20) first joins the range before it, giving [0, 20),
// then swallows the one that starts at 20, leaving [0, 30).
void RangeSet::add(std::int64_t begin, std::int64_t end) {
  if (begin >= end) return;
  auto it = ranges_.upper_bound(begin);
  if (it != ranges_.begin()) {
    auto before = std::prev(it);
    // Ranges that only touch are merged as well, so stored ranges always have a gap between them.
    if (before->second >= begin) {
      begin = before->first;
      end = std::max(end, before->second);
      it = ranges_.erase(before);
    }
  }
  while (it != ranges_.end() && it->first <= end) {
    end = std::max(end, it->second);
    it = ranges_.erase(it);
  }
  ranges_.emplace(begin, end);
}

// With [0, 10) and [20, 30) held, asking for [5, 40) moves begin to 10, then yields [10, 20) and
// [30, 40).
std::vector<std::pair<std::int64_t, std::int64_t>> RangeSet::missing(std::int64_t begin, std::int64_t end) const {
  std::vector<std::pair<std::int64_t, std::int64_t>> gaps;
  auto it = ranges_.upper_bound(begin);
  if (it != ranges_.begin() && std::prev(it)->second > begin) begin = std::prev(it)->second;
  for (; begin < end && it != ranges_.end() && it->first < end; ++it) {
    if (it->first > begin) gaps.emplace_back(begin, it->first);
    begin = std::max(begin, it->second);
  }
  if (begin < end) gaps.emplace_back(begin, end);
  return gaps;
}

std::int32_t Index::node_number(std::int32_t position) const {
  const std::int64_t offset = static_cast<std::int64_t>(position) - base();
  // node_count is the highest node number, not the number of nodes, so an offset equal to it is
  // still valid: a count of 0 allows node 0 alone.
  if (offset < 0 || offset % shape.node_size != 0 || offset / shape.node_size > header.node_count) return -1;
  return static_cast<std::int32_t>(offset / shape.node_size);
}

}  // namespace detail

std::int16_t db_init() {
  auto& files = detail::engine().files;
  // All entries are checked before one is changed, so a refused call leaves the table untouched.
  for (const auto& f : files)
    if (f.state != detail::DataFile::State::uninitialised) return err::already_initialised;
  for (auto& f : files) f.state = detail::DataFile::State::free;
  return 0;
}

void db_shutdown() {
  auto& files = detail::engine().files;
  for (int i = 0; i < detail::max_files; ++i) {
    if (files[i].state == detail::DataFile::State::open) db_close(i);
    // This puts the entry back to uninitialised, which lets db_init succeed again.
    files[i] = detail::DataFile{};
  }
}

void db_set_cache_size(std::size_t bytes) {
  detail::engine().cache_bytes = bytes ? bytes : detail::default_cache_bytes;
}

}  // namespace db

// The data file: create, open (with a check of the record chain), close, add,
// read, delete, update and pack. Records are only ever appended; delete marks
// the status byte; pack writes a compacted copy with fresh indexes beside the
// old files and renames it over them. The B-tree itself is btree.cpp.
//
// Pack, step by step (the old files stay untouched until step 4):
//   1. create "<data>.pack" and, per open index, "<index>.pack" (empty tree)
//   2. copy every live record to the new data file and insert its keys
//   3. write the new headers and flush every new file to the disk
//   4. rename the data file, then each index, over the old ones
// A crash before step 4 leaves the old database; a crash inside step 4 leaves
// the new data file with an old index, which ix_open finds out of step with
// the data and rebuilds. Either way the database read back is whole.
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "engine.h"

namespace db {
namespace detail {

std::int16_t write_data_header(int handle, const format::DataHeader& header) {
  return write_bytes(handle, 4, std::as_bytes(std::span(&header, 1)), err::header_seek, err::header_write);
}

namespace {

// Records up to this size move with their head in one call; object records
// are 128 to 384 bytes.
constexpr std::size_t small_record = 512;

std::int16_t write_tag(int handle) {
  const std::byte tag[4] = {format::tag_byte, std::byte{'E'}, std::byte{'S'}, std::byte{'D'}};
  return write_bytes(handle, 0, tag, err::tag_seek, err::tag_write);
}

bool valid_status(std::byte status) {
  return status == format::status_live || status == format::status_deleted;
}

// Status and length of the record at `position`, checked against the file.
std::int16_t read_head(const DataFile& f, std::int32_t position, format::RecordHead& head) {
  if (position < format::data_start || position > f.header.end_of_data - 3) return err::record_head_seek;
  if (std::int16_t rc = read_bytes(f.handle, position, std::as_writable_bytes(std::span(&head, 1)),
                                   err::record_head_seek, err::record_head_read))
    return rc;
  if (!valid_status(head.status) ||
      static_cast<std::int64_t>(position) + 3 + head.length > f.header.end_of_data)
    return err::record_head_read;
  return 0;
}

// The record under the index's current key, for delete and update: its data
// file, position, status and length.
std::int16_t current_head(int file, int index, DataFile*& f, std::int32_t& position, format::RecordHead& head) {
  Index* ix;
  if (std::int16_t rc = open_index(file, index, f, ix)) return rc;
  if (ix->cursor.current < 0) return err::no_current_key;
  position = current_record(*ix);
  return read_head(*f, position, head);
}

// Status, length and bytes of a record, written at `position`.
std::int16_t write_record(int handle, std::int32_t position, std::byte status,
                          std::span<const std::byte> record) {
  const format::RecordHead head{.status = status, .length = static_cast<std::uint16_t>(record.size())};
  if (record.size() <= small_record) {
    std::array<std::byte, 3 + small_record> whole;
    std::memcpy(whole.data(), &head, sizeof head);
    std::copy(record.begin(), record.end(), whole.begin() + 3);
    return write_bytes(handle, position, std::span(whole.data(), 3 + record.size()), err::record_seek,
                       err::record_head_write);
  }
  if (std::int16_t rc = write_bytes(handle, position, std::as_bytes(std::span(&head, 1)),
                                    err::record_seek, err::record_head_write))
    return rc;
  for (std::size_t done = 0; done < record.size(); done += format::io_piece) {
    auto piece = record.subspan(done, std::min(format::io_piece, record.size() - done));
    if (std::int16_t rc = write_bytes(handle, position + 3 + static_cast<std::int64_t>(done), piece,
                                      err::record_seek, err::record_write))
      return rc;
  }
  return 0;
}

// Reads sequentially through a 64 KiB window: scanning a file costs one
// read per window, not two per record.
class SequentialReader {
 public:
  SequentialReader(int handle, std::int64_t end) : handle_(handle), end_(end), window_(1 << 16) {}

  std::int16_t read(std::int64_t position, std::span<std::byte> out) {
    while (!out.empty()) {
      if (position < start_ || position >= start_ + length_) {
        std::int64_t want = std::min<std::int64_t>(static_cast<std::int64_t>(window_.size()), end_ - position);
        if (want <= 0 || !io().seek(handle_, position)) return err::record_head_seek;
        std::int64_t got = io().read(handle_, std::span(window_.data(), static_cast<std::size_t>(want)));
        if (got <= 0) return err::record_read;
        start_ = position;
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

 private:
  int handle_;
  std::int64_t end_;
  std::vector<std::byte> window_;
  std::int64_t start_ = 0;
  std::int64_t length_ = 0;
};

// Collects appended bytes and writes them in 64 KiB pieces.
class SequentialWriter {
 public:
  SequentialWriter(int handle, std::int64_t position) : handle_(handle), position_(position) {
    pending_.reserve(1 << 16);
  }

  std::int16_t append(std::span<const std::byte> bytes) {
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    return pending_.size() >= (1 << 16) ? flush() : 0;
  }

  std::int16_t flush() {
    if (pending_.empty()) return 0;
    if (std::int16_t rc = write_bytes(handle_, position_, pending_, err::record_seek, err::record_write)) return rc;
    position_ += static_cast<std::int64_t>(pending_.size());
    pending_.clear();
    return 0;
  }

 private:
  int handle_;
  std::int64_t position_;
  std::vector<std::byte> pending_;
};

int first_free_entry() {
  auto& files = engine().files;
  for (int i = 0; i < max_files; ++i)
    if (files[i].state == DataFile::State::free) return i;
  return -1;
}

// An entry to take for create or open: its number or an error.
std::int16_t take_entry() {
  if (engine().files[0].state == DataFile::State::uninitialised) return err::not_initialised;
  int i = first_free_entry();
  return i < 0 ? err::no_free_file : static_cast<std::int16_t>(i);
}

// The header must fit the file, and the record chain must end exactly at the
// end of data. The counts are taken from the chain: a delete interrupted
// between its status byte and its header leaves the deleted count one short,
// and a header write that stopped half way can leave the record count ahead
// of the end of data; both are repaired here.
std::int16_t check_chain(DataFile& f, std::int64_t file_size) {
  const auto& h = f.header;
  bool length_ok = h.record_length == -1 || (h.record_length >= 1 && h.record_length <= format::max_fixed_length);
  if (!length_ok || h.record_count < 0 || h.deleted_count < 0 || h.deleted_count > h.record_count ||
      h.end_of_data < format::data_start || h.end_of_data > file_size)
    return err::header_read;
  std::int32_t records = 0;
  std::int32_t deleted = 0;
  std::int16_t rc = scan_records(f, [&](std::int32_t, bool is_deleted, std::span<const std::byte> bytes) {
    if (f.header.record_length != -1 && static_cast<std::int32_t>(bytes.size()) != f.header.record_length)
      return err::record_head_read;
    ++records;
    deleted += is_deleted;
    return std::int16_t{0};
  });
  if (rc) return rc;
  if (records != h.record_count || deleted != h.deleted_count) {
    f.header.record_count = records;
    f.header.deleted_count = deleted;
    return write_data_header(f.handle, f.header);
  }
  return 0;
}

void remove_files(std::span<const std::string> paths) {
  for (const auto& p : paths) io().remove(p);
}

}  // namespace

std::int16_t read_record(DataFile& f, std::int32_t position, std::span<std::byte> buffer,
                         bool& deleted, std::uint16_t* length) {
  if (position < format::data_start || position > f.header.end_of_data - 3) return err::record_head_seek;
  // The head and a small record's bytes come in one read.
  std::array<std::byte, 3 + small_record> first;
  const auto want = static_cast<std::size_t>(
      std::min<std::int64_t>(first.size(), static_cast<std::int64_t>(f.header.end_of_data) - position));
  if (std::int16_t rc = read_bytes(f.handle, position, std::span(first.data(), want), err::record_head_seek,
                                   err::record_head_read))
    return rc;
  format::RecordHead head;
  std::memcpy(&head, first.data(), sizeof head);
  if (!valid_status(head.status) ||
      static_cast<std::int64_t>(position) + 3 + head.length > f.header.end_of_data)
    return err::record_head_read;
  if (head.length > buffer.size()) return err::record_too_large;
  const std::size_t have = std::min<std::size_t>(head.length, want - 3);
  std::copy(first.begin() + 3, first.begin() + 3 + static_cast<std::ptrdiff_t>(have), buffer.begin());
  for (std::size_t done = have; done < head.length; done += format::io_piece) {
    auto piece = buffer.subspan(done, std::min<std::size_t>(format::io_piece, head.length - done));
    if (std::int16_t rc = read_bytes(f.handle, position + 3 + static_cast<std::int64_t>(done), piece,
                                     err::record_too_large, err::record_read))
      return rc;
  }
  deleted = head.status == format::status_deleted;
  if (length) *length = head.length;
  return 0;
}

std::int16_t scan_records(const DataFile& f, const RecordVisitor& visit) {
  SequentialReader reader(f.handle, f.header.end_of_data);
  std::vector<std::byte> record(65535);
  std::int64_t position = format::data_start;
  while (position < f.header.end_of_data) {
    format::RecordHead head{};
    if (position + 3 > f.header.end_of_data) return err::record_head_read;
    if (std::int16_t rc = reader.read(position, std::as_writable_bytes(std::span(&head, 1)))) return rc;
    if (!valid_status(head.status) || head.length == 0 ||
        position + 3 + head.length > f.header.end_of_data)
      return err::record_head_read;
    auto bytes = std::span(record.data(), head.length);
    if (std::int16_t rc = reader.read(position + 3, bytes)) return rc;
    if (std::int16_t rc = visit(static_cast<std::int32_t>(position), head.status == format::status_deleted, bytes))
      return rc;
    position += 3 + head.length;
  }
  return 0;
}

}  // namespace detail

using detail::DataFile;
using detail::Index;

std::int16_t db_create(std::string_view path_view, std::int32_t record_length) {
  std::int16_t number = detail::take_entry();
  if (number < 0) return number;
  std::string path(path_view);
  if (detail::io().exists(path)) return err::file_exists;
  if (record_length != -1 && (record_length < 1 || record_length > format::max_fixed_length))
    return err::bad_record_length;
  int handle = detail::io().create(path);
  if (handle < 0) return err::create_failed;
  const format::DataHeader header{.record_count = 0, .deleted_count = 0, .record_length = record_length,
                                  .end_of_data = format::data_start};
  std::int16_t rc = detail::write_tag(handle);
  if (!rc) rc = detail::write_data_header(handle, header);
  if (rc) {
    detail::io().close(handle);
    detail::io().remove(path);
    return rc;
  }
  DataFile& f = detail::engine().files[number];
  f.state = DataFile::State::open;
  f.header = header;
  f.handle = handle;
  f.path = path;
  f.current_position = format::data_start;
  return number;
}

std::int16_t db_open(std::string_view path_view) {
  std::string path(path_view);
  if (!detail::io().exists(path)) return err::file_missing;
  std::int16_t number = detail::take_entry();
  if (number < 0) return number;
  int handle = detail::io().open(path);
  if (handle < 0) return err::open_failed;
  DataFile candidate;
  candidate.state = DataFile::State::open;
  candidate.handle = handle;
  candidate.path = path;
  char tag[3];
  std::int16_t rc = detail::read_bytes(handle, 1, std::as_writable_bytes(std::span(tag)),
                                       err::tag_read_seek, err::tag_read);
  if (!rc && std::memcmp(tag, format::data_tag, 3) != 0) rc = err::bad_tag;
  if (!rc)
    rc = detail::read_bytes(handle, 4, std::as_writable_bytes(std::span(&candidate.header, 1)),
                            err::header_read, err::header_read);
  if (!rc) rc = detail::check_chain(candidate, detail::io().size(handle));
  if (rc) {
    detail::io().close(handle);
    return rc;
  }
  // A pack that stopped before its renames left its copy behind.
  detail::io().remove(path + ".pack");
  detail::engine().files[number] = std::move(candidate);
  return number;
}

std::int16_t db_close(int file) {
  DataFile* f;
  if (std::int16_t rc = detail::open_file(file, f)) return rc;
  std::int16_t result = detail::io().close(f->handle) ? 0 : err::close_failed;
  for (auto& ix : f->indexes) {
    if (!ix) continue;
    std::int16_t rc = detail::close_index(*ix);
    if (!result) result = rc;
    ix.reset();
  }
  *f = DataFile{};
  f->state = DataFile::State::free;
  return result;
}

std::int16_t db_info(int file, FileInfo& info) {
  DataFile* f;
  if (std::int16_t rc = detail::open_file(file, f)) return rc;
  info = {.record_count = f->header.record_count, .deleted_count = f->header.deleted_count,
          .record_length = f->header.record_length, .end_of_data = f->header.end_of_data,
          .current_position = f->current_position};
  return 0;
}

std::int16_t db_add(int file, std::span<const std::byte> record) {
  DataFile* f;
  if (std::int16_t rc = detail::open_file(file, f)) return rc;
  if (f->header.record_length != -1) {
    if (record.size() < static_cast<std::size_t>(f->header.record_length)) return err::length_differs;
    record = record.first(f->header.record_length);
  }
  if (record.empty() || record.size() > static_cast<std::size_t>(format::max_write_length))
    return err::bad_write_length;
  const std::int32_t position = f->header.end_of_data;
  if (position > INT32_MAX - 3 - static_cast<std::int32_t>(record.size())) return err::end_seek;
  if (std::int16_t rc = detail::write_record(f->handle, position, format::status_live, record))
    return rc == err::record_seek ? err::end_seek : rc;
  f->header.record_count += 1;
  f->header.end_of_data += static_cast<std::int32_t>(record.size()) + 3;
  if (std::int16_t rc = detail::write_data_header(f->handle, f->header)) return rc;
  for (auto& ix : f->indexes)
    if (ix)
      if (std::int16_t rc = detail::insert_key(*ix, record, position)) return rc;
  f->current_position = position;
  return 0;
}

std::int16_t db_read_at(int file, std::int32_t position, std::span<std::byte> buffer, bool& deleted) {
  DataFile* f;
  if (std::int16_t rc = detail::open_file(file, f)) return rc;
  return detail::read_record(*f, position, buffer, deleted);
}

std::int16_t db_delete(int file, int index) {
  DataFile* f;
  std::int32_t position;
  format::RecordHead head{};
  if (std::int16_t rc = detail::current_head(file, index, f, position, head)) return rc;
  if (head.status == format::status_deleted) return err::already_deleted;
  const std::byte mark = format::status_deleted;
  if (std::int16_t rc = detail::write_bytes(f->handle, position, std::span(&mark, 1), err::record_seek,
                                            err::record_head_write))
    return rc;
  f->header.deleted_count += 1;
  return detail::write_data_header(f->handle, f->header);
}

std::int16_t db_update(int file, int index, std::span<const std::byte> record,
                       std::span<std::byte> old_buffer, bool relocate) {
  DataFile* f;
  std::int32_t position;
  format::RecordHead head{};
  if (std::int16_t rc = detail::current_head(file, index, f, position, head)) return rc;
  if (f->header.record_length != -1) {
    if (record.size() < static_cast<std::size_t>(f->header.record_length)) return err::length_differs;
    record = record.first(f->header.record_length);
  }
  if (record.size() != head.length) return err::length_differs;

  bool key_changed = false;
  bool has_index = std::any_of(f->indexes.begin(), f->indexes.end(), [](const auto& i) { return i != nullptr; });
  if (has_index) {
    bool deleted;
    if (std::int16_t rc = detail::read_record(*f, position, old_buffer, deleted)) return rc;
    auto old_record = old_buffer.first(head.length);
    for (const auto& other : f->indexes) {
      if (!other) continue;
      std::vector<std::byte> old_key(other->shape.key_length), new_key(other->shape.key_length);
      detail::make_key(*other, old_record, old_key);
      detail::make_key(*other, record, new_key);
      key_changed |= old_key != new_key;
    }
  }
  if (!key_changed) return detail::write_record(f->handle, position, head.status, record);
  if (!relocate) return err::key_changed;
  std::int16_t rc = db_delete(file, index);
  if (rc == err::already_deleted) return err::relocated_deleted;
  if (rc) return rc;
  if ((rc = db_add(file, record))) return rc;
  return 1;
}

std::int16_t db_pack(int file, std::span<std::byte> buffer, std::int32_t& removed_count) {
  DataFile* f;
  if (std::int16_t rc = detail::open_file(file, f)) return rc;
  if (f->header.deleted_count == 0) return err::nothing_to_pack;

  // Step 1: the new files, named beside the old ones.
  std::vector<std::string> temporary{f->path + ".pack"};
  int handle = detail::io().create(temporary[0]);
  if (handle < 0) return err::create_failed;
  std::array<std::unique_ptr<Index>, detail::max_indexes> packed;
  format::DataHeader header{.record_count = 0, .deleted_count = 0, .record_length = f->header.record_length,
                            .end_of_data = format::data_start};
  auto give_up = [&](std::int16_t rc) {
    detail::io().close(handle);
    for (auto& ix : packed)
      if (ix) detail::io().close(ix->handle);
    detail::remove_files(temporary);
    return rc;
  };
  std::int16_t rc = detail::write_tag(handle);
  if (!rc) rc = detail::write_data_header(handle, header);
  for (int i = 0; !rc && i < detail::max_indexes; ++i) {
    if (!f->indexes[i]) continue;
    temporary.push_back(f->indexes[i]->path + ".pack");
    rc = detail::create_index_file(temporary.back(), *f->indexes[i], packed[i]);
  }
  if (rc) return give_up(rc);

  // Step 2: live records, in file order, with their keys.
  detail::SequentialWriter out(handle, format::data_start);
  rc = detail::scan_records(*f, [&](std::int32_t, bool deleted, std::span<const std::byte> bytes) {
    if (deleted) return std::int16_t{0};
    if (bytes.size() > buffer.size()) return err::record_too_large;
    auto record = buffer.first(bytes.size());
    std::copy(bytes.begin(), bytes.end(), record.begin());
    const format::RecordHead head{.status = format::status_live, .length = static_cast<std::uint16_t>(record.size())};
    if (std::int16_t r = out.append(std::as_bytes(std::span(&head, 1)))) return r;
    if (std::int16_t r = out.append(record)) return r;
    for (auto& ix : packed)
      if (ix)
        if (std::int16_t r = detail::insert_key(*ix, record, header.end_of_data)) return r;
    header.record_count += 1;
    header.end_of_data += static_cast<std::int32_t>(record.size()) + 3;
    return std::int16_t{0};
  });
  if (!rc) rc = out.flush();
  if (rc) return give_up(rc);

  // Step 3: headers, then everything to the disk.
  if ((rc = detail::write_data_header(handle, header))) return give_up(rc);
  if (!detail::io().sync(handle)) return give_up(err::replace_failed);
  for (auto& ix : packed) {
    if (!ix) continue;
    if ((rc = detail::write_index_header(*ix))) return give_up(rc);
    ix->changed = false;
    if (!detail::io().sync(ix->handle)) return give_up(err::replace_failed);
  }

  // Step 4: the data file first; from here on the new files are the database.
  if (!detail::io().rename(temporary[0], f->path)) return give_up(err::replace_failed);
  detail::io().close(f->handle);
  removed_count = f->header.deleted_count;
  f->handle = handle;
  f->header = header;
  f->current_position = format::data_start;
  for (int i = 0; i < detail::max_indexes; ++i) {
    if (!packed[i]) continue;
    if (!detail::io().rename(packed[i]->path, f->indexes[i]->path)) rc = err::replace_failed;
    detail::io().close(f->indexes[i]->handle);
    packed[i]->path = f->indexes[i]->path;
    packed[i]->keep_position = f->indexes[i]->keep_position;
    f->indexes[i] = std::move(packed[i]);
  }
  return rc;
}

}  // namespace db

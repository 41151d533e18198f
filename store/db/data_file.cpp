// The data file: create, open (with the check that its header fits the
// file), close, add, read, delete, update and pack. Records are only ever
// appended; delete marks the status byte; pack moves the live records
// together in place and cuts the file, inside a transaction of its own when
// none is open, so that an interrupted pack leaves the old database or the
// new one. The B-tree itself is btree.cpp; what reaches the file when is
// transaction.cpp.
//
// Open reads the header and compares its end of data with the file's
// length, nothing more, unless the two differ. A file longer than its
// header says is what an add interrupted outside a transaction leaves (its
// record is written first, the header last): at most one record, whole or
// cut short, after the end of data. Open then checks the record chain
// against the header, cuts that record off and has every index checked in
// full. Anything else after the end of data, or a chain that disagrees with
// the header's counts, is damage: open fails with err::damaged and writes
// nothing (check.cpp; db_repair_set mends it).
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "engine.h"

namespace db {
namespace detail {

namespace {

// Records up to this size move with their head in one call; object records
// are 128 to 384 bytes.
constexpr std::size_t small_record = 512;

std::int16_t write_tag(int handle) {
  const std::byte tag[4] = {format::tag_byte, std::byte{'E'}, std::byte{'S'}, std::byte{'D'}};
  return write_bytes(handle, 0, tag, err::tag_seek, err::tag_write);
}

// Bytes [position, position + out.size()) of the data file as the engine
// sees them: from the file or from the records added but not yet written,
// with the pending overwrite of the record at `record` laid over them.
std::int16_t read_data(const DataFile& f, std::int32_t record, std::int64_t position, std::span<std::byte> out,
                       std::int16_t seek_error, std::int16_t read_error) {
  const std::int64_t end = position + static_cast<std::int64_t>(out.size());
  const std::int64_t in_file = std::clamp<std::int64_t>(f.file_length - position, 0, static_cast<std::int64_t>(out.size()));
  if (in_file > 0)
    if (std::int16_t rc = read_bytes(f.handle, position, out.first(static_cast<std::size_t>(in_file)), seek_error,
                                     read_error))
      return rc;
  if (in_file < static_cast<std::int64_t>(out.size())) {
    const std::int64_t from = position + in_file - f.file_length;
    if (from + static_cast<std::int64_t>(out.size()) - in_file > static_cast<std::int64_t>(f.appended.size()))
      return read_error;
    std::memcpy(out.data() + in_file, f.appended.data() + from, out.size() - static_cast<std::size_t>(in_file));
  }
  if (auto it = f.patches.find(record); it != f.patches.end()) {
    const std::int64_t from = std::max<std::int64_t>(position, record);
    const std::int64_t to = std::min<std::int64_t>(end, record + static_cast<std::int64_t>(it->second.size()));
    if (from < to)
      std::memcpy(out.data() + (from - position), it->second.data() + (from - record), static_cast<std::size_t>(to - from));
  }
  return 0;
}

// Writes `bytes` over the record at `position`: at once outside a
// transaction, inside one into the records not yet written or a pending
// overwrite.
std::int16_t overwrite(DataFile& f, std::int32_t position, std::span<const std::byte> bytes) {
  if (!in_transaction(f)) return write_bytes(f.handle, position, bytes, err::record_seek, err::record_head_write);
  if (position >= f.file_length) {
    std::copy(bytes.begin(), bytes.end(), f.appended.begin() + (position - f.file_length));
    return 0;
  }
  auto& patch = f.patches[position];
  if (patch.size() < bytes.size()) patch.resize(bytes.size());
  std::copy(bytes.begin(), bytes.end(), patch.begin());
  return f.patches.size() >= patch_limit ? flush_records(f) : 0;
}

// Status and length of the record at `position`, checked against the file.
std::int16_t read_head(const DataFile& f, std::int32_t position, format::RecordHead& head) {
  if (position < format::data_start || position > f.header.end_of_data - 3) return err::record_head_seek;
  if (std::int16_t rc = read_data(f, position, position, std::as_writable_bytes(std::span(&head, 1)),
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

// Status, length and bytes of a record in one piece.
std::vector<std::byte> record_image(std::byte status, std::span<const std::byte> record) {
  const format::RecordHead head{.status = status, .length = static_cast<std::uint16_t>(record.size())};
  std::vector<std::byte> whole(3 + record.size());
  std::memcpy(whole.data(), &head, sizeof head);
  std::copy(record.begin(), record.end(), whole.begin() + 3);
  return whole;
}

// A record written straight to the file: with its head in one call when it
// is small, else its head and then pieces of at most 32500 bytes.
std::int16_t write_record(int handle, std::int32_t position, std::span<const std::byte> image) {
  if (image.size() <= 3 + small_record)
    return write_bytes(handle, position, image, err::record_seek, err::record_head_write);
  if (std::int16_t rc = write_bytes(handle, position, image.first(3), err::record_seek, err::record_head_write))
    return rc;
  for (std::size_t done = 3; done < image.size(); done += format::io_piece) {
    auto piece = image.subspan(done, std::min(format::io_piece, image.size() - done));
    if (std::int16_t rc = write_bytes(handle, position + static_cast<std::int64_t>(done), piece, err::record_seek,
                                      err::record_write))
      return rc;
  }
  return 0;
}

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

// The header's numbers must be possible and fit a file of `size` bytes.
bool header_fits(const format::DataHeader& h, std::int64_t size) {
  bool length_ok = h.record_length == -1 || (h.record_length >= 1 && h.record_length <= format::max_fixed_length);
  return length_ok && h.record_count >= 0 && h.deleted_count >= 0 && h.deleted_count <= h.record_count &&
         h.end_of_data >= format::data_start && h.end_of_data <= size;
}

// Compacts the records in place (inside a transaction): the live records
// from the first deleted one on move down over the deleted ones, every index
// is rebuilt with the new positions, and the file is cut after the last
// record. The journal receives the whole tail of the data file and every
// index before anything is overwritten.
std::int16_t pack_in_place(DataFile& f, std::span<std::byte> buffer, std::int32_t& removed) {
  if (std::int16_t rc = flush_records(f)) return rc;
  std::int32_t first_deleted = f.header.end_of_data;
  std::int16_t rc = scan_records(f, [&](std::int32_t position, bool deleted, std::span<const std::byte>) {
    if (!deleted) return std::int16_t{0};
    first_deleted = position;
    return std::int16_t{1};
  });
  if (rc < 0) return rc;
  if ((rc = journal_rewrite(f, first_deleted))) return rc;
  for (auto& ix : f.indexes)
    if (ix) reset_tree(*ix);

  SequentialWriter out(f.handle, first_deleted);
  format::DataHeader header{.record_count = 0, .deleted_count = 0, .record_length = f.header.record_length,
                            .end_of_data = first_deleted};
  rc = scan_records(f, [&](std::int32_t position, bool deleted, std::span<const std::byte> bytes) {
    if (deleted) return std::int16_t{0};
    if (bytes.size() > buffer.size()) return err::record_too_large;
    auto record = buffer.first(bytes.size());
    std::copy(bytes.begin(), bytes.end(), record.begin());
    std::int32_t target = position;
    if (position >= first_deleted) {
      target = header.end_of_data;
      const format::RecordHead head{.status = format::status_live, .length = static_cast<std::uint16_t>(record.size())};
      if (std::int16_t r = out.append(std::as_bytes(std::span(&head, 1)))) return r;
      if (std::int16_t r = out.append(record)) return r;
      header.end_of_data += static_cast<std::int32_t>(record.size()) + 3;
    }
    for (auto& ix : f.indexes)
      if (ix)
        if (std::int16_t r = insert_key(*ix, record, target)) return r;
    header.record_count += 1;
    return std::int16_t{0};
  });
  if (!rc) rc = out.flush();
  if (rc) return rc;
  removed = f.header.record_count - header.record_count;
  f.header = header;
  f.header_dirty = true;
  f.current_position = format::data_start;
  // Cut at once: records added later in the transaction follow the last one.
  f.cut_to = header.end_of_data;
  return flush_data_header(f);
}

}  // namespace

bool valid_status(std::byte status) {
  return status == format::status_live || status == format::status_deleted;
}

std::int16_t read_record(DataFile& f, std::int32_t position, std::span<std::byte> buffer,
                         bool& deleted, std::uint16_t* length) {
  if (position < format::data_start || position > f.header.end_of_data - 3) return err::record_head_seek;
  // The head and a small record's bytes come in one read.
  std::array<std::byte, 3 + small_record> first;
  const auto want = static_cast<std::size_t>(
      std::min<std::int64_t>(first.size(), static_cast<std::int64_t>(f.header.end_of_data) - position));
  if (std::int16_t rc = read_data(f, position, position, std::span(first.data(), want), err::record_head_seek,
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
    if (std::int16_t rc = read_data(f, position, position + 3 + static_cast<std::int64_t>(done), piece,
                                    err::record_too_large, err::record_read))
      return rc;
  }
  deleted = head.status == format::status_deleted;
  if (length) *length = head.length;
  return 0;
}

std::int16_t scan_records(const DataFile& f, const RecordVisitor& visit, std::int64_t* broken_at) {
  SequentialReader reader(f.handle, f.header.end_of_data);
  std::vector<std::byte> record(65535);
  std::int64_t position = format::data_start;
  const auto broken = [&] {
    if (broken_at) *broken_at = position;
    return err::record_head_read;
  };
  while (position < f.header.end_of_data) {
    format::RecordHead head{};
    if (position + 3 > f.header.end_of_data) return broken();
    if (std::int16_t rc = reader.read(position, std::as_writable_bytes(std::span(&head, 1)))) return rc;
    if (!valid_status(head.status) || head.length == 0 ||
        position + 3 + head.length > f.header.end_of_data)
      return broken();
    auto bytes = std::span(record.data(), head.length);
    if (std::int16_t rc = reader.read(position + 3, bytes)) return rc;
    if (std::int16_t rc = visit(static_cast<std::int32_t>(position), head.status == format::status_deleted, bytes))
      return rc;
    position += 3 + head.length;
  }
  return 0;
}

void discard_pending(DataFile& f) {
  f.appended.clear();
  f.patches.clear();
  f.header_dirty = false;
  f.cut_to = -1;
}

std::int16_t claim_identity(const std::string& path, std::string& identity) {
  identity = io().canonical(path);
  for (const DataFile& f : engine().files)
    if (f.state == DataFile::State::open && f.identity == identity) return err::already_open;
  return 0;
}

std::int16_t open_data_file(const std::string& path, DataFile& out, std::int64_t& size, bool exclusive_only,
                            bool* played_back) {
  if (std::int16_t rc = open_locked(path, out, exclusive_only)) return rc;
  out.state = DataFile::State::open;
  out.path = path;
  // A journal left beside the file is played back before anything is read
  // (its playback changes the header).
  std::int16_t rc = recover_journal(path, out.lock == LockKind::exclusive, played_back);
  char tag[3];
  if (!rc)
    rc = read_bytes(out.handle, 1, std::as_writable_bytes(std::span(tag)), err::tag_read_seek, err::tag_read);
  if (!rc && std::memcmp(tag, format::data_tag, 3) != 0) rc = err::bad_tag;
  if (!rc)
    rc = read_bytes(out.handle, 4, std::as_writable_bytes(std::span(&out.header, 1)), err::header_read,
                    err::header_read);
  size = rc ? -1 : io().size(out.handle);
  if (!rc && size < 0) rc = err::header_read;
  if (rc) io().close(out.handle);
  return rc;
}

std::int16_t open_data(std::string_view path_view, bool keep_exclusive, OpenReport* report) {
  std::string path(path_view);
  if (!io().exists(path)) return err::file_missing;
  std::int16_t number = take_entry();
  if (number < 0) return number;
  DataFile candidate;
  if (std::int16_t rc = claim_identity(path, candidate.identity)) return rc;
  std::int64_t size = 0;
  bool played_back = false;
  if (std::int16_t rc = open_data_file(path, candidate, size, false, &played_back)) return rc;
  std::int16_t rc = header_fits(candidate.header, size) ? 0 : err::header_read;
  candidate.file_length = candidate.header.end_of_data;
  std::string* problem = report ? &report->problem : nullptr;
  if (!rc && size > candidate.header.end_of_data) {
    rc = check_chain(candidate, problem);
    if (!rc) rc = check_tail(candidate, size, problem);
    // The record of an interrupted add is not part of the database; only
    // a program alone with the file cuts it off.
    if (!rc && candidate.lock != LockKind::exclusive) rc = err::in_use;
    if (!rc && !io().truncate(candidate.handle, candidate.header.end_of_data)) rc = err::truncate_failed;
    candidate.check_indexes = true;
  }
  if (rc) {
    io().close(candidate.handle);
    return rc;
  }
  if (report) {
    report->journal_played_back = played_back;
    report->bytes_cut = size - candidate.header.end_of_data;
  }
  DataFile& f = engine().files[number];
  f = std::move(candidate);
  if (!keep_exclusive) release_exclusive(f);
  return number;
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
  // A journal left beside a data file that is gone belongs to nothing.
  for (const char* suffix : {format::journal_suffix, format::journal_new_suffix})
    if (detail::io().regular_file(path + suffix)) detail::io().remove(path + suffix);
  std::string identity;
  if (std::int16_t rc = detail::claim_identity(path, identity)) return rc;
  int handle = detail::io().create(path);
  if (handle < 0) return err::create_failed;
  // Whoever opens the new file before its header is written waits for it.
  if (!detail::io().lock(handle, LockKind::exclusive)) {
    detail::io().close(handle);
    return err::in_use;
  }
  const format::DataHeader header{.record_count = 0, .deleted_count = 0, .record_length = record_length,
                                  .end_of_data = format::data_start};
  std::int16_t rc = detail::write_tag(handle);
  if (!rc) rc = detail::write_bytes(handle, 4, std::as_bytes(std::span(&header, 1)), err::header_seek, err::header_write);
  if (rc) {
    detail::io().close(handle);
    detail::io().remove(path);
    return rc;
  }
  detail::io().lock(handle, LockKind::shared);
  DataFile& f = detail::engine().files[number];
  f.state = DataFile::State::open;
  f.lock = LockKind::shared;
  f.header = header;
  f.handle = handle;
  f.path = path;
  f.identity = identity;
  f.file_length = format::data_start;
  f.current_position = format::data_start;
  return number;
}

std::int16_t db_open(std::string_view path) { return detail::open_data(path, false, nullptr); }

std::int16_t db_close(int file) {
  DataFile* f;
  if (std::int16_t rc = detail::lookup_file(file, f)) return rc;
  if (detail::in_transaction(*f))
    if (std::int16_t rc = detail::rollback_transaction(*f)) return rc;  // the entry is free already
  // What a failed call left pending is written, when no other program has
  // the file open; else it is dropped with the entry.
  std::int16_t result = 0;
  if (detail::has_pending(*f)) {
    detail::WriteLock lock(*f);
    result = lock.rc() ? lock.rc() : detail::flush_all(*f);
    if (lock.rc()) detail::forget_pending(*f);
  }
  if (!detail::io().close(f->handle) && !result) result = err::close_failed;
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
  if (std::int16_t rc = detail::lookup_file(file, f)) return rc;
  info = {.record_count = f->header.record_count, .deleted_count = f->header.deleted_count,
          .record_length = f->header.record_length, .end_of_data = f->header.end_of_data,
          .current_position = f->current_position, .in_transaction = detail::in_transaction(*f)};
  return 0;
}

std::int16_t db_add(int file, std::span<const std::byte> record) {
  DataFile* f;
  if (std::int16_t rc = detail::open_file(file, f)) return rc;
  detail::WriteLock lock(*f);
  if (lock.rc()) return lock.rc();
  if (f->header.record_length != -1) {
    if (record.size() < static_cast<std::size_t>(f->header.record_length)) return err::length_differs;
    record = record.first(f->header.record_length);
  }
  if (record.empty() || record.size() > static_cast<std::size_t>(format::max_write_length))
    return err::bad_write_length;
  const std::int32_t position = f->header.end_of_data;
  if (position > INT32_MAX - 3 - static_cast<std::int32_t>(record.size())) return err::end_seek;
  const std::vector<std::byte> image = detail::record_image(format::status_live, record);
  const bool in_tx = detail::in_transaction(*f);
  if (!in_tx) {
    // A record write that failed may have left part of its bytes at the end
    // of data. They are cut off before another record goes there: a shorter
    // one would leave them after it, where no record begins, and open would
    // find the file damaged.
    if (f->cut_to >= 0) {
      if (!detail::io().truncate(f->handle, f->cut_to)) return err::truncate_failed;
      f->cut_to = -1;
    }
    if (std::int16_t rc = detail::write_record(f->handle, position, image)) {
      f->cut_to = position;
      return rc == err::record_seek ? err::end_seek : rc;
    }
    f->file_length = std::max<std::int64_t>(f->file_length, position + static_cast<std::int64_t>(image.size()));
  } else {
    f->appended.insert(f->appended.end(), image.begin(), image.end());
  }
  f->header.record_count += 1;
  f->header.end_of_data += static_cast<std::int32_t>(image.size());
  f->header_dirty = true;
  std::int16_t result = 0;
  for (auto& ix : f->indexes)
    if (ix && !result) result = detail::insert_key(*ix, record, position);
  if (!in_tx) {
    // Index nodes before the data file's header: an add stopped between
    // them leaves a record after the end of data, which open finds.
    for (auto& ix : f->indexes)
      if (ix)
        if (std::int16_t rc = detail::flush_index(*ix); !result) result = rc;
    if (std::int16_t rc = detail::flush_data_header(*f); !result) result = rc;
  } else if (!result && f->appended.size() >= detail::append_limit) {
    result = detail::flush_records(*f);
  }
  if (result) return detail::note_failure(*f, result);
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
  detail::WriteLock lock(*f);
  if (lock.rc()) return lock.rc();
  const std::byte mark = format::status_deleted;
  if (std::int16_t rc = detail::overwrite(*f, position, std::span(&mark, 1))) return detail::note_failure(*f, rc);
  f->header.deleted_count += 1;
  f->header_dirty = true;
  return detail::in_transaction(*f) ? 0 : detail::flush_data_header(*f);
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
  detail::WriteLock lock(*f);
  if (lock.rc()) return lock.rc();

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
  if (!key_changed) {
    const std::vector<std::byte> image = detail::record_image(head.status, record);
    if (!detail::in_transaction(*f)) return detail::write_record(f->handle, position, image);
    return detail::note_failure(*f, detail::overwrite(*f, position, image));
  }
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
  const bool own = !detail::in_transaction(*f);
  if (own)
    if (std::int16_t rc = detail::begin_transaction(*f)) return rc;
  std::int32_t removed = 0;
  std::int16_t rc = detail::pack_in_place(*f, buffer, removed);
  if (!own) {
    if (rc) return detail::note_failure(*f, rc);
  } else {
    if (!rc) rc = detail::commit_transaction(*f);
    if (rc) {
      detail::rollback_transaction(*f);
      return rc;
    }
  }
  removed_count = removed;
  return 0;
}

}  // namespace db

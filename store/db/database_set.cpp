// A data file opened, created or repaired together with its indexes, and
// the object database's record key.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "engine.h"

namespace db {
namespace {

std::string join(std::string_view directory, std::string_view name) {
  std::string path(directory);
  if (!path.empty() && !path.ends_with('/')) path += '/';
  path += name;
  return path;
}

// ix_open's answers for a file that is not an index, or whose header or key
// part descriptions are damaged.
bool header_unusable(std::int16_t rc) {
  return rc == err::bad_tag || rc == err::index_header_read || rc == err::part_read;
}

// The repair's reading of the record chain: every record from the start to
// the file's end, and where the last whole one ends. A head that is not a
// record's (a bad status byte, length 0, a length the fixed-length file does
// not have) stops it with err::record_head_read: the bytes after it might
// be records, and dropping them is not the repair's to decide. A record
// cut short by the file's end is dropped only where an interrupted add
// leaves one, at or after the header's end of data; before it, its length
// is what is damaged, and the repair refuses.
std::int16_t read_every_record(const detail::DataFile& f, std::int64_t size, RepairReport& report,
                               format::DataHeader& header) {
  detail::SequentialReader reader(f.handle, size);
  const bool length_ok = f.header.record_length == -1 ||
                         (f.header.record_length >= 1 && f.header.record_length <= format::max_fixed_length);
  header = {.record_count = 0, .deleted_count = 0, .record_length = length_ok ? f.header.record_length : -1,
            .end_of_data = format::data_start};
  std::int64_t position = format::data_start;
  while (size - position >= 3 || (position < size && position < f.header.end_of_data)) {
    if (size - position < 3) {
      report.problem = detail::broken_record(position, nullptr, size, "the end of the file", header.record_length);
      return err::record_head_read;
    }
    format::RecordHead head{};
    if (std::int16_t rc = reader.read(position, std::as_writable_bytes(std::span(&head, 1)))) return rc;
    const bool cut_short = position + 3 + head.length > size;
    // A record the end of the file cuts short after the end of data is an
    // interrupted add's, dropped; any other broken head stops the repair.
    if (!detail::valid_status(head.status) || head.length == 0 ||
        (header.record_length != -1 && head.length != header.record_length) ||
        (cut_short && position < f.header.end_of_data)) {
      report.problem = detail::broken_record(position, &head, size, "the end of the file", header.record_length);
      return err::record_head_read;
    }
    if (cut_short) break;
    header.record_count += 1;
    header.deleted_count += head.status == format::status_deleted;
    position += 3 + head.length;
  }
  header.end_of_data = static_cast<std::int32_t>(position);
  report = {.records = header.record_count, .deleted = header.deleted_count, .bytes_cut = size - position,
            .problem = {}};
  return 0;
}

}  // namespace

std::int16_t db_open_set(std::string_view directory, std::string_view data_name,
                         std::span<const IndexDefinition> definitions, OpenReport* report) {
  OpenReport unused;
  OpenReport& found = report ? *report : unused;
  found = {};
  // The exclusive lock, when open got it, stays until every index is open,
  // so that an index out of step can be rebuilt.
  std::int16_t file = detail::open_data(join(directory, data_name), true, &found);
  if (file < 0) return file;
  std::size_t at = 0;
  for (const auto& definition : definitions) {
    const std::string path = join(directory, definition.file_name);
    IndexOpened outcome = IndexOpened::as_it_was;
    std::int16_t rc = detail::open_index_reporting(file, path, definition.keep_position, &outcome, &found.problem);
    // A data file without its index (a crash between creating the two, or a
    // lost file), or with an index whose header no longer describes a key,
    // gets the index back from its definition, built from the data file: the
    // index holds nothing that the data file does not.
    if (definition.key && (rc == err::index_missing || header_unusable(rc))) {
      if (rc != err::index_missing) detail::io().remove(path);
      rc = ix_create(file, path, definition.order, definition.keep_position, *definition.key);
      outcome = IndexOpened::made;
      if (rc < 0) {
        // Building it reads every record: say which one stopped it.
        if (found.problem.empty()) detail::check_chain(detail::engine().files[file], &found.problem);
        db_close(file);
        return rc;
      }
    }
    // Damage is the whole set's, which then stays closed.
    if (rc == err::damaged) {
      db_close(file);
      return rc;
    }
    if (at < found.indexes.size()) found.indexes[at++] = rc < 0 ? IndexOpened::failed : outcome;
    if (definition.handle) *definition.handle = rc;
  }
  detail::release_exclusive(detail::engine().files[file]);
  return file;
}

std::int16_t db_create_set(std::string_view directory, std::string_view data_name, std::int32_t record_length,
                           std::span<const IndexDefinition> definitions) {
  const std::string data_path = join(directory, data_name);
  std::int16_t file = db_create(data_path, record_length);
  if (file < 0) return file;
  std::vector<std::string> created{data_path};
  for (const auto& definition : definitions) {
    const std::string path = join(directory, definition.file_name);
    std::int16_t rc = definition.key ? ix_create(file, path, definition.order, definition.keep_position,
                                                 *definition.key)
                                     : err::bad_part_count;  // no key description: no parts
    if (rc < 0) {
      // Nothing of a set that could not be made stays behind.
      db_close(file);
      for (const auto& p : created) detail::io().remove(p);
      return rc;
    }
    created.push_back(path);
    if (definition.handle) *definition.handle = rc;
  }
  return file;
}

std::int16_t db_repair_set(std::string_view directory, std::string_view data_name,
                           std::span<const IndexDefinition> definitions, RepairReport* report) {
  const std::string data_path = join(directory, data_name);
  if (!detail::io().exists(data_path)) return err::file_missing;
  auto& files = detail::engine().files;
  if (files[0].state == detail::DataFile::State::uninitialised) return err::not_initialised;
  auto slot = std::find_if(files.begin(), files.end(),
                           [](const auto& f) { return f.state == detail::DataFile::State::free; });
  if (slot == files.end()) return err::no_free_file;
  const int file = static_cast<int>(slot - files.begin());
  detail::DataFile candidate;
  if (std::int16_t rc = detail::claim_identity(data_path, candidate.identity)) return rc;
  // Repairing needs the database to itself, the journal played back first.
  std::int64_t size = 0;
  if (std::int16_t rc = detail::open_data_file(data_path, candidate, size, true, nullptr)) return rc;
  RepairReport found{};
  format::DataHeader header{};
  if (std::int16_t rc = read_every_record(candidate, size, found, header)) {
    detail::io().close(candidate.handle);
    if (report) report->problem = found.problem;
    return rc;
  }
  candidate.file_length = size;
  *slot = std::move(candidate);
  detail::DataFile& f = *slot;

  // Every index of the set: opened as it is (its tree is about to be
  // rebuilt), or made anew when it is missing or its header is unusable.
  std::int16_t rc = 0;
  for (const auto& definition : definitions) {
    if (!definition.key) continue;
    const std::string path = join(directory, definition.file_name);
    const char keep = static_cast<char>(std::tolower(static_cast<unsigned char>(definition.keep_position)));
    std::unique_ptr<detail::Index> ix;
    rc = detail::io().exists(path) ? detail::open_index_file(f, path, keep, ix) : err::index_missing;
    if (rc == err::index_missing || header_unusable(rc)) {
      if (rc != err::index_missing) detail::io().remove(path);
      rc = detail::make_index(f, path, definition.order, keep, *definition.key, ix);
    }
    if (rc) break;
    const auto place = static_cast<std::size_t>(std::find(f.indexes.begin(), f.indexes.end(), nullptr) - f.indexes.begin());
    if (place >= f.indexes.size()) {
      detail::io().close(ix->handle);
      rc = err::too_many_indexes;
      break;
    }
    ix->place = static_cast<int>(place);
    f.indexes[place] = std::move(ix);
  }

  // Counts and end of data from the chain, the cut-short tail dropped and
  // every index rebuilt, in one transaction.
  if (!rc) rc = detail::begin_transaction(f);
  if (!rc) {
    f.header = header;
    f.header_dirty = true;
    if (size > header.end_of_data) f.cut_to = header.end_of_data;
    rc = detail::journal_rewrite(f, f.file_length);
    for (auto& ix : f.indexes)
      if (ix && !rc) rc = detail::build_from_data(f, *ix);
    if (!rc) rc = detail::commit_transaction(f);
    if (rc && detail::in_transaction(f)) detail::rollback_transaction(f);
  }
  if (f.state == detail::DataFile::State::open) {
    std::int16_t closed = db_close(file);
    if (!rc) rc = closed;
  }
  if (!rc && report) *report = found;
  return rc;
}

ObjectKey make_object_key(std::int16_t type, std::string_view name, std::uint32_t sequence) {
  ObjectKey key{};
  key.type = type;
  std::memset(key.owner, ' ', 32);
  std::memcpy(key.owner, name.data(), std::min<std::size_t>(name.size(), 32));
  key.owner[32] = '\0';
  key.sequence = sequence;
  return key;
}

}  // namespace db

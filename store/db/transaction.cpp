// Transactions over a data file and its indexes, and the writing out of
// everything the engine keeps pending in memory (engine.h).
//
// Rules that keep a transaction whole; the journal's format is in format.h:
//   1. Nothing of a transaction reaches the data file or an index file
//      before its journal is in place: written as "<data>.journal.new",
//      flushed, renamed to "<data>.journal" (the directory flushed).
//   2. No byte below a file's length at db_begin is overwritten or cut off
//      before its original value is in a sealed journal entry (entries
//      flushed, then a seal naming the new sealed length written to the
//      other seal slot and flushed).
//   3. So every byte below a file's original length that no entry covers
//      still holds its original value, and the journal's originals can be
//      read from the file itself (journal_range).
//   4. db_commit writes everything pending, flushes the data and index files,
//      then removes the journal. Removing it is the commit point.
//   5. db_rollback, and db_open finding a journal (journal.cpp), write every
//      sealed entry back, cut each file to its original length, flush the
//      files and remove the journal. Entries past the sealed length are
//      ignored: their ranges were never overwritten.
//   6. A call that fails half way inside a transaction marks it failed:
//      every call but db_rollback and db_close then answers
//      err::transaction_failed, and db_commit refuses.
// Outside a transaction nothing is journaled; each call writes what it
// changed before it returns, records before index nodes (new nodes before
// changed ones) before index headers before the data file's header, so an
// interrupted call leaves a file longer than its header says, which open
// notices (data_file.cpp, index_file.cpp).
//
// db_begin first takes the exclusive lock (locks.cpp: err::in_use when
// another program has the database open) and checks that every file is
// still the one its path names (err::file_replaced); commit and rollback
// go back to the shared lock; a rollback that fails drops it with the files.
//
// States of a data file entry and what moves it:
//   open, no transaction --db_begin--> in a transaction, no journal
//   no journal --first write (commit, or a size limit reached)--> journal placed
//   either --db_commit--> open, no transaction (journal removed)
//   either --db_rollback, db_close--> open (or closed), no transaction
//   either --a call failing half way--> failed --db_rollback--> no transaction
#include <algorithm>

#include "engine.h"

namespace db {
namespace detail {

namespace {

constexpr std::int64_t journal_chunk = 1 << 16;

// The originals of [begin, end) of transaction file `slot` that are below
// its original length and not journaled yet go to the journal, read from the
// file, which still holds them (rule 3). Ranges journaled in ascending order
// may share one `reader`, which then reads the file in large windows.
std::int16_t journal_range(DataFile& f, int slot, std::int64_t begin, std::int64_t end,
                           SequentialReader* reader = nullptr) {
  if (!f.tx) return 0;
  Transaction::File& file = f.tx->files[static_cast<std::size_t>(slot)];
  end = std::min(end, file.original_length);
  if (begin >= end) return 0;
  std::vector<std::byte> bytes;
  for (auto [from, to] : file.journaled.missing(begin, end)) {
    for (std::int64_t at = from; at < to; at += journal_chunk) {
      bytes.resize(static_cast<std::size_t>(std::min(to - at, journal_chunk)));
      if (reader ? reader->read(at, bytes) != 0 : read_bytes(file.handle, at, bytes, -1, -1) != 0)
        return err::journal_read;
      if (std::int16_t rc = f.tx->journal->add(slot, at, bytes)) return rc;
    }
    file.journaled.add(from, to);
  }
  return 0;
}

std::int16_t seal(DataFile& f) { return f.tx ? f.tx->journal->seal() : 0; }

int slot_of(const Index& ix) { return ix.owner->tx->slot_of[static_cast<std::size_t>(ix.place)]; }

std::int32_t position_of(const Index& ix, std::int32_t number) {
  return ix.base() + number * ix.shape.node_size;
}

// Positions of the index's dirty nodes, the root among them, in file order.
std::vector<std::int32_t> dirty_positions(const Index& ix) {
  std::vector<std::int32_t> out;
  for (std::int32_t number : ix.cache.dirty_nodes()) out.push_back(position_of(ix, number));
  if (ix.root_dirty) out.push_back(ix.header.root);
  std::sort(out.begin(), out.end());
  return out;
}

std::int16_t journal_index(Index& ix, bool whole) {
  DataFile& f = *ix.owner;
  if (!f.tx) return 0;
  const int slot = slot_of(ix);
  const std::int64_t size = ix.shape.node_size;
  for (std::int32_t position : dirty_positions(ix))
    if (std::int16_t rc = journal_range(f, slot, position, position + size)) return rc;
  if (!whole) return 0;
  if (ix.header_dirty)
    if (std::int16_t rc = journal_range(f, slot, 4, 4 + static_cast<std::int64_t>(sizeof ix.header))) return rc;
  if (ix.cut)
    if (std::int16_t rc = journal_range(f, slot, ix.tree_length(), ix.file_length)) return rc;
  return 0;
}

std::int16_t journal_records(DataFile& f) {
  SequentialReader reader(f.handle, f.file_length);
  for (const auto& [position, bytes] : f.patches)
    if (std::int16_t rc = journal_range(f, 0, position, position + static_cast<std::int64_t>(bytes.size()), &reader))
      return rc;
  return journal_range(f, 0, f.file_length, f.file_length + static_cast<std::int64_t>(f.appended.size()));
}

std::int16_t journal_data_header(DataFile& f) {
  if (f.header_dirty)
    if (std::int16_t rc = journal_range(f, 0, 4, 4 + static_cast<std::int64_t>(sizeof f.header))) return rc;
  if (f.cut_to >= 0) return journal_range(f, 0, f.cut_to, f.file_length);
  return 0;
}

// Everything pending, so that one seal covers a whole commit.
std::int16_t journal_all(DataFile& f) {
  if (std::int16_t rc = journal_records(f)) return rc;
  for (auto& ix : f.indexes)
    if (ix)
      if (std::int16_t rc = journal_index(*ix, true)) return rc;
  return journal_data_header(f);
}

// Writes the dirty nodes, each run of neighbours in one call: first the
// runs past the file's end, then the others from the highest down, so that
// a call stopped half way leaves an index file longer than its header says.
std::int16_t write_nodes(Index& ix) {
  constexpr std::int64_t run_limit = 1 << 20;
  const std::int64_t size = ix.shape.node_size;
  const std::int64_t end = ix.file_length;
  const std::vector<std::int32_t> positions = dirty_positions(ix);
  std::vector<std::pair<std::size_t, std::size_t>> runs;  // first position, count
  for (std::size_t i = 0; i < positions.size(); ++i) {
    if (!runs.empty()) {
      auto& [first, count] = runs.back();
      const std::int64_t start = positions[first];
      if (positions[i] == start + static_cast<std::int64_t>(count) * size && (start >= end) == (positions[i] >= end) &&
          static_cast<std::int64_t>(count + 1) * size <= run_limit) {
        ++count;
        continue;
      }
    }
    runs.emplace_back(i, 1);
  }
  std::stable_partition(runs.begin(), runs.end(), [&](const auto& r) { return positions[r.first] >= end; });
  const auto below = std::find_if(runs.begin(), runs.end(), [&](const auto& r) { return positions[r.first] < end; });
  std::reverse(below, runs.end());
  std::vector<std::byte> bytes;
  for (const auto& [first, count] : runs) {
    bytes.resize(count * static_cast<std::size_t>(size));
    for (std::size_t k = 0; k < count; ++k) {
      const std::int32_t position = positions[first + k];
      const std::byte* image = position == ix.header.root ? ix.root.data() : ix.cache.find(ix.node_number(position));
      std::copy(image, image + size, bytes.begin() + static_cast<std::ptrdiff_t>(k * static_cast<std::size_t>(size)));
    }
    if (std::int16_t rc = write_bytes(ix.handle, positions[first], bytes, err::node_seek, err::node_write)) return rc;
    for (std::size_t k = 0; k < count; ++k) {
      const std::int32_t position = positions[first + k];
      if (position == ix.header.root)
        ix.root_dirty = false;
      else
        ix.cache.set_dirty(ix.node_number(position), false);
    }
    ix.file_length = std::max(ix.file_length, positions[first] + static_cast<std::int64_t>(count) * size);
  }
  return 0;
}

// Back to the state of db_begin in memory: nothing pending, headers, roots
// and lengths as they were, no current keys.
void restore_memory(DataFile& f, const Transaction& tx) {
  discard_pending(f);
  f.header = tx.data_header;
  f.current_position = tx.current_position;
  f.file_length = tx.files[0].original_length;
  for (auto& ix : f.indexes) {
    if (!ix) continue;
    const auto& saved = tx.indexes[static_cast<std::size_t>(ix->place)];
    ix->header = saved.header;
    ix->header_dirty = false;
    ix->root = saved.root;
    ix->root_dirty = false;
    ix->cache.clear();
    ix->cut = false;
    ix->file_length = tx.files[static_cast<std::size_t>(slot_of(*ix))].original_length;
    ix->cursor.current = -1;
    ix->cursor.path.clear();
  }
}

// Frees the entry without writing anything: its files are left for the
// next open to recover from the journal.
void abandon_file(DataFile& f) {
  io().close(f.handle);
  for (auto& ix : f.indexes)
    if (ix) io().close(ix->handle);
  f = DataFile{};
  f.state = DataFile::State::free;
}

}  // namespace

bool has_pending(const DataFile& f) {
  if (!f.appended.empty() || !f.patches.empty() || f.header_dirty || f.cut_to >= 0) return true;
  return std::any_of(f.indexes.begin(), f.indexes.end(), [](const auto& ix) {
    return ix && (ix->cache.has_dirty() || ix->root_dirty || ix->header_dirty || ix->cut);
  });
}

void forget_pending(DataFile& f) {
  discard_pending(f);
  for (auto& ix : f.indexes) {
    if (!ix) continue;
    ix->cache.clear();
    ix->root_dirty = false;
    ix->header_dirty = false;
    ix->cut = false;
  }
}

std::int16_t flush_nodes(Index& ix) {
  if (std::int16_t rc = journal_index(ix, false)) return rc;
  if (std::int16_t rc = seal(*ix.owner)) return rc;
  return write_nodes(ix);
}

std::int16_t flush_index(Index& ix) {
  if (std::int16_t rc = journal_index(ix, true)) return rc;
  if (std::int16_t rc = seal(*ix.owner)) return rc;
  if (std::int16_t rc = write_nodes(ix)) return rc;
  if (ix.header_dirty) {
    if (std::int16_t rc = write_bytes(ix.handle, 4, std::as_bytes(std::span(&ix.header, 1)), err::index_header_seek,
                                      err::index_header_write))
      return rc;
    ix.header_dirty = false;
  }
  if (ix.cut) {
    if (ix.file_length > ix.tree_length() && !io().truncate(ix.handle, ix.tree_length())) return err::truncate_failed;
    ix.file_length = std::min(ix.file_length, ix.tree_length());
    ix.cut = false;
  }
  return 0;
}

std::int16_t flush_records(DataFile& f) {
  if (f.appended.empty() && f.patches.empty()) return 0;
  if (std::int16_t rc = journal_records(f)) return rc;
  if (std::int16_t rc = seal(f)) return rc;
  if (!f.appended.empty()) {
    if (std::int16_t rc = write_bytes(f.handle, f.file_length, f.appended, err::end_seek, err::record_write))
      return rc;
    f.file_length += static_cast<std::int64_t>(f.appended.size());
    f.appended.clear();
  }
  // Patches close together go out in one write of the bytes between them
  // as they are, patched: many deletes cost few calls.
  constexpr std::int64_t gap_limit = 4096, write_limit = 1 << 16;
  std::vector<std::byte> bytes;
  while (!f.patches.empty()) {
    auto first = f.patches.begin(), last = std::next(first);
    std::int64_t end = first->first + static_cast<std::int64_t>(first->second.size());
    for (; last != f.patches.end() && last->first - end < gap_limit &&
           last->first + static_cast<std::int64_t>(last->second.size()) - first->first <= write_limit;
         ++last)
      end = std::max(end, last->first + static_cast<std::int64_t>(last->second.size()));
    bytes.resize(static_cast<std::size_t>(end - first->first));
    if (std::next(first) != last)
      if (std::int16_t rc = read_bytes(f.handle, first->first, bytes, err::record_head_seek, err::record_read)) return rc;
    for (auto it = first; it != last; ++it)
      std::copy(it->second.begin(), it->second.end(), bytes.begin() + (it->first - first->first));
    if (std::int16_t rc = write_bytes(f.handle, first->first, bytes, err::record_seek, err::record_head_write))
      return rc;
    f.patches.erase(first, last);
  }
  return 0;
}

std::int16_t flush_data_header(DataFile& f) {
  if (std::int16_t rc = journal_data_header(f)) return rc;
  if (std::int16_t rc = seal(f)) return rc;
  if (f.cut_to >= 0) {
    if (!io().truncate(f.handle, f.cut_to)) return err::truncate_failed;
    f.file_length = f.cut_to;
    f.cut_to = -1;
  }
  if (f.header_dirty) {
    if (std::int16_t rc = write_bytes(f.handle, 4, std::as_bytes(std::span(&f.header, 1)), err::header_seek,
                                      err::header_write))
      return rc;
    f.header_dirty = false;
  }
  return 0;
}

std::int16_t flush_all(DataFile& f) {
  if (std::int16_t rc = flush_records(f)) return rc;
  for (auto& ix : f.indexes)
    if (ix)
      if (std::int16_t rc = flush_index(*ix)) return rc;
  return flush_data_header(f);
}

std::int16_t journal_rewrite(DataFile& f, std::int64_t data_from) {
  if (std::int16_t rc = journal_range(f, 0, data_from, f.file_length)) return rc;
  for (auto& ix : f.indexes) {
    if (!ix) continue;
    const int slot = slot_of(*ix);
    if (std::int16_t rc = journal_range(f, slot, 4, 4 + static_cast<std::int64_t>(sizeof ix->header))) return rc;
    if (std::int16_t rc = journal_range(f, slot, ix->base(), ix->file_length)) return rc;
  }
  return seal(f);
}

std::int16_t note_failure(DataFile& f, std::int16_t rc) {
  if (rc < 0 && f.tx) f.tx->failed = true;
  return rc;
}

namespace {

// db_begin once it holds the exclusive lock.
std::int16_t begin_locked(DataFile& f) {
  // Nothing goes into a file that was removed or replaced since it was opened.
  if (std::int16_t rc = check_identity(f)) return rc;
  // Whatever an earlier failed call left pending belongs to no transaction.
  if (std::int16_t rc = flush_all(f)) return rc;
  auto tx = std::make_unique<Transaction>();
  tx->slot_of.fill(-1);
  std::vector<Journal::File> names{{base_name(f.path), f.file_length}};
  tx->files.push_back({.handle = f.handle, .original_length = f.file_length, .journaled = {}});
  for (const auto& ix : f.indexes) {
    if (!ix) continue;
    // The journal names its files beside the data file.
    if (directory_of(ix->path) != directory_of(f.path)) return err::index_elsewhere;
    tx->slot_of[static_cast<std::size_t>(ix->place)] = static_cast<int>(tx->files.size());
    tx->files.push_back({.handle = ix->handle, .original_length = ix->file_length, .journaled = {}});
    tx->indexes[static_cast<std::size_t>(ix->place)] = {.header = ix->header, .root = ix->root};
    names.push_back({base_name(ix->path), ix->file_length});
  }
  tx->data_header = f.header;
  tx->current_position = f.current_position;
  tx->journal = std::make_unique<Journal>(f.path, std::move(names));
  f.tx = std::move(tx);
  return 0;
}

}  // namespace

std::int16_t begin_transaction(DataFile& f) {
  if (f.tx) return err::transaction_active;
  if (std::int16_t rc = take_exclusive(f)) return rc;
  std::int16_t rc = begin_locked(f);
  if (rc) release_exclusive(f);
  return rc;
}

std::int16_t commit_transaction(DataFile& f) {
  if (!f.tx) return err::no_transaction;
  Transaction& tx = *f.tx;
  if (tx.failed) return err::transaction_failed;
  if (!has_pending(f) && !tx.journal->placed()) {
    f.tx.reset();
    release_exclusive(f);
    return 0;
  }
  std::int16_t rc = journal_all(f);
  if (!rc) rc = tx.journal->seal();
  if (!rc) rc = flush_all(f);
  for (std::size_t i = 0; !rc && i < tx.files.size(); ++i)
    if (!io().sync(tx.files[i].handle)) rc = err::sync_failed;
  if (!rc) rc = tx.journal->remove();
  if (rc) return note_failure(f, rc);
  f.tx.reset();
  release_exclusive(f);
  return 0;
}

std::int16_t rollback_transaction(DataFile& f) {
  if (!f.tx) return err::no_transaction;
  std::unique_ptr<Transaction> tx = std::move(f.tx);
  std::int16_t rc = 0;
  if (tx->journal->placed()) {
    const std::string path = tx->journal->path();
    tx->journal->abandon();
    std::vector<int> handles;
    for (const auto& file : tx->files) handles.push_back(file.handle);
    rc = play_back(path, handles);
  } else {
    tx->journal->abandon();
  }
  f.tx = std::move(tx);  // restore_memory reads the index slots through it
  restore_memory(f, *f.tx);
  f.tx.reset();
  if (rc)
    abandon_file(f);  // its lock goes with its files
  else
    release_exclusive(f);
  return rc;
}

}  // namespace detail

std::int16_t db_begin(int file) {
  detail::DataFile* f;
  if (std::int16_t rc = detail::open_file(file, f)) return rc;
  return detail::begin_transaction(*f);
}

std::int16_t db_commit(int file) {
  detail::DataFile* f;
  if (std::int16_t rc = detail::lookup_file(file, f)) return rc;
  return detail::commit_transaction(*f);
}

std::int16_t db_rollback(int file) {
  detail::DataFile* f;
  if (std::int16_t rc = detail::lookup_file(file, f)) return rc;
  return detail::rollback_transaction(*f);
}

}  // namespace db

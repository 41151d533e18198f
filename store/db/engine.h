// Internal state of the record database engine: the table of data file
// entries with their index control blocks, node caches and transactions,
// gathered in the one Engine object, and the helpers that the data file,
// B-tree, index file, transaction and check code share.
//
// Where a change goes before it reaches the files:
//   data file   records added go to DataFile::appended, overwrites of bytes
//               already in the file to DataFile::patches, the header stays in
//               DataFile::header (header_dirty);
//   index file  changed nodes stay dirty in the index's NodeCache (the root
//               in Index::root), the header in Index::header (header_dirty).
// Outside a transaction every call writes its changes before it returns
// (transaction.cpp: flush_*); inside one they are written at commit, or
// earlier when a size limit is reached, always after the journal holds the
// original bytes they overwrite.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "db.h"
#include "file_io.h"
#include "format.h"

namespace db::detail {

inline constexpr int max_files = 10;
inline constexpr int max_indexes = 5;

// Size limits of what a transaction keeps in memory before writing it out
// early. Records added: 1 MiB, so that a long run of adds costs one write
// call per MiB. Overwrites: 65536 of them, enough for deleting every record of
// a large database in one transaction. Node cache: 16 MiB per index holds
// the whole tree of about 150,000 object records.
inline constexpr std::size_t append_limit = 1 << 20;
inline constexpr std::size_t patch_limit = 1 << 16;
inline constexpr std::size_t default_cache_bytes = 16 << 20;

// How long an open waits for another program's transaction to end before
// it answers err::in_use: a save of the designer takes milliseconds.
inline constexpr auto open_lock_wait = std::chrono::milliseconds(1000);

// A set of byte ranges [begin, end), kept merged.
class RangeSet {
 public:
  void add(std::int64_t begin, std::int64_t end);
  // The parts of [begin, end) that the set does not hold, in order.
  std::vector<std::pair<std::int64_t, std::int64_t>> missing(std::int64_t begin, std::int64_t end) const;
  bool covers(std::int64_t begin, std::int64_t end) const { return missing(begin, end).empty(); }
  void clear() { ranges_.clear(); }

 private:
  std::map<std::int64_t, std::int64_t> ranges_;  // begin -> end
};

// The nodes of one index held in memory, up to a byte limit (the root is
// not among them: Index::root). A node is clean (equal to its bytes in the
// file) or dirty (changed and not yet written). Room is made by dropping a
// clean node in clock order; when every node is dirty the caller writes
// them first. Node images stay where they are until their node is dropped.
class NodeCache {
 public:
  void reset(int node_size, std::size_t byte_limit);
  void clear();
  std::byte* find(std::int32_t number);
  bool full() const { return used_ >= capacity_; }
  // Drops one clean node; false when every cached node is dirty.
  bool drop_clean();
  // Caches a node that is not cached yet; the cache must not be full.
  std::byte* insert(std::int32_t number, std::span<const std::byte> image, bool dirty);
  void set_dirty(std::int32_t number, bool dirty);
  bool has_dirty() const { return !dirty_slots_.empty(); }
  // The dirty nodes' numbers, in no particular order: the cost follows the
  // number of dirty nodes, not the size of the cache, so that a call
  // outside a transaction, which writes its one or two nodes, stays cheap
  // however many clean nodes are cached.
  std::vector<std::int32_t> dirty_nodes() const;
  // Every cached node (number, image, dirty), for the coherence check.
  void each(const std::function<void(std::int32_t, std::span<const std::byte>, bool)>& visit) const;

 private:
  struct Slot {
    std::int32_t number = -1;  // node number, -1 = free
    std::int32_t dirty_at = -1;  // place in dirty_slots_, -1 = clean
    bool referenced = false;   // used since the clock hand last passed
    bool dirty() const { return dirty_at >= 0; }
  };
  static constexpr std::size_t chunk_slots = 64;
  // Enters the slot in dirty_slots_ or takes it out (swapping the last one
  // into its place).
  void mark(std::size_t slot, bool dirty);
  std::byte* image(std::size_t slot) const {
    return chunks_[slot / chunk_slots].get() + (slot % chunk_slots) * static_cast<std::size_t>(node_size_);
  }

  int node_size_ = 0;
  std::size_t capacity_ = 0;                      // slots allowed by the byte limit
  std::size_t used_ = 0;                          // slots holding a node
  std::vector<std::size_t> dirty_slots_;          // the slots holding a dirty node
  std::vector<std::unique_ptr<std::byte[]>> chunks_;  // node images, chunk_slots each
  std::vector<Slot> slots_;
  std::vector<std::int32_t> slot_of_;             // node number -> slot, -1 = not cached
  std::vector<std::size_t> free_;                 // free slots
  std::size_t hand_ = 0;                          // clock hand
};

// One branch left on the way down: the node and the slot whose child was taken.
struct PathStep {
  std::int32_t node = -1;
  int slot = 0;
};

// Where an index stands: the current node, its entry and the way down to it.
// The path grows with the tree; a descent longer than the node count is a
// cycle in a damaged file.
struct Cursor {
  std::vector<std::byte> node;             // image of the current node (N bytes)
  std::int32_t node_position = -1;         // its file position
  int current = -1;                        // current entry in the node, -1 = no current key
  std::vector<PathStep> path;              // path[0] is the root
};

struct DataFile;

// Index control block: one per open index.
struct Index {
  std::string path;                        // index file path
  int handle = -1;                         // FileIo handle
  int place = -1;                          // index number 0..4 in its data file
  DataFile* owner = nullptr;               // the data file it indexes
  format::IndexHeader header{};            // node count, M, N, root, P, K + 4
  bool header_dirty = false;               // the header must be written
  std::array<format::PartDescription, format::max_parts> parts{};
  format::NodeShape shape;                 // node geometry from the header
  std::vector<std::byte> root;             // the root node, always held in memory
  bool root_dirty = false;                 // the root must be written
  NodeCache cache;                         // the other nodes read or changed
  std::int64_t file_length = 0;            // bytes in the file
  bool cut = false;                        // cut the file to the tree at the next flush (after a reset)
  Cursor cursor;                           // the current key and the path to it
  std::vector<std::byte> key;              // scratch: the key being inserted or searched
  char keep_position = 'y';                // as given at create or open

  std::int32_t base() const { return format::nodes_start(header.part_count); }
  // Node number of a node position, -1 when it is not an allocated node's.
  std::int32_t node_number(std::int32_t position) const;
  // Length of the file holding exactly the allocated nodes.
  std::int64_t tree_length() const {
    return base() + (static_cast<std::int64_t>(header.node_count) + 1) * shape.node_size;
  }
};

// The journal of one transaction while it is written (journal.cpp).
class Journal {
 public:
  struct File {
    std::string name;                      // file name beside the data file
    std::int64_t original_length = 0;      // its length when the transaction began
  };
  Journal(std::string data_path, std::vector<File> files);
  ~Journal();
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;

  // Records the original bytes of a range of file `file` (0 the data file).
  std::int16_t add(int file, std::int64_t offset, std::span<const std::byte> original);
  // Puts everything added so far on the disk within the sealed length; the
  // first call puts the journal in place. After it, the ranges added may be
  // overwritten.
  std::int16_t seal();
  bool placed() const { return placed_; }
  // Removes the journal: the transaction's commit point.
  std::int16_t remove();
  // Forgets the journal without touching it (rollback has read it back, or
  // it was never placed; a temporary file is removed).
  void abandon();
  const std::string& path() const { return path_; }

 private:
  std::vector<std::byte> header_bytes() const;
  // The seal slot of `sequence` and where it lies.
  std::vector<std::byte> seal_bytes(std::uint32_t sequence, std::int64_t sealed_length, std::uint32_t entries) const;
  std::int64_t seal_offset(std::uint32_t sequence) const;
  // Writes the pending entries after those in the placed journal (unsealed).
  std::int16_t write_pending();

  std::string path_;                       // "<data file>.journal"
  std::vector<File> files_;
  int handle_ = -1;                        // open while placed
  bool placed_ = false;
  std::vector<std::byte> pending_;         // entries not yet in the file
  std::uint32_t pending_entries_ = 0;
  std::int64_t written_ = 0;               // bytes in the file
  std::uint32_t written_entries_ = 0;
  std::int64_t sealed_ = 0;                // sealed length in the file's newest seal
  std::uint32_t sequence_ = 0;             // sequence number of the newest seal
  std::size_t header_length_ = 0;          // H
};

// A transaction over a data file and its indexes (transaction.cpp).
struct Transaction {
  // Per file (0 the data file, then the open indexes in index order).
  struct File {
    int handle = -1;
    std::int64_t original_length = 0;      // length when the transaction began
    RangeSet journaled;                    // ranges whose originals are in the journal
  };
  std::vector<File> files;
  std::array<int, max_indexes> slot_of{};  // index number -> entry of `files`, -1 none
  std::unique_ptr<Journal> journal;
  bool failed = false;                     // a call failed half way: only rollback remains
  // What rollback restores in memory.
  format::DataHeader data_header{};
  std::int32_t current_position = 0;
  struct IndexState {
    format::IndexHeader header{};
    std::vector<std::byte> root;
  };
  std::array<IndexState, max_indexes> indexes;
};

// One data file entry of the engine's table.
struct DataFile {
  enum class State : char { uninitialised = 0, free = 'u', open = 'n' };
  State state = State::uninitialised;
  format::DataHeader header{};             // the 16 header bytes after the tag
  bool header_dirty = false;               // the header must be written
  int handle = -1;                         // FileIo handle
  std::string path;                        // data file path
  std::string identity;                    // the path made absolute, to find a second open of the file
  std::array<std::unique_ptr<Index>, max_indexes> indexes;  // open indexes, null where none
  std::int32_t current_position = format::data_start;       // last record added
  std::int64_t file_length = 0;            // bytes written to the file; appended records follow
  std::vector<std::byte> appended;         // records added, not yet written, from file_length on
  std::map<std::int32_t, std::vector<std::byte>> patches;   // record position -> bytes over it
  std::int64_t cut_to = -1;                // length to cut the file to at the next flush, -1 none
  bool check_indexes = false;              // open found the file out of step: full index checks
  std::unique_ptr<Transaction> tx;         // the open transaction, null outside one
  LockKind lock = LockKind::none;          // the lock held on the data file (locks.cpp)
  int exclusive_holds = 0;                 // calls and transactions holding it exclusive
};

// The whole mutable state of the engine.
struct Engine {
  std::array<DataFile, max_files> files;
  FileIo* io = &system_io();
  std::size_t cache_bytes = default_cache_bytes;  // node cache limit per index
};

Engine& engine();
inline FileIo& io() { return *engine().io; }

// Number checks: 0 and the entry (or index) or the error code. A data file
// whose transaction failed half way answers err::transaction_failed, except
// to lookup_file (for rollback, commit and close).
std::int16_t lookup_file(int file, DataFile*& out);
std::int16_t open_file(int file, DataFile*& out);
std::int16_t open_index(int file, int index, DataFile*& data, Index*& out);

// Positioned transfers: 0, or the given code when the seek or the transfer
// fails or comes short.
std::int16_t read_bytes(int handle, std::int64_t position, std::span<std::byte> bytes,
                        std::int16_t seek_error, std::int16_t read_error);
std::int16_t write_bytes(int handle, std::int64_t position, std::span<const std::byte> bytes,
                         std::int16_t seek_error, std::int16_t write_error);

// Reads sequentially through a 64 KiB window: scanning a file costs one
// read per window, not one or two per record.
class SequentialReader {
 public:
  SequentialReader(int handle, std::int64_t end) : handle_(handle), end_(end), window_(1 << 16) {}
  // 0, or err::record_head_seek / err::record_read when the bytes are not there.
  std::int16_t read(std::int64_t position, std::span<std::byte> out);

 private:
  int handle_;
  std::int64_t end_;                       // reads stop here
  std::vector<std::byte> window_;
  std::int64_t start_ = 0;                 // file position of window_[0]
  std::int64_t length_ = 0;                // bytes of the window holding data
};

// Collects appended bytes and writes them in 64 KiB pieces.
class SequentialWriter {
 public:
  SequentialWriter(int handle, std::int64_t position) : handle_(handle), position_(position) {
    pending_.reserve(1 << 16);
  }
  std::int16_t append(std::span<const std::byte> bytes);
  std::int16_t flush();

 private:
  int handle_;
  std::int64_t position_;                  // where pending_ goes
  std::vector<std::byte> pending_;
};

// Locks between programs (locks.cpp).
// Opens the data file at `path` into out.handle with a lock: the exclusive
// one when no other program has the file open (with `exclusive_only`, that
// or nothing), else the shared one, waiting up to open_lock_wait for a
// transaction elsewhere to end. The path must still name the file once it
// is locked; a file replaced meanwhile is opened again. 0 or the error
// (err::open_failed, err::in_use); out.lock says which lock it holds, and
// an exclusive one counts as one hold.
std::int16_t open_locked(const std::string& path, DataFile& out, bool exclusive_only);
// One more hold of the exclusive lock, taken from the shared one without
// waiting when it is the first: 0 or err::in_use.
std::int16_t take_exclusive(DataFile& f);
// One hold less; the last one goes back to the shared lock.
void release_exclusive(DataFile& f);
// The exclusive lock for one call that writes outside a transaction.
class WriteLock {
 public:
  explicit WriteLock(DataFile& f) : f_(f), rc_(take_exclusive(f)) {}
  ~WriteLock() {
    if (rc_ == 0) release_exclusive(f_);
  }
  WriteLock(const WriteLock&) = delete;
  WriteLock& operator=(const WriteLock&) = delete;
  std::int16_t rc() const { return rc_; }

 private:
  DataFile& f_;
  std::int16_t rc_;
};
// Whether the data file and every index are still the files their paths
// name: 0 or err::file_replaced.
std::int16_t check_identity(DataFile& f);

// Data file helpers (data_file.cpp).
bool valid_status(std::byte status);
std::int16_t read_record(DataFile& f, std::int32_t position, std::span<std::byte> buffer,
                         bool& deleted, std::uint16_t* length = nullptr);
// Every record from the start to the end of data, in file order, as the
// file holds them (nothing may be pending); the callback gets its position,
// whether it is deleted and its bytes, and may stop the walk with a non-zero
// result, which is returned. A head that is not a record's, or a record
// running past the end of data, gives err::record_head_read and its
// position in `broken_at`.
using RecordVisitor = std::function<std::int16_t(std::int32_t, bool, std::span<const std::byte>)>;
std::int16_t scan_records(const DataFile& f, const RecordVisitor& visit, std::int64_t* broken_at = nullptr);
void discard_pending(DataFile& f);
// Opens a data file with its lock (open_locked), plays back a journal left
// beside it (only with the exclusive lock: err::in_use else) and reads its
// tag and header, checking nothing else; `size` receives the file's length.
// On an error the file is closed again.
std::int16_t open_data_file(const std::string& path, DataFile& out, std::int64_t& size, bool exclusive_only,
                            bool* played_back);
// db_open, keeping the exclusive lock (when open got it) for db_open_set to
// release once the indexes are open; what it found goes to `report`.
std::int16_t open_data(std::string_view path, bool keep_exclusive, OpenReport* report);
// The path made absolute, without links; err::already_open when an entry
// holds that file open (a second open would roll back the first one's
// transaction from its journal).
std::int16_t claim_identity(const std::string& path, std::string& identity);

// B-tree (btree.cpp).
void make_key(const Index& ix, std::span<const std::byte> record, std::span<std::byte> key);
int compare_keys(const Index& ix, std::span<const std::byte> a, std::span<const std::byte> b,
                 int parts, int last_length);
// Whether a node image read from `position` is plausible: a known type, a
// key count within bounds, a branch's children allocated nodes.
bool node_valid(const Index& ix, std::span<const std::byte> node, std::int32_t position);
// Nodes as the engine sees them: the root from memory, others from the
// cache or, on a miss, from the file into the cache.
std::int16_t get_node(Index& ix, std::int32_t position, std::span<std::byte> into);
// A changed node: dirty in the cache (or the root), written by the next flush.
std::int16_t put_node(Index& ix, std::int32_t position, std::span<const std::byte> node);
// An empty tree: node count 0 and one empty leaf as the root at node 0; the
// file is cut to that tree at the next flush.
void reset_tree(Index& ix);
std::int16_t insert_key(Index& ix, std::span<const std::byte> record, std::int32_t position);
std::int16_t search(Index& ix, std::span<const std::byte> key, int parts, int last_length);
std::int16_t move_first(Index& ix);
std::int16_t move_last(Index& ix);
std::int16_t move_next(Index& ix);
std::int16_t move_prev(Index& ix);
std::int32_t current_record(const Index& ix);

// Writing out what is pending (transaction.cpp). Inside a transaction each
// first puts the originals of what it overwrites in the journal.
std::int16_t flush_nodes(Index& ix);         // dirty nodes and the root
std::int16_t flush_index(Index& ix);         // nodes, root, header, a pending cut
std::int16_t flush_records(DataFile& f);     // appended records and patches
std::int16_t flush_data_header(DataFile& f); // the header, a pending cut
// Everything, in the order that keeps an interrupted call detectable at
// open: records, then the indexes, then the data file's header.
std::int16_t flush_all(DataFile& f);
// Before a rewrite inside a transaction (pack, repair): the originals of the
// data file from `data_from` on and of every index file's header and nodes
// go to the journal, which is sealed.
std::int16_t journal_rewrite(DataFile& f, std::int64_t data_from);
// Whether anything waits in memory to be written: records, patches, a
// header, dirty nodes, a cut.
bool has_pending(const DataFile& f);
// Drops all of it without writing (the entry is about to close).
void forget_pending(DataFile& f);
// Whether a transaction is open on the file.
inline bool in_transaction(const DataFile& f) { return f.tx != nullptr; }
// Marks the file's transaction failed when `rc` is an error; returns rc.
std::int16_t note_failure(DataFile& f, std::int16_t rc);
std::int16_t begin_transaction(DataFile& f);
std::int16_t commit_transaction(DataFile& f);
std::int16_t rollback_transaction(DataFile& f);

// Journals (journal.cpp).
std::uint32_t crc32(std::span<const std::byte> bytes, std::uint32_t crc = 0);
// A journal left beside the data file at `data_path` is played back and
// removed; a temporary one left before it was in place is removed when it
// is a regular file. 0, or the journal's error (nothing then changed).
// `exclusive`: the caller holds the exclusive lock, without which a journal
// found answers err::in_use. `played_back` (may be null) says whether one was.
std::int16_t recover_journal(const std::string& data_path, bool exclusive, bool* played_back);
// Plays back the journal at `path` into the open files `handles` (by journal
// file number) and removes it.
std::int16_t play_back(const std::string& path, std::span<const int> handles);
std::string base_name(const std::string& path);
std::string directory_of(const std::string& path);  // with its trailing '/', or empty

// Index files (index_file.cpp).
std::int16_t close_index(Index& ix);
// Reads tag, header and part descriptions of an index file, without
// checking its tree against the data file.
std::int16_t open_index_file(DataFile& f, const std::string& path, char keep, std::unique_ptr<Index>& out);
// ix_open, saying what it did to the index and, when it finds the data
// file damaged, what disagrees.
std::int16_t open_index_reporting(int file, const std::string& path, char keep_position, IndexOpened* outcome,
                                  std::string* problem);
// Fills an index from the data file's records in file order.
std::int16_t build_from_data(DataFile& f, Index& ix);
// A new, empty index file for the data file, in its first free place
// (not yet entered there).
std::int16_t make_index(DataFile& f, const std::string& path, int order, char keep, const KeyDescription& key,
                        std::unique_ptr<Index>& out);

// Checks (check.cpp).
// The record chain from the start to the end of data against the header's
// counts: 0, err::damaged (with `problem`) or a read error.
std::int16_t check_chain(DataFile& f, std::string* problem);
// What follows the end of data in a file of `size` bytes: 0 for at most one
// record (whole or cut short) that an interrupted add left, else err::damaged.
std::int16_t check_tail(DataFile& f, std::int64_t size, std::string* problem = nullptr);
// Whether the index holds exactly one entry per record of the data file,
// with the record's position and key: 0 with the answer, or an error.
std::int16_t index_in_step(DataFile& f, Index& ix, bool& result, std::string* problem);
// Says what is wrong with the record head at `position` that stops a walk
// of the record chain (null: fewer than its three bytes are left before
// `limit`, named `limit_name`).
std::string broken_record(std::int64_t position, const format::RecordHead* head, std::int64_t limit,
                          std::string_view limit_name, std::int32_t fixed_length);
// Writes what a failed call outside a transaction left pending, with the
// lock a write needs, so that the files are read as the engine sees them.
std::int16_t flush_leftovers(DataFile& f);
// The B-tree invariant checker behind ix_verify.
std::int16_t verify_tree(Index& ix, std::string* problem);

}  // namespace db::detail

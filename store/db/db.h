// Record database engine: a data file of variable-length records and up to
// five B-tree index files over it, with key-ordered navigation.
//
// This header is the whole public interface. The engine keeps a table of ten
// data file entries (the "data file numbers" 0..9 that db_create and db_open
// return); each open data file has up to five index places (index numbers
// 0..4). Every operation returns 0 (or a non-negative number or handle) on
// success and a negative 16-bit error code from db::err on failure; nothing
// is ever printed. The on-disk formats are documented in format.h.
//
// Beyond a plain append-and-index engine:
//  - Transactions: db_begin, db_commit and db_rollback make a run of calls
//    on a data file and its indexes whole. The original bytes of everything
//    a transaction overwrites go to a rollback journal beside the data file
//    ("<data file>.journal", format.h) before the files change; commit
//    flushes the files and removes the journal; opening a data file with a
//    journal left beside it rolls that transaction back first. Calls outside
//    a transaction write their changes before they return, as they always did.
//  - Every index keeps its nodes in a cache of limited size
//    (db_set_cache_size); inside a transaction changed nodes and the data
//    file's header are written once, at commit.
//  - Opening checks the files cheaply (header counts against the file sizes,
//    the index root) and in full only when they are out of step. When the
//    data file's header disagrees with its records, open fails with
//    err::damaged and writes nothing; db_repair_set mends such a database
//    from every record it can read. db_check runs the full check on demand.
//  - db_pack compacts in place inside a transaction (its own one when none
//    is open), so an interrupted pack leaves the old or the new database.
//  - Programs that open one database share it safely (locks.cpp): each
//    holds a shared advisory lock while the database is open, and writing
//    (db_begin, or a write outside a transaction) needs it exclusive, which
//    is never waited for: while another program has the database open, it
//    fails with err::in_use and changes nothing. Only a program alone with
//    the files plays back a journal. db_begin refuses, with
//    err::file_replaced, a database whose files were removed or replaced
//    since it was opened.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace db {

// Error codes. Data file operations first, then index operations.
namespace err {
inline constexpr std::int16_t file_exists = -1;          // create: the data file exists already
inline constexpr std::int16_t file_missing = -2;         // open: the data file does not exist
inline constexpr std::int16_t index_missing = -3;        // open: the index file does not exist
inline constexpr std::int16_t index_empty = -9;          // first/last/find-le: the index holds no key
inline constexpr std::int16_t no_current_key = -10;      // the index has no current key
inline constexpr std::int16_t past_end = -11;            // next: past the last key
inline constexpr std::int16_t before_start = -12;        // prev: before the first key
inline constexpr std::int16_t key_not_found = -13;       // find: no equal key
inline constexpr std::int16_t length_differs = -16;      // update: new length differs from the stored one
inline constexpr std::int16_t nothing_to_pack = -19;     // pack: no deleted record
inline constexpr std::int16_t key_changed = -20;         // update: a key changed, relocation not allowed
inline constexpr std::int16_t already_deleted = -21;     // delete: the record is deleted already
inline constexpr std::int16_t relocated_deleted = -33;   // update with relocation: old record deleted already
inline constexpr std::int16_t bad_record_length = -50;   // create: length outside 1..65499 and not -1
inline constexpr std::int16_t not_initialised = -51;     // db_init was never called
inline constexpr std::int16_t no_free_file = -52;        // all ten data file entries are in use
inline constexpr std::int16_t bad_order = -53;           // ix_create: order outside 2..32000
inline constexpr std::int16_t bad_part_length = -55;     // ix_create: string part length outside 1..81
inline constexpr std::int16_t bad_part_type = -56;       // ix_create: unknown part type
inline constexpr std::int16_t index_exists = -57;        // ix_create: the index file exists
inline constexpr std::int16_t bad_part_count = -58;      // ix_create: part count outside 1..10
inline constexpr std::int16_t bad_part_offset = -59;     // ix_create: part offset above 65500
inline constexpr std::int16_t too_many_indexes = -60;    // the data file has five indexes already
inline constexpr std::int16_t bad_file_number = -61;     // data file number outside 0..9
inline constexpr std::int16_t file_not_open = -62;       // data file entry not open
inline constexpr std::int16_t no_memory_block = -63;     // out of memory for an index control block
inline constexpr std::int16_t node_too_large = -64;      // ix_create: node size would reach 65500
inline constexpr std::int16_t bad_keep_position = -65;   // keep position not 'y' or 'n'
inline constexpr std::int16_t no_memory_nodes = -66;     // out of memory for node buffers
inline constexpr std::int16_t bad_index_number = -70;    // index number outside 0..4
inline constexpr std::int16_t index_not_open = -71;      // no open index at that number
inline constexpr std::int16_t bad_tag = -72;             // the file does not start with its tag
inline constexpr std::int16_t bad_write_length = -73;    // add: record length 0 or above 65000
inline constexpr std::int16_t already_initialised = -78; // db_init called twice
inline constexpr std::int16_t close_failed = -82;        // closing the data file failed
inline constexpr std::int16_t index_close_failed = -83;  // closing the index file failed
inline constexpr std::int16_t bad_find_parts = -94;      // find-le: part count 0 or above the index's
inline constexpr std::int16_t bad_last_length = -95;     // find-le: string last part, length 0 or too long
inline constexpr std::int16_t truncate_failed = -96;     // pack, repair, open: cutting a file failed
inline constexpr std::int16_t damaged = -97;             // the data file's header disagrees with its records
inline constexpr std::int16_t journal_damaged = -98;     // the journal is cut short or fails a checksum
inline constexpr std::int16_t journal_foreign = -99;     // the journal is for other files (names, sizes)
inline constexpr std::int16_t transaction_active = -100; // a transaction is open (begin, index open/create/close, check)
inline constexpr std::int16_t no_transaction = -101;     // commit/rollback: no transaction is open
inline constexpr std::int16_t transaction_failed = -102; // a call failed inside the transaction: roll it back
inline constexpr std::int16_t index_elsewhere = -103;    // begin, pack: an index lies outside the data file's directory
inline constexpr std::int16_t already_open = -104;       // open, repair: the data file is open already
inline constexpr std::int16_t in_use = -105;             // another program holds the database: begin, a write, open, repair
inline constexpr std::int16_t file_replaced = -106;      // begin: a file was removed or replaced since it was opened
inline constexpr std::int16_t create_failed = -1000;     // create: the data file could not be created
inline constexpr std::int16_t tag_seek = -1001;          // writing the tag: seek failed
inline constexpr std::int16_t tag_write = -1002;         // writing the tag: write failed
inline constexpr std::int16_t header_seek = -1003;       // writing the data header: seek failed
inline constexpr std::int16_t header_write = -1004;      // writing the data header: write failed
inline constexpr std::int16_t index_create_failed = -1005; // ix_create: the index file could not be created
inline constexpr std::int16_t index_header_seek = -1008;   // writing the index header: seek failed
inline constexpr std::int16_t index_header_write = -1009;  // writing the index header: write failed
inline constexpr std::int16_t node_seek = -1010;         // writing a node: seek failed
inline constexpr std::int16_t node_write = -1011;        // writing a node: write failed
inline constexpr std::int16_t open_failed = -1012;       // open: the data file could not be opened
inline constexpr std::int16_t header_read = -1013;       // reading the data header failed, or it does not fit the file
inline constexpr std::int16_t tag_read_seek = -1014;     // reading the tag: seek failed
inline constexpr std::int16_t tag_read = -1015;          // reading the tag: read failed
inline constexpr std::int16_t index_open_failed = -1016; // open: the index file could not be opened
inline constexpr std::int16_t index_header_read = -1017; // reading the index header failed or it is inconsistent
inline constexpr std::int16_t node_read_seek = -1018;    // reading a node: bad position or seek failed
inline constexpr std::int16_t node_read = -1019;         // reading a node failed, or the node is corrupt
inline constexpr std::int16_t part_read = -1020;         // reading a key part description failed or it is invalid
inline constexpr std::int16_t part_write = -1021;        // writing a key part description failed
inline constexpr std::int16_t end_seek = -1022;          // add: seek to the end of data failed
inline constexpr std::int16_t record_head_write = -1024; // writing a record's status and length failed
inline constexpr std::int16_t record_write = -1025;      // writing a record's bytes failed
inline constexpr std::int16_t record_too_large = -1026;  // reading: the record does not fit the buffer or the file
inline constexpr std::int16_t record_read = -1027;       // reading a record's bytes failed
inline constexpr std::int16_t record_head_seek = -1028;  // reading status and length: bad position or seek failed
inline constexpr std::int16_t record_head_read = -1029;  // reading status and length failed, or the record chain is broken
inline constexpr std::int16_t child_missing = -1032;     // first/last: a child position of -1 on the way down
inline constexpr std::int16_t record_seek = -1035;       // delete/update: seek to the record failed
inline constexpr std::int16_t journal_create = -1036;    // the journal could not be created or put in place
inline constexpr std::int16_t journal_write = -1037;     // writing or flushing the journal failed
inline constexpr std::int16_t journal_read = -1038;      // reading the journal, or the originals it keeps, failed
inline constexpr std::int16_t sync_failed = -1039;       // commit: flushing the data or an index file failed
inline constexpr std::int16_t journal_remove = -1040;    // removing the journal (the commit point) failed
inline constexpr std::int16_t rollback_write = -1041;    // rollback: writing back, cutting or flushing a file failed
}  // namespace err

// The file of a database that an error code concerns, for messages.
enum class ErrorFile : char { none, data, index, journal };

// The error code in words a user understands ("writing a node of the index
// failed"): every code above has its own; any other number gives a text
// that says the engine failed. error_file names the file it concerns.
std::string_view error_text(int code);
ErrorFile error_file(int code);

// Part types of a key description.
inline constexpr char part_u32 = 'L';
inline constexpr char part_i32 = 'l';
inline constexpr char part_u16 = 'U';
inline constexpr char part_i16 = 'i';
inline constexpr char part_u8 = 'c';
inline constexpr char part_string = 's';

// How an index builds its key from a record: the parts are copied one after
// another into the packed key (length K = the sum of the part lengths).
struct KeyDescription {
  std::array<char, 10> types{};            // per part: 'L' 'l' 'U' 'i' 'c' or 's'
  std::array<std::uint16_t, 10> lengths{}; // length of an 's' part, 1..81; set from the type otherwise
  std::array<std::uint16_t, 10> offsets{}; // offset of the part in the record, 0..65500
  std::uint16_t count = 0;                 // number of parts, 1..10
};

// One index of a database set (db_open_set, db_create_set).
struct IndexDefinition {
  std::int16_t* handle = nullptr;          // receives the index number (or the error) when opened
  std::string_view file_name;              // index file name without directory
  std::int16_t order = 0;                  // B-tree order b, 2..32000: a node holds at most 2b keys
  char keep_position = 'y';                // 'y' or 'n' (upper case accepted)
  const KeyDescription* key = nullptr;     // how keys are built
};

// Header numbers of an open data file (see format.h), plus its current record.
struct FileInfo {
  std::int32_t record_count = 0;           // records in the file, deleted ones included
  std::int32_t deleted_count = 0;          // records marked deleted
  std::int32_t record_length = 0;          // fixed record length, or -1 for varying
  std::int32_t end_of_data = 0;            // where the next record will be written
  std::int32_t current_position = 0;       // position of the last record added
  bool in_transaction = false;             // a transaction is open on the file
};

// What db_repair_set found: filled when it mended the database; when it
// refuses, `problem` says what stopped it.
struct RepairReport {
  std::int32_t records = 0;                // records read, deleted ones included
  std::int32_t deleted = 0;                // of them deleted
  std::int64_t bytes_cut = 0;              // bytes of a last record cut short, dropped
  std::string problem;                     // why it changed nothing, or empty
};

// What db_open_set did to an index on the way.
enum class IndexOpened : char {
  as_it_was,  // in step with the data file
  cut,        // nodes past its tree, left by a rebuild that stopped, cut off
  rebuilt,    // out of step with the data file: rebuilt from it
  made,       // missing, or its header unusable: made anew from its definition
  failed,     // not opened (its handle holds the error)
};

// What db_open_set found and mended while it opened a database; `problem`
// says what disagrees when it fails with err::damaged.
struct OpenReport {
  bool journal_played_back = false;        // an interrupted transaction was rolled back
  std::int64_t bytes_cut = 0;              // an interrupted add's record after the end of data, cut off
  std::array<IndexOpened, 5> indexes{};    // per definition, in their order (five at most)
  std::string problem;                     // what is damaged, or empty
};

// Engine lifecycle. db_shutdown closes every open file (rolling back open
// transactions) and returns the engine to its uninitialised state (program
// exit; tests that need a fresh engine). db_set_cache_size sets the node
// cache limit of indexes opened or created from then on (0: the default).
std::int16_t db_init();
void db_shutdown();
void db_set_cache_size(std::size_t bytes_per_index);

// Data file operations. db_open waits a moment for another program's
// transaction to end (err::in_use when it does not), then rolls back a
// transaction whose journal it finds beside the file (err::journal_damaged,
// err::journal_foreign when it cannot, err::in_use when another program has
// the file open; with nothing changed); it refuses a header that does not fit the
// file (err::header_read) and, when the file is longer than the header's end
// of data, a header that disagrees with the records (err::damaged); it cuts
// off the one record an add stopped half way leaves there. db_close rolls
// back an open transaction. db_add stores the first
// record_length bytes of `record` for a file of fixed record length. Reads
// refuse a record longer than the buffer (err::record_too_large). db_delete
// and db_update act on the record under the index's current key; db_update
// returns 1 when it relocated the record (a key changed).
std::int16_t db_create(std::string_view path, std::int32_t record_length);
std::int16_t db_open(std::string_view path);
std::int16_t db_close(int file);
std::int16_t db_add(int file, std::span<const std::byte> record);
std::int16_t db_read_at(int file, std::int32_t position, std::span<std::byte> buffer, bool& deleted);
std::int16_t db_delete(int file, int index);
std::int16_t db_update(int file, int index, std::span<const std::byte> record,
                       std::span<std::byte> old_buffer, bool relocate);
std::int16_t db_pack(int file, std::span<std::byte> buffer, std::int32_t& removed_count);
std::int16_t db_info(int file, FileInfo& info);

// Transactions over a data file and all its indexes. Between db_begin and
// db_commit every call works as usual, but the files change only at commit
// (or earlier, journaled, when a transaction outgrows its memory limits);
// db_rollback, and db_close, undo every change. When a call fails half way
// the transaction answers err::transaction_failed to everything but
// db_rollback and db_close; a failed db_commit leaves it for db_rollback.
// A db_rollback that cannot write the files back closes the file: opening it
// again finishes the rollback from the journal. Indexes cannot be created,
// opened or closed inside a transaction. db_begin answers err::in_use when
// another program has the database open, err::file_replaced when one of
// its files is no longer the file its path names.
std::int16_t db_begin(int file);
std::int16_t db_commit(int file);
std::int16_t db_rollback(int file);

// Runs one transaction on `file`: rolled back when it goes out of scope
// without a successful commit.
class Transaction {
 public:
  explicit Transaction(int file) : file_(file), begun_(db_begin(file)) {}
  ~Transaction() {
    if (begun_ == 0 && !committed_) db_rollback(file_);
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  // 0 when db_begin worked, else its error.
  std::int16_t begun() const { return begun_; }
  std::int16_t commit() {
    if (begun_) return begun_;
    std::int16_t rc = db_commit(file_);
    committed_ = rc == 0;
    return rc;
  }

 private:
  int file_;
  std::int16_t begun_;
  bool committed_ = false;
};

// A lock on a database for a program that copies or replaces its files
// without opening it: shared, no other program can write the database
// while it is held (and a journal beside it is an interrupted transaction's,
// to be copied with it); exclusive, no other program has it open. Held
// until destroyed.
class DatabaseLock {
 public:
  DatabaseLock() = default;
  ~DatabaseLock() { release(); }
  DatabaseLock(const DatabaseLock&) = delete;
  DatabaseLock& operator=(const DatabaseLock&) = delete;
  // Takes it on the data file at `path`, waiting a moment as db_open does:
  // 0, err::file_missing, err::open_failed (an exclusive lock needs the
  // file writable) or err::in_use.
  std::int16_t take(std::string_view path, bool exclusive);
  void release();

 private:
  int handle_ = -1;
};

// Every record of an open data file from its start to its end of data, in
// file order (deleted ones too), as the file holds them: `visit` gets the
// record's position, whether it is deleted, and its bytes; a non-zero
// answer stops the walk and is the answer. A broken chain of records gives
// err::record_head_read. Not inside a transaction (err::transaction_active).
using RecordVisit = std::function<int(std::int32_t position, bool deleted, std::span<const std::byte> bytes)>;
std::int16_t db_scan(int file, const RecordVisit& visit);

// The full check of an open data file and its indexes: the record chain
// against the header, the file's length, every index's tree and its entries
// against the records. 0, or err::damaged with a description in `problem`
// (or the error reading a file).
std::int16_t db_check(int file, std::string* problem = nullptr);

// Index operations. Keys are packed keys of the index's key length; every
// positioning call reads the record of the new current key into `buffer`.
// Every index keeps its own current key and path, so its position survives
// operations on other indexes whatever the keep position ('y' or 'n', also
// accepted in upper case). ix_create on a data file that holds records
// already gives the new index their keys at once.
// Records shorter than a key part's end count as zeros past their end.
std::int16_t ix_create(int file, std::string_view path, int order, char keep_position,
                       const KeyDescription& key);
std::int16_t ix_open(int file, std::string_view path, char keep_position);
std::int16_t ix_close(int file, int index);
std::int16_t ix_find(int file, int index, std::span<const std::byte> key,
                     std::span<std::byte> buffer, bool& deleted);
std::int16_t ix_find_le(int file, int index, std::span<const std::byte> key, int parts,
                        int last_length, std::span<std::byte> buffer, bool& deleted);
std::int16_t ix_first(int file, int index, std::span<std::byte> buffer, bool& deleted);
std::int16_t ix_last(int file, int index, std::span<std::byte> buffer, bool& deleted);
std::int16_t ix_next(int file, int index, std::span<std::byte> buffer, bool& deleted);
std::int16_t ix_prev(int file, int index, std::span<std::byte> buffer, bool& deleted);

// The B-tree invariant checker: key order within and across nodes, equal keys
// newest (highest position) first, separators equal to their subtree's
// greatest entry, equal leaf depths, key counts within bounds, empty slots
// cleared, right children only on the right edge, every allocated node
// reachable exactly once, and outside a transaction every node held in
// memory equal to its bytes in the file. Returns 0 or err::node_read with a
// description in `problem`.
std::int16_t ix_verify(int file, int index, std::string* problem = nullptr);

// Record-level navigation: like the ix_ calls, but deleted records are skipped.
std::int16_t rec_first(int file, int index, std::span<std::byte> buffer);
std::int16_t rec_next(int file, int index, std::span<std::byte> buffer);
std::int16_t rec_prev(int file, int index, std::span<std::byte> buffer);
std::int16_t rec_find(int file, int index, std::span<const std::byte> key, std::span<std::byte> buffer);
std::int16_t rec_find_ge(int file, int index, std::span<const std::byte> key, std::span<std::byte> buffer);

// A data file with its indexes: paths are directory + '/' + name ('/' is not
// doubled when the directory ends with one). db_open_set stores each index
// number, or the error of opening that index, into the handle; a missing
// index file, or one that ix_open refuses for its tag, header or key part
// descriptions, is recreated from its definition and filled from the data
// file. A damaged database (err::damaged) stays closed. db_create_set
// returns the first error and then leaves nothing open and no file it made.
// db_repair_set mends a database that is not open: counts and end of data
// from every record it can read (a last record cut short by the end of the
// file is dropped; a head that is not a record's stops it with
// err::record_head_read, changing nothing), every index rebuilt or, when
// missing or unusable, made anew; all in one transaction. It needs the
// database to itself: another program having it open gives err::in_use.
std::int16_t db_open_set(std::string_view directory, std::string_view data_name,
                         std::span<const IndexDefinition> definitions, OpenReport* report = nullptr);
std::int16_t db_create_set(std::string_view directory, std::string_view data_name,
                           std::int32_t record_length, std::span<const IndexDefinition> definitions);
std::int16_t db_repair_set(std::string_view directory, std::string_view data_name,
                           std::span<const IndexDefinition> definitions, RepairReport* report = nullptr);

// The object database of a project: one index over the 39-byte record key
// that starts every record (record type, owner name, sequence number).
#pragma pack(push, 1)
struct ObjectKey {
  std::int16_t type;        // record type
  char owner[33];           // object name, 32 characters padded with blanks, then NUL
  std::uint32_t sequence;   // 0 for the object's own records, else the sub-record's number
};
#pragma pack(pop)
static_assert(sizeof(ObjectKey) == 39);

inline constexpr KeyDescription object_key_description = {
    .types = {part_i16, part_string, part_u32},
    .lengths = {2, 33, 4},
    .offsets = {0, 2, 35},
    .count = 3,
};
inline constexpr std::int16_t object_index_order = 5;

// The object database's index definition; `file_name` must outlive its use.
constexpr IndexDefinition object_index_definition(std::int16_t& handle, std::string_view file_name) {
  return {.handle = &handle, .file_name = file_name, .order = object_index_order,
          .keep_position = 'y', .key = &object_key_description};
}

// The key (type, name padded to 32 blanks, sequence).
ObjectKey make_object_key(std::int16_t type, std::string_view name, std::uint32_t sequence);

inline std::span<const std::byte> key_bytes(const ObjectKey& key) {
  return std::as_bytes(std::span(&key, 1));
}

}  // namespace db

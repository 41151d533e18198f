// On-disk formats of the record database: the data file, the index file
// header and the B-tree node. All numbers are little-endian; the structs below
// are byte images of the stored headers.
//
// Data file
//   offset size  meaning
//   0      1     0x10
//   1      3     "ESD"
//   4      4     record count, deleted records included (32-bit)
//   8      4     deleted count (32-bit)
//   12     4     record length (32-bit; -1 = varying)
//   16     4     end of data: where the next record is written (32-bit)
//   20     ...   records, back to back; a new file is these 20 bytes
//
// Record (at position p; the next one is at p + n + 3)
//   0      1     status: ' ' live, 'd' deleted
//   1      2     length n of the data (16-bit unsigned)
//   3      n     the record's bytes
//
// Index file (P key parts, key length K, M keys a node, node size N)
//   0      1     0x10
//   1      3     "ESI"
//   4      4     node count: nodes allocated after the first (32-bit)
//   8      2     M, the maximum number of keys in a node (2 x order)
//   10     2     N = M x (K + 4P) + 4M + 3
//   12     4     file position of the root node (32-bit)
//   16     2     P, the number of key parts
//   18     2     K + 4
//   20     5P    per part: type character, length (16-bit), offset (16-bit)
//   20+5P  1     not used (0)
//   21+5P  N     node k (from 0) at 21 + 5P + k x N; node 0 is a new index's root
//
// Node: M entry slots of E = K + 8 bytes from offset 0, zeros up to N - 3.
//   entry offset size  leaf                      branch
//   0            4     the record's position     position of child j
//   4            K     the record's key          separator j: copy of the greatest key of child j
//   4 + K        4     the record's position     data position of that greatest key's record
//   node N - 3   2     key count n (16-bit)
//   node N - 1   1     node type: 'l' leaf, 'b' branch
// Empty slots hold -1 in their first four bytes and zeros after. In a branch
// slot n holds only a child position: the right child (keys greater than
// every separator) on the right edge of the tree, -1 elsewhere. A leaf holds
// at most M keys, a branch at most M - 2 (it splits on reaching M - 1).
//
// Rollback journal ("<data file>.journal", beside the data file; exists only
// while a transaction has changed the files, see transaction.cpp). It holds
// the original bytes of every range of the data file or an index file that
// the transaction overwrites or cuts off, and every file's original length.
//   0      4     0x10
//   1      3     "ESJ"
//   4      2     F, the number of files: the data file, then its indexes (1..6)
//   6      2     H, the header length, its checksum included
//   8      ...   F times: original length (64-bit), name length n (16-bit),
//                the file name (n bytes, no directory: the files lie beside
//                the data file)
//   H - 4  4     CRC-32 of header bytes 0 .. H - 5
// Two seal slots at H and H + 20, written in turn (sequence 1 in the first,
// 2 in the second, 3 in the first...), so that a rewrite torn half way
// leaves the previous seal whole; the valid slot with the higher sequence
// counts:
//   0      4     sequence number (32-bit; 0 = never written)
//   4      8     sealed length: bytes from offset 0 that rollback applies (64-bit)
//   12     4     entries within the sealed length (32-bit)
//   16     4     CRC-32 of slot bytes 0 .. 15
// Entries from offset H + 40, back to back:
//   0      1     file: 0 the data file, 1 .. F - 1 the indexes in header order
//   1      8     offset of the range in that file (64-bit)
//   9      4     length L of the range (32-bit, at least 1)
//   13     L     the range's original bytes
//   13 + L 4     CRC-32 of entry bytes 0 .. 12 + L
// Bytes after the sealed length are entries whose ranges were never
// overwritten: rollback ignores them.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace db::format {

static_assert(std::endian::native == std::endian::little,
              "stored numbers are copied as they lie in memory: the host must be little-endian");

inline constexpr std::byte tag_byte{0x10};
inline constexpr char data_tag[4] = "ESD";
inline constexpr char index_tag[4] = "ESI";
inline constexpr std::int32_t data_start = 20;       // first record; size of a new data file
inline constexpr std::int32_t max_write_length = 65000;
inline constexpr std::int32_t max_fixed_length = 65499;
inline constexpr std::size_t io_piece = 32500;       // record bytes move in pieces of at most this
inline constexpr int max_parts = 10;
inline constexpr int max_string_part = 81;
inline constexpr int max_part_offset = 65500;
inline constexpr int max_order = 32000;
inline constexpr int max_node_size = 65500;          // N must stay below this
inline constexpr std::byte status_live{' '};
inline constexpr std::byte status_deleted{'d'};
inline constexpr std::byte leaf_type{'l'};
inline constexpr std::byte branch_type{'b'};
inline constexpr char journal_tag[4] = "ESJ";
inline constexpr const char* journal_suffix = ".journal";      // the journal beside the data file
inline constexpr const char* journal_new_suffix = ".journal.new";  // written there, then renamed
inline constexpr int max_journal_files = 6;          // the data file and five indexes

#pragma pack(push, 1)
// Data file header, offset 4.
struct DataHeader {
  std::int32_t record_count;   // records, deleted ones included
  std::int32_t deleted_count;  // records marked deleted
  std::int32_t record_length;  // fixed length, or -1
  std::int32_t end_of_data;    // position of the next record
};
// Record head, at the record's position.
struct RecordHead {
  std::byte status;            // ' ' or 'd'
  std::uint16_t length;        // n
};
// Index file header, offset 4.
struct IndexHeader {
  std::int32_t node_count;     // nodes allocated after the first
  std::uint16_t max_keys;      // M
  std::uint16_t node_size;     // N
  std::int32_t root;           // position of the root node
  std::uint16_t part_count;    // P
  std::uint16_t key_plus_4;    // K + 4
};
// One key part description, offset 20 + 5 x part.
struct PartDescription {
  char type;                   // 'L' 'l' 'U' 'i' 'c' 's'
  std::uint16_t length;        // bytes of the part in the key
  std::uint16_t offset;        // offset of the part in the record
};
// Journal header, offset 0; then the file descriptions and the checksum.
struct JournalHeader {
  char tag[4];                 // 0x10 "ESJ"
  std::uint16_t file_count;    // F
  std::uint16_t header_length; // H
};
// One seal slot, at H or H + 20.
struct JournalSeal {
  std::uint32_t sequence;      // 0 = never written
  std::int64_t sealed_length;  // bytes that rollback applies
  std::uint32_t entry_count;   // entries within them
  std::uint32_t crc;           // CRC-32 of the 16 bytes before
};
// One file of the journal header; the name follows.
struct JournalFile {
  std::int64_t original_length;  // the file's length when the transaction began
  std::uint16_t name_length;     // bytes of the name that follows
};
// Head of one journal entry; the original bytes and the checksum follow.
struct JournalEntry {
  std::uint8_t file;           // 0 the data file, 1.. the indexes
  std::int64_t offset;         // where the range lies in that file
  std::uint32_t length;        // L
};
#pragma pack(pop)
static_assert(sizeof(JournalHeader) == 8);
static_assert(sizeof(JournalSeal) == 20);
static_assert(sizeof(JournalFile) == 10);
static_assert(sizeof(JournalEntry) == 13);
static_assert(sizeof(DataHeader) == 16);
static_assert(sizeof(RecordHead) == 3);
static_assert(sizeof(IndexHeader) == 16);
static_assert(sizeof(PartDescription) == 5);

// Width of a numeric part type, 0 for a string, -1 for an unknown type.
constexpr int part_width(char type) {
  switch (type) {
    case 'L': case 'l': return 4;
    case 'U': case 'i': return 2;
    case 'c': return 1;
    case 's': return 0;
    default: return -1;
  }
}

constexpr std::int32_t nodes_start(int part_count) { return 21 + 5 * part_count; }
constexpr long node_size(int max_keys, int key_length, int part_count) {
  return static_cast<long>(max_keys) * (key_length + 4 * part_count) + 4L * max_keys + 3;
}

template <typename T>
T load(std::span<const std::byte> bytes, std::size_t offset) {
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}
template <typename T>
void store(std::span<std::byte> bytes, std::size_t offset, T value) {
  std::memcpy(bytes.data() + offset, &value, sizeof value);
}

// Geometry of one index's nodes, and access to a node image by slot.
struct NodeShape {
  int max_keys = 0;     // M
  int node_size = 0;    // N
  int key_length = 0;   // K
  int entry_size() const { return key_length + 8; }

  std::int32_t child(std::span<const std::byte> node, int slot) const {
    return load<std::int32_t>(node, static_cast<std::size_t>(slot) * entry_size());
  }
  void set_child(std::span<std::byte> node, int slot, std::int32_t position) const {
    store(node, static_cast<std::size_t>(slot) * entry_size(), position);
  }
  std::span<const std::byte> key(std::span<const std::byte> node, int slot) const {
    return node.subspan(static_cast<std::size_t>(slot) * entry_size() + 4, key_length);
  }
  std::int32_t data_position(std::span<const std::byte> node, int slot) const {
    return load<std::int32_t>(node, static_cast<std::size_t>(slot) * entry_size() + 4 + key_length);
  }
  std::span<std::byte> slot_bytes(std::span<std::byte> node, int slot) const {
    return node.subspan(static_cast<std::size_t>(slot) * entry_size(), entry_size());
  }
  std::span<const std::byte> slot_view(std::span<const std::byte> node, int slot) const {
    return node.subspan(static_cast<std::size_t>(slot) * entry_size(), entry_size());
  }
  void put_entry(std::span<std::byte> node, int slot, std::int32_t first,
                 std::span<const std::byte> key_bytes, std::int32_t second) const {
    auto s = slot_bytes(node, slot);
    store(s, 0, first);
    std::memcpy(s.data() + 4, key_bytes.data(), key_length);
    store(s, 4 + key_length, second);
  }
  void clear_slot(std::span<std::byte> node, int slot) const {
    auto s = slot_bytes(node, slot);
    std::memset(s.data(), 0, s.size());
    store<std::int32_t>(s, 0, -1);
  }
  int count(std::span<const std::byte> node) const { return load<std::uint16_t>(node, node_size - 3); }
  void set_count(std::span<std::byte> node, int n) const {
    store<std::uint16_t>(node, node_size - 3, static_cast<std::uint16_t>(n));
  }
  bool is_leaf(std::span<const std::byte> node) const { return node[node_size - 1] == leaf_type; }
  void make_empty(std::span<std::byte> node, std::byte type) const {
    std::memset(node.data(), 0, node.size());
    for (int j = 0; j < max_keys; ++j) clear_slot(node, j);
    node[node_size - 1] = type;
  }
};

}  // namespace db::format

// Internal state of the record database engine: the table of data file
// entries with their index control blocks, gathered in the one Engine object,
// and the helpers that the data file, B-tree and index file code share.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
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
inline constexpr int max_depth = 50;   // branches on the way from the root to a leaf

// One branch left on the way down: the node and the slot whose child was taken.
struct PathStep {
  std::int32_t node = -1;
  int slot = 0;
};

// Where an index stands: the current node, its entry and the way down to it.
struct Cursor {
  std::vector<std::byte> node;             // image of the current node (N bytes)
  std::int32_t node_position = -1;         // its file position
  int current = -1;                        // current entry in the node, -1 = no current key
  std::array<PathStep, max_depth> path{};  // path[0] is the root
  int depth = 0;                           // steps in path
};

// Index control block: one per open index.
struct Index {
  std::string path;                        // index file path (the pack writes path + ".pack")
  int handle = -1;                         // FileIo handle
  format::IndexHeader header{};            // node count, M, N, root, P, K + 4
  std::array<format::PartDescription, format::max_parts> parts{};
  format::NodeShape shape;                 // node geometry from the header
  std::vector<std::byte> root;             // the root node, always held in memory
  Cursor cursor;                           // the current key and the path to it
  std::vector<std::byte> key;              // scratch: the key being inserted or searched
  bool changed = false;                    // the header must be written at close
  char keep_position = 'y';                // as given at create or open

  std::int32_t base() const { return format::nodes_start(header.part_count); }
};

// One data file entry of the engine's table.
struct DataFile {
  enum class State : char { uninitialised = 0, free = 'u', open = 'n' };
  State state = State::uninitialised;
  format::DataHeader header{};             // the 16 header bytes after the tag
  int handle = -1;                         // FileIo handle
  std::string path;                        // data file path (the pack writes path + ".pack")
  std::array<std::unique_ptr<Index>, max_indexes> indexes;  // open indexes, null where none
  std::int32_t current_position = format::data_start;       // last record added
};

// The whole mutable state of the engine.
struct Engine {
  std::array<DataFile, max_files> files;
  FileIo* io = &system_io();
};

Engine& engine();
inline FileIo& io() { return *engine().io; }

// Number checks: 0 and the entry (or index) or the error code.
std::int16_t open_file(int file, DataFile*& out);
std::int16_t open_index(int file, int index, DataFile*& data, Index*& out);

// Positioned transfers: 0, or the given code when the seek or the transfer
// fails or comes short.
std::int16_t read_bytes(int handle, std::int64_t position, std::span<std::byte> bytes,
                        std::int16_t seek_error, std::int16_t read_error);
std::int16_t write_bytes(int handle, std::int64_t position, std::span<const std::byte> bytes,
                         std::int16_t seek_error, std::int16_t write_error);

// Data file helpers (data_file.cpp).
std::int16_t write_data_header(int handle, const format::DataHeader& header);
std::int16_t read_record(DataFile& f, std::int32_t position, std::span<std::byte> buffer,
                         bool& deleted, std::uint16_t* length = nullptr);
// Every record from the start to the end of data, in file order; the callback
// gets its position, whether it is deleted and its bytes, and may stop the
// walk with a non-zero result, which is returned.
using RecordVisitor = std::function<std::int16_t(std::int32_t, bool, std::span<const std::byte>)>;
std::int16_t scan_records(const DataFile& f, const RecordVisitor& visit);

// B-tree (btree.cpp).
void make_key(const Index& ix, std::span<const std::byte> record, std::span<std::byte> key);
int compare_keys(const Index& ix, std::span<const std::byte> a, std::span<const std::byte> b,
                 int parts, int last_length);
std::int16_t read_node(const Index& ix, std::int32_t position, std::span<std::byte> node);
std::int16_t write_index_header(Index& ix);
std::int16_t insert_key(Index& ix, std::span<const std::byte> record, std::int32_t position);
std::int16_t search(Index& ix, std::span<const std::byte> key, int parts, int last_length);
std::int16_t move_first(Index& ix);
std::int16_t move_last(Index& ix);
std::int16_t move_next(Index& ix);
std::int16_t move_prev(Index& ix);
std::int32_t current_record(const Index& ix);

// Index files (index_file.cpp).
std::int16_t close_index(Index& ix);
// A new empty index file at `path` with the header and parts of `like`.
std::int16_t create_index_file(const std::string& path, const Index& like, std::unique_ptr<Index>& out);
std::int16_t build_from_data(const DataFile& f, Index& ix);

}  // namespace db::detail

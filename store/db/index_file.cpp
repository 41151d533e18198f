// Index files: create, open, close, the invariant checker, and the check at
// open that the index is in step with its data file.
//
// In step means: the tree passes ix_verify, and its leaves hold exactly one
// entry per data record (deleted ones included, until a pack), each with the
// record's position and the key built from the record's bytes. An add or a
// pack interrupted between the data file and its index breaks this; ix_open
// then rebuilds the tree from the data file in place. Only a header that
// does not describe a valid key (tag, geometry, part descriptions) is refused,
// because ix_open then has nothing to rebuild with; db_open_set, which has
// the index's definition, recreates such an index.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "engine.h"

namespace db {
namespace detail {

using format::NodeShape;

namespace {

int first_free_place(const DataFile& f) {
  for (int i = 0; i < max_indexes; ++i)
    if (!f.indexes[i]) return i;
  return -1;
}

// The header's geometry: K from the parts, the node shape, a new root.
void derive_shape(Index& ix) {
  int key_length = 0;
  for (int p = 0; p < ix.header.part_count; ++p) key_length += ix.parts[p].length;
  ix.shape = {.max_keys = ix.header.max_keys, .node_size = ix.header.node_size, .key_length = key_length};
  ix.root.assign(ix.shape.node_size, std::byte{0});
  ix.cursor = Cursor{};
  ix.cursor.node.assign(ix.shape.node_size, std::byte{0});
  ix.key.assign(key_length, std::byte{0});
}

// An empty tree: node count 0 and one empty leaf as the root at node 0.
std::int16_t reset_tree(Index& ix) {
  ix.header.node_count = 0;
  ix.header.root = ix.base();
  ix.shape.make_empty(ix.root, format::leaf_type);
  ix.cursor.current = -1;
  ix.cursor.depth = 0;
  ix.changed = true;
  return write_bytes(ix.handle, ix.header.root, ix.root, err::node_seek, err::node_write);
}

// Writes the tag, header, part descriptions and empty root of a new file.
std::int16_t write_new_index(const std::string& path, Index& ix) {
  ix.handle = io().create(path);
  if (ix.handle < 0) return err::index_create_failed;
  const std::byte tag[4] = {format::tag_byte, std::byte{'E'}, std::byte{'S'}, std::byte{'I'}};
  std::vector<std::byte> parts(5 * ix.header.part_count + 1, std::byte{0});
  std::memcpy(parts.data(), ix.parts.data(), 5 * ix.header.part_count);
  std::int16_t rc = write_bytes(ix.handle, 0, tag, err::index_header_seek, err::index_header_write);
  if (!rc) rc = write_index_header(ix);
  if (!rc) rc = write_bytes(ix.handle, 20, parts, err::part_write, err::part_write);
  if (!rc) rc = reset_tree(ix);
  ix.changed = false;
  if (rc) {
    io().close(ix.handle);
    io().remove(path);
  }
  return rc;
}

// Header fields that describe the key and the node geometry.
bool header_consistent(const Index& ix) {
  const auto& h = ix.header;
  int key_length = 0;
  for (int p = 0; p < h.part_count; ++p) key_length += ix.parts[p].length;
  return h.max_keys >= 4 && h.max_keys <= 2 * format::max_order && h.max_keys % 2 == 0 &&
         h.key_plus_4 == key_length + 4 &&
         format::node_size(h.max_keys, key_length, h.part_count) == h.node_size &&
         h.node_size < format::max_node_size;
}

bool part_valid(const format::PartDescription& part) {
  int width = format::part_width(part.type);
  if (width < 0 || part.offset > format::max_part_offset) return false;
  return width == 0 ? part.length >= 1 && part.length <= format::max_string_part : part.length == width;
}

// Walks the whole tree, checking every invariant and collecting the leaf
// entries (position, key) in key order.
class Verifier {
 public:
  Verifier(const Index& ix, std::vector<std::byte>* entries)
      : ix_(ix), s_(ix.shape), entries_(entries), seen_(ix.header.node_count + 1, false) {}

  bool run() {
    std::vector<std::byte> greatest(s_.key_length);
    std::int32_t greatest_data = -1;
    if (!visit(ix_.header.root, 0, true, greatest, greatest_data)) return false;
    if (visited_ != ix_.header.node_count + 1)
      return fail("node count " + std::to_string(ix_.header.node_count) + " but " + std::to_string(visited_) +
                  " nodes reachable");
    return true;
  }
  const std::string& problem() const { return problem_; }

 private:
  bool fail(std::string what) {
    problem_ = std::move(what);
    return false;
  }
  bool slot_empty(std::span<const std::byte> node, int slot, bool keep_child) const {
    auto bytes = s_.slot_view(node, slot);
    if (!keep_child && format::load<std::int32_t>(bytes, 0) != -1) return false;
    return std::all_of(bytes.begin() + 4, bytes.end(), [](std::byte b) { return b == std::byte{0}; });
  }

  bool visit(std::int32_t position, int depth, bool right_edge, std::vector<std::byte>& greatest,
             std::int32_t& greatest_data) {
    const std::string at = "node at " + std::to_string(position);
    if (depth > max_depth) return fail(at + ": tree deeper than " + std::to_string(max_depth));
    std::int64_t offset = static_cast<std::int64_t>(position) - ix_.base();
    if (offset < 0 || offset % s_.node_size != 0 || offset / s_.node_size > ix_.header.node_count)
      return fail(at + ": not an allocated node position");
    auto number = static_cast<std::size_t>(offset / s_.node_size);
    if (seen_[number]) return fail(at + ": reached twice");
    seen_[number] = true;
    ++visited_;
    std::vector<std::byte> node(s_.node_size);
    if (read_bytes(ix_.handle, position, node, -1, -1)) return fail(at + ": unreadable");
    if (depth == 0 && node != ix_.root) return fail("root in memory differs from the root on disk");
    const int m = s_.max_keys;
    const int n = s_.count(node);
    if (std::any_of(node.begin() + static_cast<std::ptrdiff_t>(m) * s_.entry_size(), node.end() - 3,
                    [](std::byte b) { return b != std::byte{0}; }))
      return fail(at + ": bytes after the last slot are not zero");
    if (s_.is_leaf(node)) {
      if (n > m || (n == 0 && depth > 0)) return fail(at + ": leaf holds " + std::to_string(n) + " keys");
      if (leaf_depth_ >= 0 && leaf_depth_ != depth) return fail(at + ": leaves at different depths");
      leaf_depth_ = depth;
      for (int j = 0; j < n; ++j) {
        const std::int32_t record = s_.child(node, j);
        auto key = s_.key(node, j);
        if (record != s_.data_position(node, j) || record < format::data_start)
          return fail(at + ": entry " + std::to_string(j) + " has bad record positions");
        if (has_previous_) {
          int c = compare_keys(ix_, previous_key_, key, ix_.header.part_count, 0);
          if (c > 0) return fail(at + ": entry " + std::to_string(j) + " out of key order");
          if (c == 0 && previous_record_ <= record)
            return fail(at + ": equal keys not newest first at entry " + std::to_string(j));
        }
        previous_key_.assign(key.begin(), key.end());
        previous_record_ = record;
        has_previous_ = true;
        if (entries_) {
          entries_->insert(entries_->end(), reinterpret_cast<const std::byte*>(&record),
                           reinterpret_cast<const std::byte*>(&record) + 4);
          entries_->insert(entries_->end(), key.begin(), key.end());
        }
      }
      for (int j = n; j < m; ++j)
        if (!slot_empty(node, j, false)) return fail(at + ": empty slot " + std::to_string(j) + " not cleared");
      if (n > 0) {
        auto key = s_.key(node, n - 1);
        greatest.assign(key.begin(), key.end());
        greatest_data = s_.data_position(node, n - 1);
      }
      return true;
    }
    if (node[s_.node_size - 1] != format::branch_type) return fail(at + ": unknown node type");
    if (n < 1 || n > m - 2) return fail(at + ": branch holds " + std::to_string(n) + " keys");
    std::vector<std::byte> child_greatest(s_.key_length);
    std::int32_t child_data = -1;
    for (int j = 0; j < n; ++j) {
      const std::int32_t child = s_.child(node, j);
      if (child == -1) return fail(at + ": child " + std::to_string(j) + " missing");
      if (!visit(child, depth + 1, false, child_greatest, child_data)) return false;
      auto separator = s_.key(node, j);
      if (!std::equal(separator.begin(), separator.end(), child_greatest.begin()) ||
          s_.data_position(node, j) != child_data)
        return fail(at + ": separator " + std::to_string(j) + " is not its child's greatest key");
    }
    const std::int32_t right = s_.child(node, n);
    if (!slot_empty(node, n, true)) return fail(at + ": right child slot holds more than a position");
    if (right_edge) {
      if (right == -1) return fail(at + ": right edge branch without a right child");
      if (!visit(right, depth + 1, true, greatest, greatest_data)) return false;
    } else {
      if (right != -1) return fail(at + ": right child off the right edge");
      auto key = s_.key(node, n - 1);
      greatest.assign(key.begin(), key.end());
      greatest_data = s_.data_position(node, n - 1);
    }
    for (int j = n + 1; j < m; ++j)
      if (!slot_empty(node, j, false)) return fail(at + ": empty slot " + std::to_string(j) + " not cleared");
    return true;
  }

  const Index& ix_;
  const NodeShape& s_;
  std::vector<std::byte>* entries_;
  std::vector<bool> seen_;
  int visited_ = 0;
  int leaf_depth_ = -1;
  std::string problem_;
  std::vector<std::byte> previous_key_;
  std::int32_t previous_record_ = 0;
  bool has_previous_ = false;
};

// Whether the index holds exactly the data file's records; 0 with the answer,
// or an error reading the data file.
std::int16_t in_step(const DataFile& f, const Index& ix, bool& result) {
  result = false;
  std::vector<std::byte> entries;
  Verifier verifier(ix, &entries);
  if (!verifier.run()) return 0;
  const std::size_t width = 4 + static_cast<std::size_t>(ix.shape.key_length);
  const std::size_t count = entries.size() / width;
  if (count != static_cast<std::size_t>(f.header.record_count)) return 0;
  std::vector<std::size_t> order(count);
  std::iota(order.begin(), order.end(), 0);
  auto record_of = [&](std::size_t e) { return format::load<std::int32_t>(entries, e * width); };
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return record_of(a) < record_of(b); });
  std::size_t next = 0;
  std::vector<std::byte> key(ix.shape.key_length);
  bool same = true;
  std::int16_t rc = scan_records(f, [&](std::int32_t position, bool, std::span<const std::byte> bytes) {
    if (next >= count || record_of(order[next]) != position) {
      same = false;
      return std::int16_t{1};
    }
    make_key(ix, bytes, key);
    same = std::equal(key.begin(), key.end(), entries.begin() + static_cast<std::ptrdiff_t>(order[next] * width + 4));
    ++next;
    return static_cast<std::int16_t>(same ? 0 : 1);
  });
  if (rc < 0) return rc;
  result = same && next == count;
  return 0;
}

}  // namespace

std::int16_t build_from_data(const DataFile& f, Index& ix) {
  if (std::int16_t rc = reset_tree(ix)) return rc;
  std::int16_t rc = scan_records(f, [&](std::int32_t position, bool, std::span<const std::byte> bytes) {
    return insert_key(ix, bytes, position);
  });
  if (rc) return rc;
  ix.cursor.current = -1;
  ix.changed = false;
  return write_index_header(ix);
}

std::int16_t close_index(Index& ix) {
  std::int16_t rc = ix.changed ? write_index_header(ix) : 0;
  if (!io().close(ix.handle) && !rc) rc = err::index_close_failed;
  return rc;
}

std::int16_t create_index_file(const std::string& path, const Index& like, std::unique_ptr<Index>& out) {
  try {
    out = std::make_unique<Index>();
  } catch (const std::bad_alloc&) {
    return err::no_memory_block;
  }
  out->path = path;
  out->header = like.header;
  out->parts = like.parts;
  out->header.node_count = 0;
  out->header.root = out->base();
  out->keep_position = like.keep_position;
  try {
    derive_shape(*out);
  } catch (const std::bad_alloc&) {
    out.reset();
    return err::no_memory_nodes;
  }
  std::int16_t rc = write_new_index(path, *out);
  if (rc) out.reset();
  return rc;
}

}  // namespace detail

using detail::DataFile;
using detail::Index;

std::int16_t ix_create(int file, std::string_view path_view, int order, char keep_position,
                       const KeyDescription& key) {
  DataFile* f;
  if (std::int16_t rc = detail::open_file(file, f)) return rc;
  if (order < 2 || order > format::max_order) return err::bad_order;
  if (key.count < 1 || key.count > format::max_parts) return err::bad_part_count;
  std::array<format::PartDescription, format::max_parts> parts{};
  int key_length = 0;
  for (int p = 0; p < key.count; ++p) {
    int width = format::part_width(key.types[p]);
    if (width < 0) return err::bad_part_type;
    int length = width ? width : key.lengths[p];
    if (!width && (length < 1 || length > format::max_string_part)) return err::bad_part_length;
    if (key.offsets[p] > format::max_part_offset) return err::bad_part_offset;
    parts[p] = {.type = key.types[p], .length = static_cast<std::uint16_t>(length), .offset = key.offsets[p]};
    key_length += length;
  }
  char keep = static_cast<char>(std::tolower(static_cast<unsigned char>(keep_position)));
  if (keep != 'y' && keep != 'n') return err::bad_keep_position;
  const int max_keys = 2 * order;
  const long node_size = format::node_size(max_keys, key_length, key.count);
  if (node_size >= format::max_node_size) return err::node_too_large;
  std::string path(path_view);
  if (detail::io().exists(path)) return err::index_exists;
  int place = detail::first_free_place(*f);
  if (place < 0) return err::too_many_indexes;

  Index like;
  like.header = {.node_count = 0, .max_keys = static_cast<std::uint16_t>(max_keys),
                 .node_size = static_cast<std::uint16_t>(node_size), .root = format::nodes_start(key.count),
                 .part_count = key.count, .key_plus_4 = static_cast<std::uint16_t>(key_length + 4)};
  like.parts = parts;
  like.keep_position = keep;
  std::unique_ptr<Index> ix;
  if (std::int16_t rc = detail::create_index_file(path, like, ix)) return rc;
  // A data file that holds records already gets their keys at once.
  if (f->header.record_count > 0) {
    if (std::int16_t rc = detail::build_from_data(*f, *ix)) {
      detail::io().close(ix->handle);
      detail::io().remove(path);
      return rc;
    }
  }
  f->indexes[place] = std::move(ix);
  return static_cast<std::int16_t>(place);
}

std::int16_t ix_open(int file, std::string_view path_view, char keep_position) {
  DataFile* f;
  if (std::int16_t rc = detail::open_file(file, f)) return rc;
  char keep = static_cast<char>(std::tolower(static_cast<unsigned char>(keep_position)));
  if (keep != 'y' && keep != 'n') return err::bad_keep_position;
  std::string path(path_view);
  if (!detail::io().exists(path)) return err::index_missing;
  int place = detail::first_free_place(*f);
  if (place < 0) return err::too_many_indexes;
  std::unique_ptr<Index> ix;
  try {
    ix = std::make_unique<Index>();
  } catch (const std::bad_alloc&) {
    return err::no_memory_block;
  }
  ix->path = path;
  ix->keep_position = keep;
  ix->handle = detail::io().open(path);
  if (ix->handle < 0) return err::index_open_failed;

  auto refuse = [&](std::int16_t rc) {
    detail::io().close(ix->handle);
    return rc;
  };
  char tag[4];
  if (std::int16_t rc = detail::read_bytes(ix->handle, 0, std::as_writable_bytes(std::span(tag)),
                                           err::index_header_read, err::index_header_read))
    return refuse(rc == err::index_header_read ? err::bad_tag : rc);
  if (std::memcmp(tag + 1, format::index_tag, 3) != 0) return refuse(err::bad_tag);
  if (detail::read_bytes(ix->handle, 4, std::as_writable_bytes(std::span(&ix->header, 1)),
                         err::index_header_read, err::index_header_read))
    return refuse(err::index_header_read);
  const int parts = ix->header.part_count;
  if (parts < 1 || parts > format::max_parts) return refuse(err::index_header_read);
  if (detail::read_bytes(ix->handle, 20, std::as_writable_bytes(std::span(ix->parts.data(), parts)),
                         err::part_read, err::part_read))
    return refuse(err::part_read);
  for (int p = 0; p < parts; ++p)
    if (!detail::part_valid(ix->parts[p])) return refuse(err::part_read);
  if (!detail::header_consistent(*ix)) return refuse(err::index_header_read);
  try {
    detail::derive_shape(*ix);
  } catch (const std::bad_alloc&) {
    return refuse(err::no_memory_nodes);
  }

  // The tree state (node count, root, nodes) is checked against the data
  // file; anything out of step is rebuilt from the data file.
  const std::int64_t size = detail::io().size(ix->handle);
  bool sane = ix->header.node_count >= 0 &&
              ix->base() + (static_cast<std::int64_t>(ix->header.node_count) + 1) * ix->shape.node_size <= size &&
              detail::read_node(*ix, ix->header.root, ix->root) == 0;
  bool ok = false;
  if (sane)
    if (std::int16_t rc = detail::in_step(*f, *ix, ok)) return refuse(rc);
  if (!ok)
    if (std::int16_t rc = detail::build_from_data(*f, *ix)) return refuse(rc);
  ix->cursor.current = -1;
  detail::io().remove(path + ".pack");  // left by a pack that stopped
  f->indexes[place] = std::move(ix);
  return static_cast<std::int16_t>(place);
}

std::int16_t ix_close(int file, int index) {
  DataFile* f;
  Index* ix;
  if (std::int16_t rc = detail::open_index(file, index, f, ix)) return rc;
  std::int16_t rc = detail::close_index(*ix);
  f->indexes[index].reset();
  return rc;
}

std::int16_t ix_verify(int file, int index, std::string* problem) {
  DataFile* f;
  Index* ix;
  if (std::int16_t rc = detail::open_index(file, index, f, ix)) return rc;
  detail::Verifier verifier(*ix, nullptr);
  if (verifier.run()) return 0;
  if (problem) *problem = verifier.problem();
  return err::node_read;
}

}  // namespace db

// Index files: create, open (with the check that the index is in step with
// its data file), close and the invariant checker's entry point.
//
// Open checks cheaply: the node count fits the file's length exactly, the
// root reads back as a valid node, and a root that is a leaf holds one key
// per record of the data file. Only when that fails, or when the data file
// was found out of step at its open, is the index checked in full
// (check.cpp): the data file's record chain against its header (a
// disagreement is damage: err::damaged, nothing written), then the tree
// against the records, one entry per record with the record's position and
// key. An index out of step with a sound data file, as an add or a rebuild
// interrupted outside a transaction leaves it, is rebuilt from the data file
// in file order, which gives again the very index that the adds wrote. Only
// a header that does not describe a valid key (tag, geometry, part
// descriptions) is refused, because there is nothing to rebuild with;
// db_open_set, which has the index's definition, recreates such an index.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "engine.h"

namespace db {
namespace detail {

namespace {

int first_free_place(const DataFile& f) {
  for (int i = 0; i < max_indexes; ++i)
    if (!f.indexes[i]) return i;
  return -1;
}

// The header's geometry: K from the parts, the node shape, an empty cache.
void derive_shape(Index& ix) {
  int key_length = 0;
  for (int p = 0; p < ix.header.part_count; ++p) key_length += ix.parts[p].length;
  ix.shape = {.max_keys = ix.header.max_keys, .node_size = ix.header.node_size, .key_length = key_length};
  ix.root.assign(ix.shape.node_size, std::byte{0});
  ix.cache.reset(ix.shape.node_size, engine().cache_bytes);
  ix.cursor = Cursor{};
  ix.cursor.node.assign(ix.shape.node_size, std::byte{0});
  ix.key.assign(key_length, std::byte{0});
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

// A control block for the index file at `path` of data file `f`.
std::int16_t new_block(DataFile& f, const std::string& path, char keep, std::unique_ptr<Index>& out) {
  try {
    out = std::make_unique<Index>();
  } catch (const std::bad_alloc&) {
    return err::no_memory_block;
  }
  out->path = path;
  out->owner = &f;
  out->keep_position = keep;
  return 0;
}

// A new index file at `path`: tag, header, part descriptions and an empty
// root leaf, written at once (no transaction is open).
std::int16_t create_index(DataFile& f, int place, const std::string& path, int order, char keep,
                          const KeyDescription& key, std::unique_ptr<Index>& out) {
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
  if (keep != 'y' && keep != 'n') return err::bad_keep_position;
  const int max_keys = 2 * order;
  const long node_size = format::node_size(max_keys, key_length, key.count);
  if (node_size >= format::max_node_size) return err::node_too_large;
  if (io().exists(path)) return err::index_exists;
  if (place < 0) return err::too_many_indexes;

  if (std::int16_t rc = new_block(f, path, keep, out)) return rc;
  Index& ix = *out;
  ix.place = place;
  ix.header = {.node_count = 0, .max_keys = static_cast<std::uint16_t>(max_keys),
               .node_size = static_cast<std::uint16_t>(node_size), .root = format::nodes_start(key.count),
               .part_count = key.count, .key_plus_4 = static_cast<std::uint16_t>(key_length + 4)};
  ix.parts = parts;
  try {
    derive_shape(ix);
  } catch (const std::bad_alloc&) {
    out.reset();
    return err::no_memory_nodes;
  }
  ix.handle = io().create(path);
  if (ix.handle < 0) {
    out.reset();
    return err::index_create_failed;
  }
  const std::byte tag[4] = {format::tag_byte, std::byte{'E'}, std::byte{'S'}, std::byte{'I'}};
  std::vector<std::byte> descriptions(5 * ix.header.part_count + 1, std::byte{0});
  std::memcpy(descriptions.data(), ix.parts.data(), 5 * ix.header.part_count);
  ix.shape.make_empty(ix.root, format::leaf_type);
  std::int16_t rc = write_bytes(ix.handle, 0, tag, err::index_header_seek, err::index_header_write);
  if (!rc)
    rc = write_bytes(ix.handle, 4, std::as_bytes(std::span(&ix.header, 1)), err::index_header_seek,
                     err::index_header_write);
  if (!rc) rc = write_bytes(ix.handle, 20, descriptions, err::part_write, err::part_write);
  if (!rc) rc = write_bytes(ix.handle, ix.header.root, ix.root, err::node_seek, err::node_write);
  if (rc) {
    io().close(ix.handle);
    io().remove(path);
    out.reset();
    return rc;
  }
  ix.file_length = ix.tree_length();
  return 0;
}

// Refuses index operations that would change a transaction's set of files.
std::int16_t outside_transaction(int file, DataFile*& f) {
  if (std::int16_t rc = open_file(file, f)) return rc;
  return in_transaction(*f) ? err::transaction_active : 0;
}

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

}  // namespace

std::int16_t open_index_file(DataFile& f, const std::string& path, char keep, std::unique_ptr<Index>& out) {
  if (std::int16_t rc = new_block(f, path, keep, out)) return rc;
  Index& ix = *out;
  ix.handle = io().open(path);
  if (ix.handle < 0) {
    out.reset();
    return err::index_open_failed;
  }
  auto refuse = [&](std::int16_t rc) {
    io().close(ix.handle);
    out.reset();
    return rc;
  };
  char tag[4];
  if (std::int16_t rc = read_bytes(ix.handle, 0, std::as_writable_bytes(std::span(tag)), err::index_header_read,
                                   err::index_header_read))
    return refuse(rc == err::index_header_read ? err::bad_tag : rc);
  if (std::memcmp(tag + 1, format::index_tag, 3) != 0) return refuse(err::bad_tag);
  if (read_bytes(ix.handle, 4, std::as_writable_bytes(std::span(&ix.header, 1)), err::index_header_read,
                 err::index_header_read))
    return refuse(err::index_header_read);
  const int parts = ix.header.part_count;
  if (parts < 1 || parts > format::max_parts) return refuse(err::index_header_read);
  if (read_bytes(ix.handle, 20, std::as_writable_bytes(std::span(ix.parts.data(), parts)), err::part_read,
                 err::part_read))
    return refuse(err::part_read);
  for (int p = 0; p < parts; ++p)
    if (!part_valid(ix.parts[p])) return refuse(err::part_read);
  if (!header_consistent(ix)) return refuse(err::index_header_read);
  try {
    derive_shape(ix);
  } catch (const std::bad_alloc&) {
    return refuse(err::no_memory_nodes);
  }
  ix.file_length = io().size(ix.handle);
  if (ix.file_length < 0) return refuse(err::index_header_read);
  return 0;
}

std::int16_t build_from_data(DataFile& f, Index& ix) {
  reset_tree(ix);
  std::int16_t rc = scan_records(f, [&](std::int32_t position, bool, std::span<const std::byte> bytes) {
    return insert_key(ix, bytes, position);
  });
  if (rc) return rc;
  ix.cursor.current = -1;
  return flush_index(ix);
}

std::int16_t close_index(Index& ix) {
  std::int16_t rc = flush_index(ix);
  if (!io().close(ix.handle) && !rc) rc = err::index_close_failed;
  return rc;
}

std::int16_t make_index(DataFile& f, const std::string& path, int order, char keep, const KeyDescription& key,
                        std::unique_ptr<Index>& out) {
  return create_index(f, first_free_place(f), path, order, lower(keep), key, out);
}

std::int16_t open_index_reporting(int file, const std::string& path, char keep_position, IndexOpened* outcome,
                                  std::string* problem) {
  DataFile* f;
  if (std::int16_t rc = outside_transaction(file, f)) return rc;
  const char keep = lower(keep_position);
  if (keep != 'y' && keep != 'n') return err::bad_keep_position;
  if (!io().exists(path)) return err::index_missing;
  const int place = first_free_place(*f);
  if (place < 0) return err::too_many_indexes;
  std::unique_ptr<Index> ix;
  if (std::int16_t rc = open_index_file(*f, path, keep, ix)) return rc;
  ix->place = place;
  auto refuse = [&](std::int16_t rc) {
    io().close(ix->handle);
    return rc;
  };

  const bool counts_possible = ix->header.node_count >= 0 && ix->tree_length() <= ix->file_length;
  const bool root_valid = counts_possible && ix->node_number(ix->header.root) >= 0 &&
                          read_bytes(ix->handle, ix->header.root, ix->root, -1, -1) == 0 &&
                          node_valid(*ix, ix->root, ix->header.root);
  const bool root_agrees = !ix->shape.is_leaf(ix->root) || ix->shape.count(ix->root) == f->header.record_count;
  IndexOpened done = IndexOpened::as_it_was;
  if (f->check_indexes || !root_valid || ix->file_length != ix->tree_length() || !root_agrees) {
    if (std::int16_t rc = check_chain(*f, problem)) return refuse(rc);
    bool in_step = false;
    if (root_valid)
      if (std::int16_t rc = index_in_step(*f, *ix, in_step, nullptr)) return refuse(rc);
    if (!in_step || ix->file_length > ix->tree_length()) {
      // Only a program alone with the database changes its index.
      WriteLock lock(*f);
      if (lock.rc()) return refuse(lock.rc());
      if (!in_step) {
        if (std::int16_t rc = build_from_data(*f, *ix)) return refuse(rc);
        done = IndexOpened::rebuilt;
      } else {
        // Nodes past the tree, left by a rebuild that stopped: not the index's.
        ix->cut = true;
        if (std::int16_t rc = flush_index(*ix)) return refuse(rc);
        done = IndexOpened::cut;
      }
    }
  }
  if (outcome) *outcome = done;
  ix->cursor.current = -1;
  f->indexes[place] = std::move(ix);
  return static_cast<std::int16_t>(place);
}

}  // namespace detail

using detail::DataFile;
using detail::Index;

std::int16_t ix_create(int file, std::string_view path_view, int order, char keep_position,
                       const KeyDescription& key) {
  DataFile* f;
  if (std::int16_t rc = detail::outside_transaction(file, f)) return rc;
  detail::WriteLock lock(*f);
  if (lock.rc()) return lock.rc();
  const std::string path(path_view);
  std::unique_ptr<Index> ix;
  if (std::int16_t rc = detail::make_index(*f, path, order, keep_position, key, ix)) return rc;
  // A data file that holds records already gets their keys at once.
  if (f->header.record_count > 0) {
    std::int16_t rc = detail::check_chain(*f, nullptr);
    if (!rc) rc = detail::build_from_data(*f, *ix);
    if (rc) {
      detail::io().close(ix->handle);
      detail::io().remove(path);
      return rc;
    }
  }
  const int place = ix->place;
  f->indexes[place] = std::move(ix);
  return static_cast<std::int16_t>(place);
}

std::int16_t ix_open(int file, std::string_view path, char keep_position) {
  return detail::open_index_reporting(file, std::string(path), keep_position, nullptr, nullptr);
}

std::int16_t ix_close(int file, int index) {
  DataFile* f;
  if (std::int16_t rc = detail::outside_transaction(file, f)) return rc;
  if (index < 0 || index >= detail::max_indexes) return err::bad_index_number;
  if (!f->indexes[index]) return err::index_not_open;
  Index& ix = *f->indexes[index];
  // What a failed call left pending is written only with the exclusive
  // lock; when another program has the database open, it is dropped.
  std::optional<detail::WriteLock> lock;
  std::int16_t dropped = 0;
  if (ix.cache.has_dirty() || ix.root_dirty || ix.header_dirty || ix.cut) {
    lock.emplace(*f);
    if ((dropped = lock->rc())) {
      ix.cache.clear();
      ix.root_dirty = ix.header_dirty = ix.cut = false;
    }
  }
  std::int16_t rc = detail::close_index(ix);
  f->indexes[index].reset();
  return rc ? rc : dropped;
}

std::int16_t ix_verify(int file, int index, std::string* problem) {
  DataFile* f;
  Index* ix;
  if (std::int16_t rc = detail::open_index(file, index, f, ix)) return rc;
  return detail::verify_tree(*ix, problem);
}

}  // namespace db

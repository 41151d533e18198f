// The B-tree of an index: keys built from records, key comparison, node
// reads and writes, search, insertion with leaf and branch splits, and the
// cursor moves (first, last, next, prev). All keys live in the leaves; each
// branch separator is a copy of the greatest entry of its child's subtree.
//
// The root is always held in memory; every other node is read when a search
// passes it and written as soon as it changes. A cursor keeps the slot taken
// in every branch on its way down, so climbing back (next, prev, promoting a
// separator after a split) returns to exactly that slot, however many equal
// keys the tree holds.
#include <algorithm>
#include <cstring>

#include "engine.h"

namespace db::detail {

using format::NodeShape;

void make_key(const Index& ix, std::span<const std::byte> record, std::span<std::byte> key) {
  std::size_t out = 0;
  for (int p = 0; p < ix.header.part_count; ++p) {
    const auto& part = ix.parts[p];
    // Bytes past the end of a short record count as zeros.
    std::size_t have = part.offset < record.size() ? std::min<std::size_t>(part.length, record.size() - part.offset) : 0;
    if (have) std::memcpy(key.data() + out, record.data() + part.offset, have);
    std::memset(key.data() + out + have, 0, part.length - have);
    out += part.length;
  }
}

namespace {

template <typename T>
int compare_numbers(const std::byte* a, const std::byte* b) {
  T x, y;
  std::memcpy(&x, a, sizeof x);
  std::memcpy(&y, b, sizeof y);
  return x < y ? -1 : (x > y ? 1 : 0);
}

int compare_part(char type, const std::byte* a, const std::byte* b, int length) {
  switch (type) {
    case 'L': return compare_numbers<std::uint32_t>(a, b);
    case 'l': return compare_numbers<std::int32_t>(a, b);
    case 'U': return compare_numbers<std::uint16_t>(a, b);
    case 'i': return compare_numbers<std::int16_t>(a, b);
    case 'c': return compare_numbers<std::uint8_t>(a, b);
    default:
      // Strings compare as signed bytes and end at a NUL reached in both.
      for (int i = 0; i < length; ++i) {
        auto x = static_cast<signed char>(a[i]), y = static_cast<signed char>(b[i]);
        if (x != y) return x < y ? -1 : 1;
        if (x == 0) return 0;
      }
      return 0;
  }
}

}  // namespace

int compare_keys(const Index& ix, std::span<const std::byte> a, std::span<const std::byte> b,
                 int parts, int last_length) {
  std::size_t offset = 0;
  for (int p = 0; p < parts; ++p) {
    const auto& part = ix.parts[p];
    int length = part.length;
    if (p == parts - 1 && part.type == part_string && last_length > 0) length = std::min(length, last_length);
    if (int c = compare_part(part.type, a.data() + offset, b.data() + offset, length)) return c;
    offset += part.length;
  }
  return 0;
}

std::int16_t read_node(const Index& ix, std::int32_t position, std::span<std::byte> node) {
  const NodeShape& s = ix.shape;
  std::int64_t offset = static_cast<std::int64_t>(position) - ix.base();
  if (offset < 0 || offset % s.node_size != 0 || offset / s.node_size > ix.header.node_count)
    return err::node_read_seek;
  if (std::int16_t rc = read_bytes(ix.handle, position, node.first(s.node_size), err::node_read_seek, err::node_read))
    return rc;
  int n = s.count(node);
  if (node[s.node_size - 1] == format::leaf_type) return n <= s.max_keys ? 0 : err::node_read;
  if (node[s.node_size - 1] == format::branch_type) return n >= 1 && n <= s.max_keys - 2 ? 0 : err::node_read;
  return err::node_read;
}

std::int16_t write_index_header(Index& ix) {
  return write_bytes(ix.handle, 4, std::as_bytes(std::span(&ix.header, 1)), err::index_header_seek,
                     err::index_header_write);
}

std::int32_t current_record(const Index& ix) { return ix.shape.child(ix.cursor.node, ix.cursor.current); }

namespace {

std::int16_t write_node(Index& ix, std::int32_t position, std::span<const std::byte> node) {
  if (std::int16_t rc = write_bytes(ix.handle, position, node, err::node_seek, err::node_write)) return rc;
  if (position == ix.header.root) std::copy(node.begin(), node.end(), ix.root.begin());
  return 0;
}

// A node image: the root from memory, any other from the file.
std::int16_t load_node(const Index& ix, std::int32_t position, std::vector<std::byte>& into) {
  into.resize(ix.shape.node_size);
  if (position == ix.header.root) {
    std::copy(ix.root.begin(), ix.root.end(), into.begin());
    return 0;
  }
  return read_node(ix, position, into);
}

// The position the next node takes: nodes are only ever appended.
std::int16_t allocate_node(Index& ix, std::int32_t& position) {
  std::int64_t next = ix.base() + static_cast<std::int64_t>(ix.header.node_count + 1) * ix.shape.node_size;
  if (next > INT32_MAX - ix.shape.node_size) return err::node_seek;
  ix.header.node_count += 1;
  position = static_cast<std::int32_t>(next);
  return 0;
}

// Moves slots [from, from + count) one slot to the right.
void shift_slots(const NodeShape& s, std::span<std::byte> node, int from, int count) {
  if (count <= 0) return;
  std::byte* at = node.data() + static_cast<std::size_t>(from) * s.entry_size();
  std::memmove(at + s.entry_size(), at, static_cast<std::size_t>(count) * s.entry_size());
}

void reset_cursor_to_root(Index& ix) {
  Cursor& c = ix.cursor;
  c.node = ix.root;
  c.node_position = ix.header.root;
  c.current = -1;
  c.depth = 0;
}

// Puts the separator of a split (left node, its greatest entry) and the new
// right node into the parent on the cursor's path, splitting branches upwards
// as far as needed, up to a new root.
std::int16_t promote(Index& ix, std::int32_t left, std::vector<std::byte> separator, std::int32_t separator_data,
                     std::int32_t right) {
  const NodeShape& s = ix.shape;
  const int m = s.max_keys;
  Cursor& c = ix.cursor;
  std::vector<std::byte> parent(s.node_size), sibling(s.node_size);
  for (;;) {
    if (c.depth == 0) {
      std::int32_t root;
      if (std::int16_t rc = allocate_node(ix, root)) return rc;
      s.make_empty(parent, format::branch_type);
      s.put_entry(parent, 0, left, separator, separator_data);
      s.set_child(parent, 1, right);
      s.set_count(parent, 1);
      if (std::int16_t rc = write_node(ix, root, parent)) return rc;
      ix.header.root = root;
      ix.root = parent;
      return write_index_header(ix);
    }
    const PathStep step = c.path[--c.depth];
    if (std::int16_t rc = load_node(ix, step.node, parent)) return rc;
    const int n = s.count(parent);
    const int place = step.slot;
    if (place > n) return err::node_read;
    shift_slots(s, parent, place, n - place + 1);
    s.put_entry(parent, place, left, separator, separator_data);
    s.set_child(parent, place + 1, right);
    if (n < m - 2) {
      s.set_count(parent, n + 1);
      return write_node(ix, step.node, parent);
    }
    // The parent now holds t = M - 1 separators: the left half keeps the
    // first M/2 with their children, the right half takes the rest and the
    // child after the last separator (the right child on the right edge).
    const int t = n + 1;
    const int keep = m / 2;
    s.make_empty(sibling, format::branch_type);
    for (int j = keep; j <= t; ++j)
      std::memcpy(s.slot_bytes(sibling, j - keep).data(), s.slot_view(parent, j).data(), s.entry_size());
    for (int j = keep; j < m; ++j) s.clear_slot(parent, j);
    s.set_count(parent, keep);
    s.set_count(sibling, t - keep);
    std::int32_t sibling_position;
    if (std::int16_t rc = allocate_node(ix, sibling_position)) return rc;
    if (std::int16_t rc = write_node(ix, sibling_position, sibling)) return rc;
    if (std::int16_t rc = write_node(ix, step.node, parent)) return rc;
    if (std::int16_t rc = write_index_header(ix)) return rc;
    left = step.node;
    auto k = s.key(parent, keep - 1);
    separator.assign(k.begin(), k.end());
    separator_data = s.data_position(parent, keep - 1);
    right = sibling_position;
  }
}

// From `position` down to a leaf, through the first (or last) child of each
// branch; the leaf's first (or last) entry becomes current.
std::int16_t descend(const Index& ix, Cursor& c, std::int32_t position, bool first) {
  const NodeShape& s = ix.shape;
  for (;;) {
    if (position == -1) return err::child_missing;
    if (std::int16_t rc = load_node(ix, position, c.node)) return rc;
    c.node_position = position;
    const int n = s.count(c.node);
    if (s.is_leaf(c.node)) {
      if (n == 0) return err::node_read;
      c.current = first ? 0 : n - 1;
      return 0;
    }
    if (c.depth == max_depth) return err::node_read;
    int slot = first ? 0 : (s.child(c.node, n) != -1 ? n : n - 1);
    c.path[c.depth++] = {.node = position, .slot = slot};
    position = s.child(c.node, slot);
  }
}

}  // namespace

std::int16_t search(Index& ix, std::span<const std::byte> key, int parts, int last_length) {
  const NodeShape& s = ix.shape;
  Cursor& c = ix.cursor;
  reset_cursor_to_root(ix);
  for (;;) {
    const int n = s.count(c.node);
    int i = 0;
    while (i < n && compare_keys(ix, key, s.key(c.node, i), parts, last_length) > 0) ++i;
    if (s.is_leaf(c.node)) {
      c.current = i;
      return 0;
    }
    if (c.depth == max_depth) return err::node_read;
    c.path[c.depth++] = {.node = c.node_position, .slot = i};
    const std::int32_t child = s.child(c.node, i);
    if (child == -1) return err::node_read_seek;
    if (std::int16_t rc = read_node(ix, child, c.node)) {
      c.current = -1;
      return rc;
    }
    c.node_position = child;
  }
}

namespace {

std::int16_t insert_entry(Index& ix, std::span<const std::byte> record, std::int32_t position) {
  const NodeShape& s = ix.shape;
  const int m = s.max_keys;
  ix.key.resize(s.key_length);
  make_key(ix, record, ix.key);
  ix.changed = true;
  if (std::int16_t rc = search(ix, ix.key, ix.header.part_count, 0)) return rc;
  Cursor& c = ix.cursor;
  std::vector<std::byte>& leaf = c.node;
  const int n = s.count(leaf);
  const int i = c.current;
  if (n < m) {
    shift_slots(s, leaf, i, n - i);
    s.put_entry(leaf, i, position, ix.key, position);
    s.set_count(leaf, n + 1);
    return write_node(ix, c.node_position, leaf);
  }
  // A full leaf splits: the old node keeps the first s entries, a new node
  // appended to the file takes the rest; the new key joins its side.
  const int split = i < m / 2 + 1 ? m / 2 : m / 2 + 1;
  std::vector<std::byte> right(s.node_size);
  s.make_empty(right, format::leaf_type);
  for (int j = split; j < m; ++j) {
    std::memcpy(s.slot_bytes(right, j - split).data(), s.slot_view(leaf, j).data(), s.entry_size());
    s.clear_slot(leaf, j);
  }
  if (i < m / 2 + 1) {
    shift_slots(s, leaf, i, split - i);
    s.put_entry(leaf, i, position, ix.key, position);
    s.set_count(leaf, split + 1);
    s.set_count(right, m - split);
  } else {
    shift_slots(s, right, i - split, m - i);
    s.put_entry(right, i - split, position, ix.key, position);
    s.set_count(leaf, split);
    s.set_count(right, m - split + 1);
  }
  std::int32_t right_position;
  if (std::int16_t rc = allocate_node(ix, right_position)) return rc;
  if (std::int16_t rc = write_node(ix, right_position, right)) return rc;
  if (std::int16_t rc = write_node(ix, c.node_position, leaf)) return rc;
  if (std::int16_t rc = write_index_header(ix)) return rc;
  const int last = s.count(leaf) - 1;
  auto separator = s.key(leaf, last);
  if (std::int16_t rc = promote(ix, c.node_position, {separator.begin(), separator.end()},
                                s.data_position(leaf, last), right_position))
    return rc;
  // The new key is the first of its equals, so a fresh search lands on it.
  return search(ix, ix.key, ix.header.part_count, 0);
}

}  // namespace

std::int16_t insert_key(Index& ix, std::span<const std::byte> record, std::int32_t position) {
  std::int16_t rc = insert_entry(ix, record, position);
  if (rc) ix.cursor.current = -1;  // the cursor may stand in a half-changed node
  return rc;
}

std::int16_t move_first(Index& ix) {
  reset_cursor_to_root(ix);
  Cursor& c = ix.cursor;
  if (ix.shape.is_leaf(c.node)) {
    if (ix.shape.count(c.node) == 0) return err::index_empty;
    c.current = 0;
    return 0;
  }
  std::int32_t child = ix.shape.child(c.node, 0);
  c.path[c.depth++] = {.node = c.node_position, .slot = 0};
  std::int16_t rc = child == -1 ? err::child_missing : descend(ix, c, child, true);
  if (rc) c.current = -1;
  return rc;
}

std::int16_t move_last(Index& ix) {
  reset_cursor_to_root(ix);
  Cursor& c = ix.cursor;
  const int n = ix.shape.count(c.node);
  if (ix.shape.is_leaf(c.node)) {
    if (n == 0) return err::index_empty;
    c.current = n - 1;
    return 0;
  }
  int slot = ix.shape.child(c.node, n) != -1 ? n : n - 1;
  std::int32_t child = ix.shape.child(c.node, slot);
  c.path[c.depth++] = {.node = c.node_position, .slot = slot};
  std::int16_t rc = child == -1 ? err::child_missing : descend(ix, c, child, false);
  if (rc) c.current = -1;
  return rc;
}

std::int16_t move_next(Index& ix) {
  Cursor& c = ix.cursor;
  if (c.current < 0) return err::no_current_key;
  if (c.current + 1 < ix.shape.count(c.node)) {
    ++c.current;
    return 0;
  }
  // Climb to the first branch with a child after the one we came through;
  // the cursor only moves when the whole step succeeds.
  Cursor t = c;
  while (t.depth > 0) {
    const PathStep step = t.path[--t.depth];
    if (std::int16_t rc = load_node(ix, step.node, t.node)) return rc;
    const int next = step.slot + 1;
    if (next > ix.shape.count(t.node)) continue;
    const std::int32_t child = ix.shape.child(t.node, next);
    if (child == -1) continue;
    t.path[t.depth++] = {.node = step.node, .slot = next};
    if (std::int16_t rc = descend(ix, t, child, true)) return rc;
    c = std::move(t);
    return 0;
  }
  return err::past_end;
}

std::int16_t move_prev(Index& ix) {
  Cursor& c = ix.cursor;
  if (c.current < 0) return err::no_current_key;
  if (c.current > 0) {
    --c.current;
    return 0;
  }
  Cursor t = c;
  while (t.depth > 0) {
    const PathStep step = t.path[--t.depth];
    if (std::int16_t rc = load_node(ix, step.node, t.node)) return rc;
    if (step.slot == 0) continue;
    if (step.slot > ix.shape.count(t.node)) return err::node_read;
    const int prev = step.slot - 1;
    const std::int32_t child = ix.shape.child(t.node, prev);
    if (child == -1) return err::node_read;
    t.path[t.depth++] = {.node = step.node, .slot = prev};
    if (std::int16_t rc = descend(ix, t, child, false)) return rc;
    c = std::move(t);
    return 0;
  }
  return err::before_start;
}

}  // namespace db::detail

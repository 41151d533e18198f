// The B-tree of an index: keys built from records, key comparison, node
// access through the node cache, search, insertion with leaf and branch
// splits, and the cursor moves (first, last, next, prev). All keys live in
// the leaves; each branch separator is a copy of the greatest entry of its
// child's subtree.
//
// The root is always held in memory (Index::root); other nodes are read
// through the index's node cache, and a changed node stays dirty there
// until transaction.cpp writes it. A cursor keeps the slot taken in every
// branch on its way down, so climbing back (next, prev, promoting a
// separator after a split) returns to exactly that slot, however many equal
// keys the tree holds. The path has no fixed depth: at order 2 a run of
// equal or descending keys makes a tree as deep as a fifth of its keys.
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

bool node_valid(const Index& ix, std::span<const std::byte> node, std::int32_t position) {
  const NodeShape& s = ix.shape;
  const int n = s.count(node);
  if (node[s.node_size - 1] == format::leaf_type) return n <= s.max_keys;
  if (node[s.node_size - 1] != format::branch_type || n < 1 || n > s.max_keys - 2) return false;
  // Every child an allocated node other than this one; the slot after the
  // last separator may be empty.
  for (int j = 0; j <= n; ++j) {
    const std::int32_t child = s.child(node, j);
    if (j == n && child == -1) break;
    if (child == position || ix.node_number(child) < 0) return false;
  }
  return true;
}

std::int32_t current_record(const Index& ix) { return ix.shape.child(ix.cursor.node, ix.cursor.current); }

namespace {

// Room for one more node in the cache: a clean node is dropped, or, when
// every cached node is dirty, they are written out first.
std::int16_t make_room(Index& ix) {
  if (!ix.cache.full() || ix.cache.drop_clean()) return 0;
  if (std::int16_t rc = flush_nodes(ix)) return rc;
  ix.cache.drop_clean();
  return 0;
}

}  // namespace

std::int16_t get_node(Index& ix, std::int32_t position, std::span<std::byte> into) {
  const auto size = static_cast<std::size_t>(ix.shape.node_size);
  if (position == ix.header.root) {
    std::copy(ix.root.begin(), ix.root.end(), into.begin());
    return 0;
  }
  const std::int32_t number = ix.node_number(position);
  if (number < 0) return err::node_read_seek;
  if (const std::byte* cached = ix.cache.find(number)) {
    std::memcpy(into.data(), cached, size);
    return 0;
  }
  if (std::int16_t rc = make_room(ix)) return rc;
  if (std::int16_t rc = read_bytes(ix.handle, position, into.first(size), err::node_read_seek, err::node_read))
    return rc;
  if (!node_valid(ix, into, position)) return err::node_read;
  ix.cache.insert(number, into.first(size), false);
  return 0;
}

std::int16_t put_node(Index& ix, std::int32_t position, std::span<const std::byte> node) {
  const auto size = static_cast<std::size_t>(ix.shape.node_size);
  if (position == ix.header.root) {
    std::copy(node.begin(), node.begin() + static_cast<std::ptrdiff_t>(size), ix.root.begin());
    ix.root_dirty = true;
    return 0;
  }
  const std::int32_t number = ix.node_number(position);
  if (number < 0) return err::node_seek;
  if (std::byte* cached = ix.cache.find(number)) {
    std::memcpy(cached, node.data(), size);
    ix.cache.set_dirty(number, true);
    return 0;
  }
  if (std::int16_t rc = make_room(ix)) return rc;
  ix.cache.insert(number, node.first(size), true);
  return 0;
}

void reset_tree(Index& ix) {
  ix.header.node_count = 0;
  ix.header.root = ix.base();
  ix.header_dirty = true;
  ix.shape.make_empty(ix.root, format::leaf_type);
  ix.root_dirty = true;
  ix.cache.clear();
  ix.cut = true;
  ix.cursor.current = -1;
  ix.cursor.path.clear();
}

namespace {

// A new root: the old one joins the other nodes in the cache (dirty when it
// changed since it was last written).
std::int16_t set_root(Index& ix, std::int32_t position, std::span<const std::byte> node) {
  const std::int32_t old_number = ix.node_number(ix.header.root);
  if (std::int16_t rc = make_room(ix)) return rc;
  ix.cache.insert(old_number, ix.root, ix.root_dirty);
  ix.header.root = position;
  ix.header_dirty = true;
  std::copy(node.begin(), node.end(), ix.root.begin());
  ix.root_dirty = true;
  return 0;
}

// The position the next node takes: nodes are only ever appended.
std::int16_t allocate_node(Index& ix, std::int32_t& position) {
  std::int64_t next = ix.base() + static_cast<std::int64_t>(ix.header.node_count + 1) * ix.shape.node_size;
  if (next > INT32_MAX - ix.shape.node_size) return err::node_seek;
  ix.header.node_count += 1;
  ix.header_dirty = true;
  position = static_cast<std::int32_t>(next);
  return 0;
}

// A descent that passes more branches than the tree has nodes goes round a
// cycle of a damaged file.
bool path_too_long(const Index& ix, const Cursor& c) {
  return c.path.size() > static_cast<std::size_t>(std::max(ix.header.node_count, 0));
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
  c.path.clear();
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
    if (c.path.empty()) {
      std::int32_t root;
      if (std::int16_t rc = allocate_node(ix, root)) return rc;
      s.make_empty(parent, format::branch_type);
      s.put_entry(parent, 0, left, separator, separator_data);
      s.set_child(parent, 1, right);
      s.set_count(parent, 1);
      return set_root(ix, root, parent);
    }
    const PathStep step = c.path.back();
    c.path.pop_back();
    if (std::int16_t rc = get_node(ix, step.node, parent)) return rc;
    const int n = s.count(parent);
    const int place = step.slot;
    if (place > n) return err::node_read;
    shift_slots(s, parent, place, n - place + 1);
    s.put_entry(parent, place, left, separator, separator_data);
    s.set_child(parent, place + 1, right);
    if (n < m - 2) {
      s.set_count(parent, n + 1);
      return put_node(ix, step.node, parent);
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
    if (std::int16_t rc = put_node(ix, sibling_position, sibling)) return rc;
    if (std::int16_t rc = put_node(ix, step.node, parent)) return rc;
    left = step.node;
    auto k = s.key(parent, keep - 1);
    separator.assign(k.begin(), k.end());
    separator_data = s.data_position(parent, keep - 1);
    right = sibling_position;
  }
}

// From `position` down to a leaf, through the first (or last) child of each
// branch; the leaf's first (or last) entry becomes current.
std::int16_t descend(Index& ix, Cursor& c, std::int32_t position, bool first) {
  const NodeShape& s = ix.shape;
  for (;;) {
    if (position == -1) return err::child_missing;
    if (std::int16_t rc = get_node(ix, position, c.node)) return rc;
    c.node_position = position;
    const int n = s.count(c.node);
    if (s.is_leaf(c.node)) {
      if (n == 0) return err::node_read;
      c.current = first ? 0 : n - 1;
      return 0;
    }
    if (path_too_long(ix, c)) return err::node_read;
    int slot = first ? 0 : (s.child(c.node, n) != -1 ? n : n - 1);
    c.path.push_back({.node = position, .slot = slot});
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
    if (path_too_long(ix, c)) return err::node_read;
    c.path.push_back({.node = c.node_position, .slot = i});
    const std::int32_t child = s.child(c.node, i);
    if (child == -1) return err::node_read_seek;
    if (std::int16_t rc = get_node(ix, child, c.node)) {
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
  if (std::int16_t rc = search(ix, ix.key, ix.header.part_count, 0)) return rc;
  Cursor& c = ix.cursor;
  std::vector<std::byte>& leaf = c.node;
  const int n = s.count(leaf);
  const int i = c.current;
  if (n < m) {
    shift_slots(s, leaf, i, n - i);
    s.put_entry(leaf, i, position, ix.key, position);
    s.set_count(leaf, n + 1);
    return put_node(ix, c.node_position, leaf);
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
  if (std::int16_t rc = put_node(ix, right_position, right)) return rc;
  if (std::int16_t rc = put_node(ix, c.node_position, leaf)) return rc;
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
  c.path.push_back({.node = c.node_position, .slot = 0});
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
  c.path.push_back({.node = c.node_position, .slot = slot});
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
  while (!t.path.empty()) {
    const PathStep step = t.path.back();
    t.path.pop_back();
    if (std::int16_t rc = get_node(ix, step.node, t.node)) return rc;
    const int next = step.slot + 1;
    if (next > ix.shape.count(t.node)) continue;
    const std::int32_t child = ix.shape.child(t.node, next);
    if (child == -1) continue;
    t.path.push_back({.node = step.node, .slot = next});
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
  while (!t.path.empty()) {
    const PathStep step = t.path.back();
    t.path.pop_back();
    if (std::int16_t rc = get_node(ix, step.node, t.node)) return rc;
    if (step.slot == 0) continue;
    if (step.slot > ix.shape.count(t.node)) return err::node_read;
    const int prev = step.slot - 1;
    const std::int32_t child = ix.shape.child(t.node, prev);
    if (child == -1) return err::node_read;
    t.path.push_back({.node = step.node, .slot = prev});
    if (std::int16_t rc = descend(ix, t, child, false)) return rc;
    c = std::move(t);
    return 0;
  }
  return err::before_start;
}

}  // namespace db::detail

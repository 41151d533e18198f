// The full checks: the data file's record chain against its header, what
// lies after its end of data, the B-tree invariant checker, and the index
// against the records. Open runs them only when its cheap checks find the
// files out of step (data_file.cpp, index_file.cpp); db_check runs them all.
//
// Damage (err::damaged) means the data file's header disagrees with the
// records that the chain or the index can see: a count that is not the
// chain's, an end of data that is not where the chain ends, more after the
// end of data than one interrupted add leaves. Open then writes nothing;
// db_repair_set (database_set.cpp) mends it.
#include <algorithm>
#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

#include "engine.h"

namespace db {
namespace detail {

namespace {

// Fills in the text only when the caller asked for one, and returns the code so that a check can
// report and leave in one statement.
std::int16_t damaged(std::string* problem, std::string what) {
  if (problem) *problem = std::move(what);
  return err::damaged;
}

// Walks the whole tree without recursion (a tree of order 2 can be
// thousands of levels deep), checking every invariant and collecting the
// leaf entries (position, key) in key order.
class Verifier {
 public:
  // The header's count leaves one node out, so node_count 4 needs five flags. A negative count is
  // raised to 0 here because the vector is sized before run can reject it.
  Verifier(Index& ix, std::vector<std::byte>* entries)
      : ix_(ix), s_(ix.shape), entries_(entries),
        seen_(static_cast<std::size_t>(std::max(ix.header.node_count, 0)) + 1, false) {}

  // Depth-first, with the stack in place of recursion. For a branch of two keys `next` goes 0, 1,
  // 2, 3: walk child 0; check separator 0 and walk child 1; check separator 1 and deal with the
  // right child; check the unused slots and pop. A separator is compared right after its child's
  // subtree, while greatest_ still describes it.
  bool run() {
    if (ix_.header.node_count < 0) return fail("negative node count");
    if (!enter(ix_.header.root, 0, true)) return false;
    while (!stack_.empty()) {
      Frame& top = stack_.back();
      const int n = s_.count(top.node);
      const std::string at = "node at " + std::to_string(top.position);
      // The child before `next` has been walked: its greatest entry is
      // the separator's.
      if (top.next > 0 && top.next <= n) {
        // greatest_ is filled by now: a leaf below the root may not be empty, and a branch off the
        // right edge sets it before it is popped.
        auto separator = s_.key(top.node, top.next - 1);
        if (!std::equal(separator.begin(), separator.end(), greatest_.begin()) ||
            s_.data_position(top.node, top.next - 1) != greatest_data_)
          return fail(at + ": separator " + std::to_string(top.next - 1) + " is not its child's greatest key");
      }
      if (top.next < n) {
        const std::int32_t child = s_.child(top.node, top.next);
        const int depth = top.depth + 1;
        if (child == -1) return fail(at + ": child " + std::to_string(top.next) + " missing");
        // Step on before enter: it may push a frame, which can move the stack's storage and leave
        // `top` dangling. The `continue` then fetches the new top.
        ++top.next;
        if (!enter(child, depth, false)) return false;
        continue;
      }
      if (top.next == n) {
        // Moves `next` past n, so that on return from the right child neither the separator check
        // nor this block runs again.
        ++top.next;
        const std::int32_t right = s_.child(top.node, n);
        // Slot n lends only its child field to the right child; its key and data position must be
        // zero.
        if (!slot_empty(top.node, n, true)) return fail(at + ": right child slot holds more than a position");
        // Keys beyond the last separator exist only along the tree's right edge. Elsewhere the
        // parent's separator bounds the subtree, so a branch there has no right child.
        if (top.right_edge) {
          if (right == -1) return fail(at + ": right edge branch without a right child");
          if (!enter(right, top.depth + 1, true)) return false;
          continue;
        }
        if (right != -1) return fail(at + ": right child off the right edge");
        // Off the right edge the last separator, just matched with its child, is also the greatest
        // entry of this whole subtree; the parent compares its own separator with it.
        auto key = s_.key(top.node, n - 1);
        greatest_.assign(key.begin(), key.end());
        greatest_data_ = s_.data_position(top.node, n - 1);
      }
      for (int j = n + 1; j < s_.max_keys; ++j)
        if (!slot_empty(top.node, j, false)) return fail(at + ": empty slot " + std::to_string(j) + " not cleared");
      stack_.pop_back();
    }
    // No node is counted twice, so a smaller total means nodes that the header counts but no
    // branch leads to.
    if (visited_ != ix_.header.node_count + 1)
      return fail("node count " + std::to_string(ix_.header.node_count) + " but " + std::to_string(visited_) +
                  " nodes reachable");
    return true;
  }
  const std::string& problem() const { return problem_; }

 private:
  // A branch whose children are being walked. It keeps its own copy of the node's bytes, so coming
  // back to it needs no second read.
  struct Frame {
    std::int32_t position;
    int depth;
    // True for the root and for the right child of a node that has it set, false for all other
    // children.
    bool right_edge;
    std::vector<std::byte> node;
    int next = 0;  // the next child slot to walk
  };

  bool fail(std::string what) {
    problem_ = std::move(what);
    return false;
  }
  // A cleared slot has child -1 and zeros from byte 4 on. With keep_child the first four bytes are
  // not looked at.
  bool slot_empty(std::span<const std::byte> node, int slot, bool keep_child) const {
    auto bytes = s_.slot_view(node, slot);
    if (!keep_child && format::load<std::int32_t>(bytes, 0) != -1) return false;
    return std::all_of(bytes.begin() + 4, bytes.end(), [](std::byte b) { return b == std::byte{0}; });
  }

  // Checks a node on arrival: a leaf completely, a branch's own fields,
  // leaving its children to the walk.
  bool enter(std::int32_t position, int depth, bool right_edge) {
    const std::string at = "node at " + std::to_string(position);
    const std::int32_t number = ix_.node_number(position);
    if (number < 0) return fail(at + ": not an allocated node position");
    // Catches a node shared by two parents and also a cycle, which would otherwise keep the walk
    // going without end.
    if (seen_[static_cast<std::size_t>(number)]) return fail(at + ": reached twice");
    seen_[static_cast<std::size_t>(number)] = true;
    ++visited_;
    std::vector<std::byte> node(s_.node_size);
    if (get_node(ix_, position, node)) return fail(at + ": unreadable");
    const int m = s_.max_keys;
    const int n = s_.count(node);
    // The last three bytes of the node are left out: they are in use, the very last one being the
    // type byte tested below.
    if (std::any_of(node.begin() + static_cast<std::ptrdiff_t>(m) * s_.entry_size(), node.end() - 3,
                    [](std::byte b) { return b != std::byte{0}; }))
      return fail(at + ": bytes after the last slot are not zero");
    if (!s_.is_leaf(node)) {
      if (node[s_.node_size - 1] != format::branch_type) return fail(at + ": unknown node type");
      // The upper limit keeps slot n, which holds the right child, inside the node: with ten slots
      // a branch has at most eight keys, so the right child is in slot 8 at the latest.
      if (n < 1 || n > m - 2) return fail(at + ": branch holds " + std::to_string(n) + " keys");
      stack_.push_back({.position = position, .depth = depth, .right_edge = right_edge, .node = std::move(node)});
      return true;
    }
    // Only a root that is itself a leaf may be empty, as in an index without records. A leaf,
    // needing no right child, may fill all m slots.
    if (n > m || (n == 0 && depth > 0)) return fail(at + ": leaf holds " + std::to_string(n) + " keys");
    // The first leaf reached sets the depth that the others must share.
    if (leaf_depth_ >= 0 && leaf_depth_ != depth) return fail(at + ": leaves at different depths");
    leaf_depth_ = depth;
    for (int j = 0; j < n; ++j) {
      const std::int32_t record = s_.child(node, j);
      auto key = s_.key(node, j);
      // A leaf entry holds its record's position twice, as child and as data position, and the two
      // must agree.
      if (record != s_.data_position(node, j) || record < format::data_start)
        return fail(at + ": entry " + std::to_string(j) + " has bad record positions");
      // The previous entry is kept from leaf to leaf, so the order is checked across node borders
      // too. Records are only appended, so among equal keys the higher position is the newer: 300
      // before 100 passes, 100 before 300 fails, and so does the same position twice.
      if (has_previous_) {
        int c = compare_keys(ix_, previous_key_, key, ix_.header.part_count, 0);
        if (c > 0) return fail(at + ": entry " + std::to_string(j) + " out of key order");
        if (c == 0 && previous_record_ <= record)
          return fail(at + ": equal keys not newest first at entry " + std::to_string(j));
      }
      previous_key_.assign(key.begin(), key.end());
      previous_record_ = record;
      has_previous_ = true;
      // Entries lie end to end, four bytes of position and then the key, with no count or gap;
      // index_in_step relies on this width to find entry e.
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
      greatest_.assign(key.begin(), key.end());
      greatest_data_ = s_.data_position(node, n - 1);
    }
    return true;
  }

  Index& ix_;
  const format::NodeShape& s_;
  std::vector<std::byte>* entries_;
  std::vector<bool> seen_;
  std::vector<Frame> stack_;
  int visited_ = 0;
  int leaf_depth_ = -1;
  std::string problem_;
  std::vector<std::byte> greatest_;        // greatest entry of the subtree walked last
  std::int32_t greatest_data_ = -1;
  std::vector<std::byte> previous_key_;
  std::int32_t previous_record_ = 0;
  bool has_previous_ = false;
};

// Outside a transaction every node the engine holds must equal the file.
bool coherent(Index& ix, std::string& problem) {
  std::vector<std::byte> on_disk(ix.shape.node_size);
  // A dirty root is ahead of the file by design, so only a clean one is compared. A failed read
  // counts as a difference.
  if (!ix.root_dirty) {
    if (read_bytes(ix.handle, ix.header.root, on_disk, -1, -1) || on_disk != ix.root) {
      problem = "root in memory differs from the root on disk";
      return false;
    }
  }
  bool same = true;
  ix.cache.each([&](std::int32_t number, std::span<const std::byte> image, bool dirty) {
    // The callback cannot end the iteration, so after the first difference it does nothing, which
    // keeps `problem` about that node.
    if (dirty || !same) return;
    const std::int64_t position = ix.base() + static_cast<std::int64_t>(number) * ix.shape.node_size;
    same = !read_bytes(ix.handle, position, on_disk, -1, -1) && std::equal(image.begin(), image.end(), on_disk.begin());
    if (!same) problem = "cached node " + std::to_string(number) + " differs from the file";
  });
  return same;
}

}  // namespace

// Words the fault of a record already found broken, testing in the order in which a reader would
// trip over it. A null head means that its three bytes could not be had. A record at 100 with
// length 50 ends at 100 + 3 + 50 = 153 and so runs past a limit of 140. If the head passes every
// test, the last line is what remains.
std::string broken_record(std::int64_t position, const format::RecordHead* head, std::int64_t limit,
                          std::string_view limit_name, std::int32_t fixed_length) {
  std::string what = "the record at " + std::to_string(position);
  if (!head) return what + " is cut off by " + std::string(limit_name);
  if (!valid_status(head->status)) {
    char byte[8];
    std::snprintf(byte, sizeof byte, "0x%02X", std::to_integer<unsigned>(head->status));
    return what + " has the status byte " + byte + ", neither live nor deleted";
  }
  if (head->length == 0) return what + " has the length 0";
  if (fixed_length != -1 && head->length != fixed_length)
    return what + " is " + std::to_string(head->length) + " bytes long in a file of " +
           std::to_string(fixed_length) + "-byte records";
  if (position + 3 + head->length > limit)
    return what + " (" + std::to_string(head->length) + " bytes) runs past " + std::string(limit_name);
  return what + " cannot be read";
}

// Writes what a failed call left pending. The scans read the file itself and not the pending
// bytes, so this must come before them. With nothing pending no write lock is taken.
std::int16_t flush_leftovers(DataFile& f) {
  if (!has_pending(f)) return 0;
  WriteLock lock(f);
  if (lock.rc()) return lock.rc();
  return flush_all(f);
}

// Memory is compared with the file only for a sound tree and outside a transaction, since inside
// one the nodes may be ahead of the file. Whatever the fault, the code is err::node_read.
std::int16_t verify_tree(Index& ix, std::string* problem) {
  Verifier verifier(ix, nullptr);
  std::string what;
  bool ok = verifier.run();
  if (!ok) what = verifier.problem();
  if (ok && !in_transaction(*ix.owner)) ok = coherent(ix, what);
  if (ok) return 0;
  if (problem) *problem = what;
  return err::node_read;
}

// Counts the chain and compares it with the header; deleted records count in both numbers. The
// visitor's 1 only stops the scan, while negative values are real errors, hence the test for rc <
// 0. A chain that cannot be followed returns the scan's own code.
std::int16_t check_chain(DataFile& f, std::string* problem) {
  std::int32_t records = 0;
  std::int32_t deleted = 0;
  const std::int32_t fixed = f.header.record_length;
  bool length_wrong = false;
  std::int64_t broken_at = -1;
  std::int16_t rc = scan_records(f, [&](std::int32_t, bool is_deleted, std::span<const std::byte> bytes) {
    if (fixed != -1 && static_cast<std::int32_t>(bytes.size()) != fixed) {
      length_wrong = true;
      return std::int16_t{1};
    }
    ++records;
    deleted += is_deleted;
    return std::int16_t{0};
  }, &broken_at);
  if (rc < 0) {
    if (problem) {
      *problem = "a record could not be read";
      // Still -1 when the scan failed in reading rather than on a bad head; the general text then
      // stands.
      if (broken_at >= 0) {
        format::RecordHead head{};
        // The scan reports only the position, so the head is read again, unless fewer than three
        // bytes remain before the end of data.
        const bool whole = broken_at + 3 <= f.header.end_of_data &&
                           !read_bytes(f.handle, broken_at, std::as_writable_bytes(std::span(&head, 1)), -1, -1);
        *problem = broken_record(broken_at, whole ? &head : nullptr, f.header.end_of_data, "the end of data",
                                 fixed);
      }
    }
    return rc;
  }
  if (length_wrong) return damaged(problem, "a record's length is not the file's fixed length");
  if (records != f.header.record_count || deleted != f.header.deleted_count)
    return damaged(problem, "the header counts " + std::to_string(f.header.record_count) + " records (" +
                                std::to_string(f.header.deleted_count) + " deleted), the chain " +
                                std::to_string(records) + " (" + std::to_string(deleted) + " deleted)");
  return 0;
}

// Only judges the tail; cutting it off is the caller's part. With the end of data at 1000 and a
// head giving length 50, a file of up to 1053 bytes passes as one add, whole or cut short, and
// 1054 bytes are damage.
std::int16_t check_tail(DataFile& f, std::int64_t size, std::string* problem) {
  const std::int64_t end = f.header.end_of_data;
  if (size - end < 3) return 0;  // a head cut short
  format::RecordHead head{};
  if (std::int16_t rc = read_bytes(f.handle, end, std::as_writable_bytes(std::span(&head, 1)), err::record_head_seek,
                                   err::record_head_read))
    return rc;
  // An add writes a live record, whole or in a prefix, and nothing after it.
  if (head.status != format::status_live || head.length == 0 || end + 3 + head.length < size)
    return damaged(problem, std::to_string(size - end) + " bytes after the end of data at " + std::to_string(end) +
                                " are more than one unfinished record");
  return 0;
}

// A mismatch is an answer, not an error: it returns 0 with `result` false. A negative code means
// that the records could not be scanned.
std::int16_t index_in_step(DataFile& f, Index& ix, bool& result, std::string* problem) {
  result = false;
  std::vector<std::byte> entries;
  Verifier verifier(ix, &entries);
  if (!verifier.run()) {
    if (problem) *problem = verifier.problem();
    return 0;
  }
  const std::size_t width = 4 + static_cast<std::size_t>(ix.shape.key_length);
  const std::size_t count = entries.size() / width;
  // Delete only marks a record and leaves its index entry, so the count to match includes the
  // deleted records.
  if (count != static_cast<std::size_t>(f.header.record_count)) {
    if (problem)
      *problem = "the index holds " + std::to_string(count) + " keys for " + std::to_string(f.header.record_count) +
                 " records";
    return 0;
  }
  // Entries come in key order but the scan goes by position, so entry numbers are sorted instead
  // of the entries: records 300, 100, 200 give the order 1, 2, 0. Both sides can then be walked in
  // step.
  std::vector<std::size_t> order(count);
  std::iota(order.begin(), order.end(), 0);
  auto record_of = [&](std::size_t e) { return format::load<std::int32_t>(entries, e * width); };
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return record_of(a) < record_of(b); });
  std::size_t next = 0;
  std::vector<std::byte> key(ix.shape.key_length);
  bool same = true;
  std::int16_t rc = scan_records(f, [&](std::int32_t position, bool, std::span<const std::byte> bytes) {
    // Also stops on two entries for one record: the second would meet the next record's position.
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
  // Entries left over after the scan point at no record of the chain.
  result = same && next == count;
  if (!result && problem) *problem = "an index entry does not match the record at its position";
  return 0;
}

}  // namespace detail

// Each step relies on the one before: pending writes reach the file, the chain is proved, and only
// then are the indexes held against it. A transaction is refused because its changes may not be in
// the file yet.
std::int16_t db_check(int file, std::string* problem) {
  detail::DataFile* f;
  if (std::int16_t rc = detail::open_file(file, f)) return rc;
  if (detail::in_transaction(*f)) return err::transaction_active;
  if (std::int16_t rc = detail::flush_leftovers(*f)) return rc;
  if (std::int16_t rc = detail::check_chain(*f, problem)) return rc;
  const std::int64_t size = detail::io().size(f->handle);
  // Stricter than open: even a single unfinished record after the end of data counts as damage
  // here.
  if (size != f->header.end_of_data) {
    if (problem)
      *problem = "the data file is " + std::to_string(size) + " bytes, its end of data " +
                 std::to_string(f->header.end_of_data);
    return err::damaged;
  }
  for (auto& ix : f->indexes) {
    if (!ix) continue;
    std::string what;
    bool in_step = false;
    std::int16_t rc = detail::index_in_step(*f, *ix, in_step, &what);
    if (rc) return rc;
    // The walk sees only nodes that the tree reaches, so the file's length is compared separately.
    if (in_step && detail::io().size(ix->handle) != ix->tree_length()) {
      in_step = false;
      what = "the file is longer than its nodes";
    }
    if (!in_step) {
      if (problem) *problem = ix->path + ": " + what;
      return err::damaged;
    }
  }
  return 0;
}

// Visits deleted records as well. A nonzero result from `visit` ends the scan and becomes the
// return value. The bytes are good only during the call, as the scan reads the next record into
// the same buffer.
std::int16_t db_scan(int file, const RecordVisit& visit) {
  detail::DataFile* f;
  if (std::int16_t rc = detail::open_file(file, f)) return rc;
  if (detail::in_transaction(*f)) return err::transaction_active;
  if (std::int16_t rc = detail::flush_leftovers(*f)) return rc;
  return detail::scan_records(*f, [&](std::int32_t position, bool deleted, std::span<const std::byte> bytes) {
    return static_cast<std::int16_t>(visit(position, deleted, bytes));
  });
}

}  // namespace db

// The per-index node cache: node images by node number, clean or dirty,
// with clock replacement among the clean ones. The B-tree reads and writes
// nodes through it (btree.cpp: get_node, put_node); transaction.cpp writes
// the dirty ones out.
#include <algorithm>
#include <cstring>

#include "engine.h"

namespace db::detail {

void NodeCache::reset(int node_size, std::size_t byte_limit) {
  node_size_ = node_size;
  // A limit smaller than one node still gives room for one; 10000 bytes with 4096-byte nodes gives
  // 2.
  capacity_ = std::max<std::size_t>(1, byte_limit / static_cast<std::size_t>(node_size));
  chunks_.clear();
  slots_.clear();
  slot_of_.clear();
  free_.clear();
  dirty_slots_.clear();
  used_ = hand_ = 0;
}

void NodeCache::clear() { reset(node_size_, capacity_ * static_cast<std::size_t>(node_size_)); }

// The number table grows only in insert, so a number past its end is simply not cached, like an
// entry of -1. A hit sets the referenced mark, which spares the node for one pass of drop_clean.
std::byte* NodeCache::find(std::int32_t number) {
  if (number < 0 || static_cast<std::size_t>(number) >= slot_of_.size() || slot_of_[number] < 0) return nullptr;
  const auto slot = static_cast<std::size_t>(slot_of_[number]);
  slots_[slot].referenced = true;
  return image(slot);
}

// Frees one clean slot for insert to reuse, and returns false when there is none because the cache
// is empty or wholly dirty. Dirty nodes are passed over, as their changes are not yet in the file.
bool NodeCache::drop_clean() {
  // Two sweeps at most: the first clears the referenced marks it passes.
  for (std::size_t step = 0; step < 2 * slots_.size(); ++step) {
    if (hand_ >= slots_.size()) hand_ = 0;
    Slot& s = slots_[hand_];
    const std::size_t at = hand_++;
    if (s.number < 0 || s.dirty()) continue;
    if (s.referenced) {
      s.referenced = false;
      continue;
    }
    slot_of_[s.number] = -1;
    s = Slot{};
    free_.push_back(at);
    --used_;
    return true;
  }
  return false;
}

// The number must not be negative or already cached, or its old slot would stay in use with
// nothing pointing to it. Capacity is not checked here.
std::byte* NodeCache::insert(std::int32_t number, std::span<const std::byte> node, bool dirty) {
  std::size_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = slots_.size();
    // Chunks are separate allocations, so adding one does not move the images already handed out.
    if (slot % chunk_slots == 0)
      chunks_.push_back(std::make_unique<std::byte[]>(chunk_slots * static_cast<std::size_t>(node_size_)));
    slots_.emplace_back();
  }
  if (static_cast<std::size_t>(number) >= slot_of_.size()) slot_of_.resize(static_cast<std::size_t>(number) + 1, -1);
  slot_of_[number] = static_cast<std::int32_t>(slot);
  slots_[slot] = {.number = number, .referenced = true};
  mark(slot, dirty);
  ++used_;
  std::byte* at = image(slot);
  std::memcpy(at, node.data(), static_cast<std::size_t>(node_size_));
  return at;
}

void NodeCache::mark(std::size_t slot, bool dirty) {
  Slot& s = slots_[slot];
  if (s.dirty() == dirty) return;
  if (dirty) {
    s.dirty_at = static_cast<std::int32_t>(dirty_slots_.size());
    dirty_slots_.push_back(slot);
    return;
  }
  // The last entry fills the gap, so cleaning takes constant time: with slots {4, 7, 9}, cleaning
  // 4 leaves {9, 7}. Clearing dirty_at comes last because the slot may itself be the last entry.
  const std::size_t last = dirty_slots_.back();
  dirty_slots_[static_cast<std::size_t>(s.dirty_at)] = last;
  slots_[last].dirty_at = s.dirty_at;
  dirty_slots_.pop_back();
  s.dirty_at = -1;
}

// The node must be cached, since its slot is not checked.
void NodeCache::set_dirty(std::int32_t number, bool dirty) { mark(static_cast<std::size_t>(slot_of_[number]), dirty); }

// The numbers come in no set order, and as a copy, so nodes can be marked clean while walking it.
std::vector<std::int32_t> NodeCache::dirty_nodes() const {
  std::vector<std::int32_t> out;
  out.reserve(dirty_slots_.size());
  for (std::size_t slot : dirty_slots_) out.push_back(slots_[slot].number);
  return out;
}

void NodeCache::each(const std::function<void(std::int32_t, std::span<const std::byte>, bool)>& visit) const {
  for (std::size_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].number >= 0)
      visit(slots_[i].number, std::span<const std::byte>(image(i), static_cast<std::size_t>(node_size_)),
            slots_[i].dirty());
}

}  // namespace db::detail

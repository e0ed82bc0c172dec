/*
 * Keeps distinct transactions back to back in items_ and finds equal ones through a hash table of
 * their positions. The caller writes items into the free room that Open returns, and End either
 * keeps them as a new transaction or adds the weight to an equal one. Equality is item by item, so
 * it relies on the rising order.
 */
#include "find/weighted_transactions.h"

#include <algorithm>
#include <cassert>

namespace vexmor {

namespace {

constexpr size_t kFirstSlots = 64;

uint64_t HashItems(const uint32_t* begin, const uint32_t* end) {
  uint64_t hash = 0x9e3779b97f4a7c15ULL;
  for (const uint32_t* p = begin; p < end; ++p) hash = (hash ^ *p) * 0xff51afd7ed558ccdULL;
  return hash ^ (hash >> 31);
}

}  // namespace

void WeightedTransactions::Clear() {
  items_size_ = 0;
  starts_.resize(1);
  weights_.clear();
  // Frees just the taken slots, so the cost follows the transactions held, not the table's size.
  for (size_t slot : slot_of_) slots_[slot] = 0;
  slot_of_.clear();
}

void WeightedTransactions::End(const uint32_t* end, uint32_t weight) {
  if (slots_.empty()) slots_.assign(kFirstSlots, 0);
  // The new items lie past items_size_; when an equal transaction is found that size stays, and
  // the next Open reuses their room.
  const uint32_t* const items = items_.get() + items_size_;
  const size_t length = static_cast<size_t>(end - items);
  assert(length >= 1 && length <= items_capacity_ - items_size_);
  const size_t mask = slots_.size() - 1;
  for (size_t slot = HashItems(items, end) & mask;; slot = (slot + 1) & mask) {
    const uint32_t held = slots_[slot];
    if (held == 0) {
      slots_[slot] = static_cast<uint32_t>(weights_.size() + 1);
      slot_of_.push_back(slot);
      items_size_ += length;
      starts_.push_back(items_size_);
      weights_.push_back(weight);
      // With 64 slots, the 33rd transaction makes the table grow.
      if (2 * size() > slots_.size()) Grow();
      return;
    }
    const size_t t = held - 1;
    if (static_cast<size_t>(this->end(t) - begin(t)) == length &&
        std::equal(begin(t), this->end(t), items)) {
      weights_[t] += weight;
      return;
    }
  }
}

// Makes room for `capacity` more items, at least doubling the room.
void WeightedTransactions::Reserve(size_t capacity) {
  const size_t grown = std::max(items_size_ + capacity, 2 * items_capacity_);
  std::unique_ptr<uint32_t[]> items(new uint32_t[grown]);
  std::copy(items_.get(), items_.get() + items_size_, items.get());
  items_ = std::move(items);
  items_capacity_ = grown;
}

// Doubles the slots once half are taken, placing every transaction again.
void WeightedTransactions::Grow() {
  slots_.assign(2 * slots_.size(), 0);
  const size_t mask = slots_.size() - 1;
  for (size_t t = 0; t < size(); ++t) {
    size_t slot = HashItems(begin(t), end(t)) & mask;
    while (slots_[slot] != 0) slot = (slot + 1) & mask;
    slots_[slot] = static_cast<uint32_t>(t + 1);
    // Clear frees slots by this record, so it must follow each move.
    slot_of_[t] = slot;
  }
}

}  // namespace vexmor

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
  slots_.Clear();
}

void WeightedTransactions::End(const uint32_t* end, uint32_t weight) {
  if (slots_.empty()) slots_.Reset(kFirstSlots);
  const uint32_t* const items = items_.get() + items_size_;
  const size_t length = static_cast<size_t>(end - items);
  assert(length >= 1 && length <= items_capacity_ - items_size_);
  Slot& slot = slots_.Probe(HashItems(items, end), [&](const Slot& held) {
    const size_t t = held.transaction - 1;
    return static_cast<size_t>(this->end(t) - begin(t)) == length &&
           std::equal(begin(t), this->end(t), items);
  });
  if (!slot.free()) {
    weights_[slot.transaction - 1] += weight;
    return;
  }
  items_size_ += length;
  starts_.push_back(items_size_);
  weights_.push_back(weight);
  slots_.Fill(slot, Slot{static_cast<uint32_t>(weights_.size())}, [this](const Slot& held) {
    return HashItems(begin(held.transaction - 1), this->end(held.transaction - 1));
  });
}

void WeightedTransactions::EndUnmerged(const uint32_t* end, uint32_t weight) {
  const size_t length = static_cast<size_t>(end - (items_.get() + items_size_));
  assert(length >= 1 && length <= items_capacity_ - items_size_);
  items_size_ += length;
  starts_.push_back(items_size_);
  weights_.push_back(weight);
}

// Makes room for `capacity` more items, at least doubling the room.
void WeightedTransactions::Reserve(size_t capacity) {
  const size_t grown = std::max(items_size_ + capacity, 2 * items_capacity_);
  std::unique_ptr<uint32_t[]> items(new uint32_t[grown]);
  std::copy(items_.get(), items_.get() + items_size_, items.get());
  items_ = std::move(items);
  items_capacity_ = grown;
}

}  // namespace vexmor

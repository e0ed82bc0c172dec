// Transactions as sorted arrays of item numbers, each with a weight: the
// number of equal transactions it stands for. Equal ones are merged as they
// are added (but by EndUnmerged), so that a mining pass meets each distinct
// transaction once.
#ifndef VEXMOR_FIND_WEIGHTED_TRANSACTIONS_H_
#define VEXMOR_FIND_WEIGHTED_TRANSACTIONS_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/open_table.h"

namespace vexmor {

class WeightedTransactions {
 public:
  // Forgets the transactions; keeps the memory for the next ones.
  void Clear();

  // Adds a transaction: write up to `capacity` items in rising order from
  // Open(capacity) on, then End it at the pointer past the last one written
  // (at least one), with its weight. An equal transaction added before
  // takes the weight instead.
  uint32_t* Open(size_t capacity) {
    if (capacity > items_capacity_ - items_size_) Reserve(capacity);
    return items_.get() + items_size_;
  }
  void End(const uint32_t* end, uint32_t weight);
  // Ends it as End does but merges it with none: where nearly every
  // transaction differs, the probe costs more than the merges save. Equal
  // transactions then stand side by side, which counts the same.
  void EndUnmerged(const uint32_t* end, uint32_t weight);
  // Frees the table that merges equal transactions, for transactions that
  // are complete: none is added after it until Clear.
  void Seal() { slots_.Release(); }

  size_t size() const { return weights_.size(); }
  const uint32_t* begin(size_t t) const { return items_.get() + starts_[t]; }
  const uint32_t* end(size_t t) const { return items_.get() + starts_[t + 1]; }
  uint32_t weight(size_t t) const { return weights_[t]; }

 private:
  void Reserve(size_t capacity);

  // The items of every transaction, back to back; not zeroed as it grows,
  // since every item is written before it is read.
  std::unique_ptr<uint32_t[]> items_;
  size_t items_size_ = 0;
  size_t items_capacity_ = 0;
  std::vector<size_t> starts_{0};
  std::vector<uint32_t> weights_;
  struct Slot {
    uint32_t transaction;  // + 1; 0 = free
    bool free() const { return transaction == 0; }
  };
  // The transactions by their items, at most half the slots taken; cleared
  // slot by slot, as a level's transactions are made again for each set.
  OpenTable<Slot> slots_{4, 0};
};

}  // namespace vexmor

#endif  // VEXMOR_FIND_WEIGHTED_TRANSACTIONS_H_

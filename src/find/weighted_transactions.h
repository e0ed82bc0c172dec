// Transactions as sorted arrays of item numbers, each with a weight: the
// number of equal transactions it stands for. Equal ones are merged as they
// are added, so that a mining pass meets each distinct transaction once.
#ifndef VEXMOR_FIND_WEIGHTED_TRANSACTIONS_H_
#define VEXMOR_FIND_WEIGHTED_TRANSACTIONS_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vexmor {

class WeightedTransactions {
 public:
  // Forgets the transactions; keeps the memory for the next ones.
  void Clear();

  // Adds a transaction: Push its items in rising order, then End it with
  // its weight. An equal transaction added before takes the weight instead.
  void Push(uint32_t item) { items_.push_back(item); }
  void End(uint32_t weight);

  size_t size() const { return weights_.size(); }
  const uint32_t* begin(size_t t) const { return items_.data() + starts_[t]; }
  const uint32_t* end(size_t t) const { return items_.data() + starts_[t + 1]; }
  uint32_t weight(size_t t) const { return weights_[t]; }

 private:
  void Grow();

  std::vector<uint32_t> items_;
  std::vector<size_t> starts_{0};
  std::vector<uint32_t> weights_;
  std::vector<uint32_t> slots_;  // open addressing: transaction + 1, 0 = free
  std::vector<size_t> slot_of_;  // the slot of each transaction, for Clear
};

}  // namespace vexmor

#endif  // VEXMOR_FIND_WEIGHTED_TRANSACTIONS_H_

// The counts of every pair of a level's kept items over its transactions,
// in one triangle: a set's children then learn their items' counts from a
// row of it, in place of a pass over their conditional transactions each.
// It pays where the kept items are few enough for the triangle to be
// small against the pairs that the transactions hold; its cells are 16
// bits, for levels of fewer than 65,536 transactions (by weight).
#ifndef VEXMOR_FIND_PAIR_COUNTS_H_
#define VEXMOR_FIND_PAIR_COUNTS_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "find/weighted_transactions.h"

namespace vexmor {

class PairCounts {
 public:
  // Counts, over `transactions` (weighted), every pair of items with a
  // `bucket` (kept index + 1; 0: not counted) below `kept`; or returns
  // false, having counted nothing, where the triangle would not pay or the
  // transactions' weight does not fit a cell.
  // REQUIRES: each transaction's items in rising order of kept index, no
  // bucket above `kept`.
  bool Count(const WeightedTransactions& transactions, const std::vector<uint32_t>& bucket,
             size_t kept);

  // Row `k` (k below Count's `kept`): by kept index i < k, the weight of the
  // transactions that hold both kept items i and k.
  const uint16_t* Row(size_t k) const { return counts_.data() + k * (k - 1) / 2; }

 private:
  // The triangle's cells at most, and at most this many for each pair of
  // items held by one transaction: past either, one pass per child is the
  // cheaper.
  static constexpr size_t kMostCells = size_t{1} << 18;
  static constexpr size_t kCellsPerPair = 8;

  std::vector<uint16_t> counts_;   // row k from k * (k - 1) / 2 on
  std::vector<uint32_t> indexes_;  // one transaction's kept indexes
};

}  // namespace vexmor

#endif  // VEXMOR_FIND_PAIR_COUNTS_H_

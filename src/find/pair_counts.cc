/*
 * Makes one pass over the transactions to weigh the triangle's cost, then, unless it refuses, a
 * second that adds each transaction's weight to every pair of its kept items.
 */
#include "find/pair_counts.h"

#include <cassert>

namespace vexmor {

bool PairCounts::Count(const WeightedTransactions& transactions,
                       const std::vector<uint32_t>& bucket, size_t kept) {
  const size_t cells = kept * (kept - 1) / 2;
  if (kept < 2 || cells > kMostCells) return false;
  size_t pairs = 0;
  size_t total_weight = 0;
  for (size_t t = 0; t < transactions.size(); ++t) {
    const size_t length = static_cast<size_t>(transactions.end(t) - transactions.begin(t));
    pairs += length * (length - 1) / 2;
    total_weight += transactions.weight(t);
  }
  // No cell can exceed the total weight, so this bound also keeps the 16-bit cast and sums below
  // from wrapping.
  if (cells > kCellsPerPair * pairs || total_weight > UINT16_MAX) return false;
  counts_.assign(cells, 0);
  for (size_t t = 0; t < transactions.size(); ++t) {
    indexes_.clear();
    for (const uint32_t* p = transactions.begin(t); p < transactions.end(t); ++p)
      if (bucket[*p] != 0) {
        assert(bucket[*p] <= kept);
        indexes_.push_back(bucket[*p] - 1);
      }
    const uint16_t weight = static_cast<uint16_t>(transactions.weight(t));
    for (size_t a = 1; a < indexes_.size(); ++a) {
      assert(indexes_[a - 1] < indexes_[a]);
      // Index 3 starts at cell 3, after row 1's one cell and row 2's two; rising indexes keep b
      // inside the row.
      uint16_t* const row = counts_.data() + size_t{indexes_[a]} * (indexes_[a] - 1) / 2;
      for (size_t b = 0; b < a; ++b) row[indexes_[b]] += weight;
    }
  }
  return true;
}

}  // namespace vexmor

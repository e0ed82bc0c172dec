// Finds the frequent itemsets of a TransactionBase by pattern growth: the
// items frequent enough are renumbered by falling frequency, the
// transactions recoded into sorted arrays with equal ones merged, and each
// set grown by recursion on its conditional transactions (those that hold
// it, cut to the items of lower number that are still frequent there, equal
// ones merged again). The memory of each recursion depth is reused by every
// node at that depth; nothing is allocated per item.
#ifndef VEXMOR_FIND_ITEMSET_MINER_H_
#define VEXMOR_FIND_ITEMSET_MINER_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "find/set_tree.h"
#include "find/weighted_transactions.h"

namespace vexmor {

class TransactionBase;

// Receives the sets that FindSets streams.
class SetSink {
 public:
  virtual ~SetSink() = default;
  // `items` (miner numbers, see ItemsetMiner::OriginalItem) hold a set found
  // in `count` transactions; valid during the call only.
  virtual void Found(const uint32_t* items, size_t size, uint32_t count) = 0;
};

class ItemsetMiner {
 public:
  // Takes the items of `base` held by at least `min_count` (at least 1)
  // transactions. `base` must outlive the miner.
  ItemsetMiner(const TransactionBase& base, uint32_t min_count);
  ~ItemsetMiner();

  uint32_t transaction_count() const { return transaction_count_; }
  uint32_t item_count() const { return static_cast<uint32_t>(original_.size()); }
  // The number in the TransactionBase of miner item `item`.
  uint32_t OriginalItem(uint32_t item) const { return original_[item]; }

  // Hands every frequent set of min_items to max_items items to `sink`,
  // each once, in no particular order. Items held by every transaction of
  // a set's conditional transactions are set aside and combined in when
  // the sets are handed out. False when an interrupt stopped it.
  bool FindSets(size_t min_items, size_t max_items, SetSink* sink);

  // Fills `tree` with every frequent set of up to max_items items. False
  // when an interrupt stopped it.
  bool BuildTree(size_t max_items, SetTree* tree);

 private:
  struct Level;

  Level& LevelAt(size_t depth);
  void Mine(size_t depth, uint32_t support, uint32_t node);
  void CountItems(Level* level, uint32_t support);
  void ListOccurrences(Level* level);
  void Project(const Level& level, size_t kept_index, WeightedTransactions* into) const;
  void HandOut(size_t next_extension, uint32_t count);
  void ClearCounts(Level* level);
  bool Stopped();

  uint32_t min_count_;
  uint32_t transaction_count_;
  std::vector<uint32_t> original_;
  std::vector<std::unique_ptr<Level>> levels_;

  // The run's settings and state.
  size_t min_items_ = 0;
  size_t max_items_ = 0;
  SetSink* sink_ = nullptr;           // FindSets
  SetTree* tree_ = nullptr;           // BuildTree
  std::vector<uint32_t> set_;         // the set being grown, and extensions handed out with it
  std::vector<uint32_t> extensions_;  // items set aside along the path
  uint64_t visits_ = 0;
  bool stopped_ = false;
};

}  // namespace vexmor

#endif  // VEXMOR_FIND_ITEMSET_MINER_H_

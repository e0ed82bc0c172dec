// Finds the frequent itemsets of a TransactionBase by pattern growth: the
// items frequent enough are renumbered by falling frequency, the
// transactions recoded into sorted arrays with equal ones merged (where
// enough of them are equal), and each
// set grown by recursion on its conditional transactions (those that hold
// it, cut to the items of lower number that are still frequent there, equal
// ones merged again). Each set's conditional transactions are counted
// before they are made; below a set of more than 64 frequent items, from
// one count of every pair of them where that pays. Below a set whose
// conditional transactions hold at most 64 frequent items, each
// transaction is a bit mask over them and the growth goes on over the
// masks, in the same order; the masks of a few hundred transactions at
// most are made straight from the transactions above, with no array and
// no merging in between. The memory of each recursion depth is reused by
// every node at that depth; nothing is allocated per item.
//
// The growth splits at the top into tasks, one per frequent item (the sets
// whose highest item it is), which OrderedTasks runs on its workers, each
// with memory of its own; their results come out in the order one thread
// gives.
#ifndef VEXMOR_FIND_ITEMSET_MINER_H_
#define VEXMOR_FIND_ITEMSET_MINER_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/status.h"
#include "find/item_appearance.h"
#include "find/set_tree.h"
#include "find/weighted_transactions.h"

namespace vexmor {

class OrderedTasks;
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
  // How the sets are wanted: streamed (items held by every transaction of
  // a set's conditional transactions are then set aside and combined in
  // when the sets are handed out) or as a tree of every set.
  enum class Use { kStream, kTree };

  // Takes the items of `base` held by at least `min_count` (at least 1)
  // transactions, but none whose appearance (by item of `base`; empty: every
  // item anywhere) is kNeither. `base` must outlive the miner.
  ItemsetMiner(const TransactionBase& base, uint32_t min_count, Use use,
               const std::vector<Appearance>& appearance);
  ~ItemsetMiner();

  uint32_t transaction_count() const { return transaction_count_; }
  uint32_t item_count() const { return static_cast<uint32_t>(original_.size()); }
  // The number in the TransactionBase of miner item `item`.
  uint32_t OriginalItem(uint32_t item) const { return original_[item]; }
  // Where each miner item may appear, as the constructor was told; empty:
  // every item anywhere.
  const std::vector<Appearance>& appearance() const { return appearance_; }

  // Hands every frequent set of min_items to max_items items, each once,
  // to the sink of the worker that finds it (sinks[worker], one per worker
  // of `tasks`). REQUIRES: Use::kStream. Fails as OrderedTasks::Run does.
  Status FindSets(size_t min_items, size_t max_items, OrderedTasks* tasks,
                  const std::vector<SetSink*>& sinks) const;

  // Fills `tree` with every frequent set of up to max_items items, each
  // node at the same place for any number of threads.
  // REQUIRES: Use::kTree. Fails as OrderedTasks::Run does.
  Status BuildTree(size_t max_items, OrderedTasks* tasks, SetTree* tree) const;

  struct Level;  // the working memory of one recursion depth

 private:
  class Growth;
  std::vector<Growth> Growths(const OrderedTasks& tasks) const;  // one per worker

  [[maybe_unused]] Use use_;  // read by the asserts only
  uint32_t min_count_;
  uint32_t transaction_count_;
  std::vector<uint32_t> original_;
  std::vector<Appearance> appearance_;  // by miner item
  std::unique_ptr<Level> top_;          // the recoded transactions, counted
  std::vector<uint32_t> all_held_;      // kStream: items every transaction holds
};

}  // namespace vexmor

#endif  // VEXMOR_FIND_ITEMSET_MINER_H_

#include "find/itemset_miner.h"

#include <algorithm>
#include <numeric>

#include "base/interrupt.h"
#include "find/transaction_base.h"

namespace vexmor {

// The working memory of one recursion depth: the conditional transactions
// of the set being grown there, the counts of their items and where each
// kept item occurs.
struct ItemsetMiner::Level {
  explicit Level(size_t items) : frequency(items, 0), bucket(items, 0) {}

  WeightedTransactions transactions;
  std::vector<uint32_t> frequency;       // by item; 0 for items not met
  std::vector<uint32_t> bucket;          // by item: kept index + 1, or 0
  std::vector<uint32_t> met;             // the items met, for ClearCounts
  std::vector<uint32_t> kept;            // frequent items grown on, in rising order
  std::vector<size_t> occurrence_start;  // by kept index, into occurrences
  struct Occurrence {
    uint32_t transaction;
    uint32_t position;  // of the kept item in the transaction
  };
  std::vector<Occurrence> occurrences;
};

ItemsetMiner::ItemsetMiner(const TransactionBase& base, uint32_t min_count)
    : min_count_(std::max<uint32_t>(min_count, 1)),
      transaction_count_(static_cast<uint32_t>(base.transaction_count())) {
  for (uint32_t item = 0; item < base.item_count(); ++item)
    if (base.ItemFrequency(item) >= min_count_) original_.push_back(item);
  std::stable_sort(original_.begin(), original_.end(), [&base](uint32_t a, uint32_t b) {
    return base.ItemFrequency(a) > base.ItemFrequency(b);
  });
  std::vector<uint32_t> number(base.item_count(), UINT32_MAX);
  for (uint32_t item = 0; item < original_.size(); ++item) number[original_[item]] = item;

  WeightedTransactions& root = LevelAt(0).transactions;
  std::vector<uint32_t> items;
  for (size_t t = 0; t < base.transaction_count(); ++t) {
    items.clear();
    for (const uint32_t* p = base.begin(t); p < base.end(t); ++p)
      if (number[*p] != UINT32_MAX) items.push_back(number[*p]);
    if (items.empty()) continue;
    std::sort(items.begin(), items.end());
    for (uint32_t item : items) root.Push(item);
    root.End(1);
  }
}

ItemsetMiner::~ItemsetMiner() = default;

ItemsetMiner::Level& ItemsetMiner::LevelAt(size_t depth) {
  while (levels_.size() <= depth) levels_.push_back(std::make_unique<Level>(original_.size()));
  return *levels_[depth];
}

bool ItemsetMiner::FindSets(size_t min_items, size_t max_items, SetSink* sink) {
  min_items_ = min_items;
  max_items_ = max_items;
  sink_ = sink;
  tree_ = nullptr;
  stopped_ = false;
  Mine(0, transaction_count_, SetTree::kNone);
  return !stopped_;
}

bool ItemsetMiner::BuildTree(size_t max_items, SetTree* tree) {
  max_items_ = max_items;
  sink_ = nullptr;
  tree_ = tree;
  stopped_ = false;
  tree->nodes.assign(1, SetTree::Node{0, transaction_count_, 1, 0});
  Mine(0, transaction_count_, 0);
  return !stopped_;
}

// Grows the set in set_ (found in `support` transactions, the conditional
// transactions of levels_[depth]); `node` is its place in tree_.
void ItemsetMiner::Mine(size_t depth, uint32_t support, uint32_t node) {
  if (Stopped()) return;
  Level& level = LevelAt(depth);
  const size_t extensions_before = extensions_.size();
  CountItems(&level, support);
  if (sink_ != nullptr) HandOut(0, support);
  const bool grows = set_.size() < max_items_ && !level.kept.empty();
  if (grows) {
    ListOccurrences(&level);
    if (tree_ != nullptr) {
      tree_->nodes[node].first_child = static_cast<uint32_t>(tree_->nodes.size());
      tree_->nodes[node].child_count = static_cast<uint32_t>(level.kept.size());
      for (uint32_t item : level.kept)
        tree_->nodes.push_back(SetTree::Node{item, level.frequency[item], 0, 0});
    }
    const uint32_t first_child = tree_ != nullptr ? tree_->nodes[node].first_child : 0;
    for (size_t k = 0; k < level.kept.size() && !stopped_; ++k) {
      const uint32_t item = level.kept[k];
      WeightedTransactions& next = LevelAt(depth + 1).transactions;
      Project(level, k, &next);
      set_.push_back(item);
      Mine(depth + 1, level.frequency[item],
           tree_ != nullptr ? first_child + static_cast<uint32_t>(k) : SetTree::kNone);
      set_.pop_back();
    }
  }
  extensions_.resize(extensions_before);
  ClearCounts(&level);
}

// Counts the items of the level's transactions and picks those to grow on;
// when sets are handed out, the items held by all `support` transactions
// are set aside as extensions instead.
void ItemsetMiner::CountItems(Level* level, uint32_t support) {
  const WeightedTransactions& transactions = level->transactions;
  for (size_t t = 0; t < transactions.size(); ++t) {
    const uint32_t weight = transactions.weight(t);
    for (const uint32_t* p = transactions.begin(t); p < transactions.end(t); ++p) {
      if (level->frequency[*p] == 0) level->met.push_back(*p);
      level->frequency[*p] += weight;
    }
  }
  level->kept.clear();
  for (uint32_t item : level->met) {
    const uint32_t frequency = level->frequency[item];
    if (frequency < min_count_) continue;
    if (sink_ != nullptr && frequency == support) {
      extensions_.push_back(item);
    } else {
      level->kept.push_back(item);
    }
  }
  std::sort(level->kept.begin(), level->kept.end());
  for (size_t k = 0; k < level->kept.size(); ++k)
    level->bucket[level->kept[k]] = static_cast<uint32_t>(k + 1);
}

// Lists, for each kept item, the transactions that hold it and where.
void ItemsetMiner::ListOccurrences(Level* level) {
  const WeightedTransactions& transactions = level->transactions;
  std::vector<size_t>& start = level->occurrence_start;
  start.assign(level->kept.size() + 1, 0);
  for (size_t t = 0; t < transactions.size(); ++t)
    for (const uint32_t* p = transactions.begin(t); p < transactions.end(t); ++p)
      if (level->bucket[*p] != 0) ++start[level->bucket[*p]];
  std::partial_sum(start.begin(), start.end(), start.begin());
  level->occurrences.resize(start.back());
  for (size_t t = 0; t < transactions.size(); ++t) {
    const uint32_t* const begin = transactions.begin(t);
    for (const uint32_t* p = begin; p < transactions.end(t); ++p) {
      const uint32_t bucket = level->bucket[*p];
      if (bucket == 0) continue;
      level->occurrences[start[bucket - 1]++] = {static_cast<uint32_t>(t),
                                                 static_cast<uint32_t>(p - begin)};
    }
  }
  // The fill moved each start to the next one's; move them back.
  for (size_t k = start.size() - 1; k > 0; --k) start[k] = start[k - 1];
  start[0] = 0;
}

// The conditional transactions of the set grown by kept item `kept_index`:
// the level's transactions that hold it, cut to the kept items below it.
void ItemsetMiner::Project(const Level& level, size_t kept_index,
                           WeightedTransactions* into) const {
  into->Clear();
  const WeightedTransactions& transactions = level.transactions;
  for (size_t o = level.occurrence_start[kept_index]; o < level.occurrence_start[kept_index + 1];
       ++o) {
    const Level::Occurrence occurrence = level.occurrences[o];
    const uint32_t* const begin = transactions.begin(occurrence.transaction);
    bool pushed = false;
    for (const uint32_t* p = begin; p < begin + occurrence.position; ++p) {
      if (level.bucket[*p] == 0) continue;
      into->Push(*p);
      pushed = true;
    }
    if (pushed) into->End(transactions.weight(occurrence.transaction));
  }
}

// Hands out set_ with every combination of the extensions from
// `next_extension` on, within the size limits.
void ItemsetMiner::HandOut(size_t next_extension, uint32_t count) {
  if (set_.size() >= min_items_ && !set_.empty()) sink_->Found(set_.data(), set_.size(), count);
  if (set_.size() >= max_items_) return;
  for (size_t e = next_extension; e < extensions_.size(); ++e) {
    set_.push_back(extensions_[e]);
    HandOut(e + 1, count);
    set_.pop_back();
  }
}

void ItemsetMiner::ClearCounts(Level* level) {
  for (uint32_t item : level->met) {
    level->frequency[item] = 0;
    level->bucket[item] = 0;
  }
  level->met.clear();
}

// Polls the interrupt flag every few thousand sets.
bool ItemsetMiner::Stopped() {
  if ((++visits_ & 0xfff) == 0 && InterruptRequested()) stopped_ = true;
  return stopped_;
}

}  // namespace vexmor

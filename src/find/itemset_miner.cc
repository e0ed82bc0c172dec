#include "find/itemset_miner.h"

#include <algorithm>
#include <cassert>
#include <map>
#include <mutex>
#include <numeric>

#include "find/ordered_tasks.h"
#include "find/pair_counts.h"
#include "find/transaction_base.h"

namespace vexmor {

// The working memory of one recursion depth: the conditional transactions
// of the set being grown there, the counts of their items and where each
// kept item occurs.
struct ItemsetMiner::Level {
  explicit Level(size_t items) : frequency(items, 0), bucket(items, 0) {}

  // Counts the items of the transactions (a projection counts those it
  // makes as it goes).
  void CountItems();
  // Picks the items held by at least `min_count` transactions to grow on,
  // in rising order; with `set_aside`, those held by all `support`
  // transactions go there instead.
  void Select(uint32_t min_count, uint32_t support, std::vector<uint32_t>* set_aside);
  // Lists, for each kept item, the transactions that hold it and where.
  void ListOccurrences();
  // Counts into `child` the items of the conditional transactions of the
  // set grown by kept item `kept_index` (the transactions that hold it, cut
  // to the kept items below it) without making them: most such sets have
  // few frequent items, and their masks are made from here directly.
  void CountProjection(size_t kept_index, Level* child) const;
  // The same counts read from `pairs` (made over these transactions), of
  // the items held by at least `min_count` transactions only.
  void CountFromPairs(size_t kept_index, uint32_t min_count, Level* child) const;
  // Makes `child`'s transactions those conditional transactions, cut further
  // to `child`'s kept items, equal ones merged: made once child->Select has
  // picked them from the counts of CountProjection or CountFromPairs.
  void Project(size_t kept_index, Level* child) const;
  static constexpr size_t kAhead = 8;  // occurrences whose items are fetched ahead
  // Calls visit(begin, end, weight) for each of those conditional
  // transactions, uncut: [begin, end) are its items below kept item
  // `kept_index`, kept or not.
  template <typename Visit>
  void VisitProjection(size_t kept_index, const Visit& visit) const {
    const size_t end = occurrence_start[kept_index + 1];
    for (size_t o = occurrence_start[kept_index]; o < end; ++o) {
      // The transactions lie anywhere in a level as large as the top's:
      // ask for those a few occurrences ahead before they are needed.
      if (o + kAhead < end)
        __builtin_prefetch(transactions.begin(occurrences[o + kAhead].transaction));
      const Occurrence occurrence = occurrences[o];
      const uint32_t* const begin = transactions.begin(occurrence.transaction);
      visit(begin, begin + occurrence.position, transactions.weight(occurrence.transaction));
    }
  }
  size_t ProjectionSize(size_t kept_index) const {
    return occurrence_start[kept_index + 1] - occurrence_start[kept_index];
  }
  void ClearCounts();

  WeightedTransactions transactions;
  std::vector<uint32_t> frequency;       // by item; 0 for items not met
  std::vector<uint32_t> bucket;          // by item: kept index + 1, or 0
  std::vector<uint32_t> met;             // the items counted, for ClearCounts
  std::vector<uint32_t> kept;            // frequent items grown on, in rising order
  std::vector<size_t> occurrence_start;  // by kept index, into occurrences
  struct Occurrence {
    uint32_t transaction;
    uint32_t position;  // of the kept item in the transaction
  };
  std::vector<Occurrence> occurrences;
  PairCounts pairs;  // of the kept items, where it pays
};

void ItemsetMiner::Level::CountItems() {
  for (size_t t = 0; t < transactions.size(); ++t) {
    const uint32_t weight = transactions.weight(t);
    for (const uint32_t* p = transactions.begin(t); p < transactions.end(t); ++p) {
      if (frequency[*p] == 0) met.push_back(*p);
      frequency[*p] += weight;
    }
  }
}

void ItemsetMiner::Level::Select(uint32_t min_count, uint32_t support,
                                 std::vector<uint32_t>* set_aside) {
  kept.clear();
  for (uint32_t item : met) {
    if (frequency[item] < min_count) continue;
    if (set_aside != nullptr && frequency[item] == support) {
      set_aside->push_back(item);
    } else {
      kept.push_back(item);
    }
  }
  std::sort(kept.begin(), kept.end());
  for (size_t k = 0; k < kept.size(); ++k) bucket[kept[k]] = static_cast<uint32_t>(k + 1);
}

void ItemsetMiner::Level::ListOccurrences() {
  std::vector<size_t>& start = occurrence_start;
  start.assign(kept.size() + 1, 0);
  for (size_t t = 0; t < transactions.size(); ++t)
    for (const uint32_t* p = transactions.begin(t); p < transactions.end(t); ++p)
      if (bucket[*p] != 0) ++start[bucket[*p]];
  std::partial_sum(start.begin(), start.end(), start.begin());
  occurrences.resize(start.back());
  for (size_t t = 0; t < transactions.size(); ++t) {
    const uint32_t* const begin = transactions.begin(t);
    for (const uint32_t* p = begin; p < transactions.end(t); ++p) {
      const uint32_t kept_bucket = bucket[*p];
      if (kept_bucket == 0) continue;
      occurrences[start[kept_bucket - 1]++] = {static_cast<uint32_t>(t),
                                               static_cast<uint32_t>(p - begin)};
    }
  }
  // The fill moved each start to the next one's; move them back.
  for (size_t k = start.size() - 1; k > 0; --k) start[k] = start[k - 1];
  start[0] = 0;
}

void ItemsetMiner::Level::CountProjection(size_t kept_index, Level* child) const {
  // The hottest loop of the mining: plain pointers, nothing reloaded.
  const uint32_t* const kept_bucket = bucket.data();
  uint32_t* const counts = child->frequency.data();
  std::vector<uint32_t>& counted = child->met;
  VisitProjection(kept_index, [&](const uint32_t* begin, const uint32_t* end, uint32_t weight) {
    for (const uint32_t* p = begin; p < end; ++p) {
      const uint32_t item = *p;
      if (kept_bucket[item] == 0) continue;
      if (counts[item] == 0) counted.push_back(item);
      counts[item] += weight;
    }
  });
}

void ItemsetMiner::Level::CountFromPairs(size_t kept_index, uint32_t min_count,
                                         Level* child) const {
  const uint16_t* const row = pairs.Row(kept_index);
  // Few cells of a row reach min_count: blocks of cells where none does,
  // found by their largest (a loop the compiler makes wide), are skipped.
  constexpr size_t kBlock = 32;
  for (size_t start = 0; start < kept_index; start += kBlock) {
    const size_t end = std::min(start + kBlock, kept_index);
    uint16_t largest = 0;
    for (size_t i = start; i < end; ++i) largest = std::max(largest, row[i]);
    if (largest < min_count) continue;
    for (size_t i = start; i < end; ++i) {
      if (row[i] < min_count) continue;
      child->met.push_back(kept[i]);
      child->frequency[kept[i]] = row[i];
    }
  }
}

void ItemsetMiner::Level::Project(size_t kept_index, Level* child) const {
  WeightedTransactions& into = child->transactions;
  into.Clear();
  const uint32_t* const child_bucket = child->bucket.data();
  VisitProjection(kept_index, [&](const uint32_t* begin, const uint32_t* end, uint32_t weight) {
    uint32_t* const start = into.Open(static_cast<size_t>(end - begin));
    uint32_t* out = start;
    for (const uint32_t* p = begin; p < end; ++p)
      if (child_bucket[*p] != 0) *out++ = *p;
    if (out != start) into.End(out, weight);
  });
}

void ItemsetMiner::Level::ClearCounts() {
  for (uint32_t item : met) {
    frequency[item] = 0;
    bucket[item] = 0;
  }
  met.clear();
}

// One worker's growth of the sets below the top: its own memory per depth,
// the set being grown and the items set aside along its path. Task 0 hands
// out the sets of the items every transaction holds; task 1 + k grows the
// sets whose highest item is the top's k-th kept item.
class ItemsetMiner::Growth {
 public:
  // Stops when `tasks`, which run it, can no longer end well.
  Growth(const ItemsetMiner& miner, const OrderedTasks& tasks) : miner_(miner), poll_(tasks) {}

  bool FindSets(size_t task, size_t min_items, size_t max_items, SetSink* sink) {
    min_items_ = min_items;
    max_items_ = max_items;
    sink_ = sink;
    extensions_ = miner_.all_held_;
    if (task == 0) {
      set_.clear();
      HandOut(0, miner_.transaction_count_);
    } else {
      Grow(task, SetTree::kNone);
    }
    return !poll_.stopped();
  }

  // Fills `piece` with the sets of task `task` (at least 1): its nodes[0]
  // is the set of the task's item.
  bool BuildPiece(size_t task, size_t max_items, SetTree* piece) {
    assert(task >= 1);
    max_items_ = max_items;
    tree_ = piece;
    const Level& top = *miner_.top_;
    const uint32_t item = top.kept[task - 1];
    piece->nodes.assign(1, SetTree::Node{item, top.frequency[item], 0, 0});
    Grow(task, 0);
    return !poll_.stopped();
  }

 private:
  // Grows the sets of task `task`, whose first set is `node` of tree_.
  void Grow(size_t task, uint32_t node) {
    const Level& top = *miner_.top_;
    const uint32_t item = top.kept[task - 1];
    top.CountProjection(task - 1, &LevelAt(1));
    set_.assign(1, item);
    Mine(1, top.frequency[item], node, top, task - 1);
  }

  Level& LevelAt(size_t depth) {
    while (levels_.size() <= depth)
      levels_.push_back(std::make_unique<Level>(miner_.original_.size()));
    return *levels_[depth];
  }

  // Grows the set in set_ (found in `support` transactions), the set grown
  // from `parent`'s by its kept item `kept_index`, whose conditional
  // transactions levels_[depth] has counted (CountProjection or
  // CountFromPairs); `node` is its place in tree_.
  void Mine(size_t depth, uint32_t support, uint32_t node, const Level& parent, size_t kept_index) {
    if (poll_.Stopped()) return;
    Level& level = LevelAt(depth);
    const size_t extensions_before = extensions_.size();
    level.Select(miner_.min_count_, support, sink_ != nullptr ? &extensions_ : nullptr);
    if (sink_ != nullptr) HandOut(0, support);
    if (set_.size() < max_items_ && !level.kept.empty()) {
      if (level.kept.size() <= kMaskBits) {
        MasksOfProjection(parent, kept_index, level, depth);
        GrowMasks(depth, LowBits(level.kept.size()), node);
      } else {
        parent.Project(kept_index, &level);
        GrowLevel(level, depth, node);
      }
    }
    extensions_.resize(extensions_before);
    level.ClearCounts();
  }

  void GrowLevel(Level& level, size_t depth, uint32_t node) {
    level.ListOccurrences();
    const uint32_t first_child =
        AddChildren(node, level.kept, [&](size_t k) { return level.frequency[level.kept[k]]; });
    const bool paired = level.pairs.Count(level.transactions, level.bucket, level.kept.size());
    for (size_t k = 0; k < level.kept.size() && !poll_.stopped(); ++k) {
      const uint32_t item = level.kept[k];
      Level& child = LevelAt(depth + 1);
      if (paired) {
        level.CountFromPairs(k, miner_.min_count_, &child);
      } else {
        level.CountProjection(k, &child);
      }
      set_.push_back(item);
      Mine(depth + 1, level.frequency[item],
           tree_ != nullptr ? first_child + static_cast<uint32_t>(k) : SetTree::kNone, level, k);
      set_.pop_back();
    }
  }

  // Adds to tree_ the children of `node`, one for each of `items` (rising)
  // with count count(item); returns the first child's place.
  template <typename Count>
  uint32_t AddChildren(uint32_t node, const std::vector<uint32_t>& items, const Count& count) {
    if (tree_ == nullptr) return 0;
    const uint32_t first_child = static_cast<uint32_t>(tree_->nodes.size());
    tree_->nodes[node].first_child = first_child;
    tree_->nodes[node].child_count = static_cast<uint32_t>(items.size());
    for (size_t i = 0; i < items.size(); ++i)
      tree_->nodes.push_back(SetTree::Node{items[i], count(i), 0, 0});
    return first_child;
  }

  // Below a level whose kept items fit one word, the conditional
  // transactions are bit masks over those items (bit b: mask_items_[b]),
  // and everything below it is grown on the masks, finding the same sets
  // in the same order as the levels would: bits rise with items, and the
  // items set aside, held by every conditional transaction, are all met
  // in the first one, in rising order, as the levels meet them.
  static constexpr size_t kMaskBits = 64;
  static uint64_t LowBits(size_t bits) {
    return bits >= kMaskBits ? ~uint64_t{0} : (uint64_t{1} << bits) - 1;
  }

  struct MaskLevel {
    // The first `size` are the masks: the room only grows, as a depth's
    // masks are made again for each set.
    std::vector<uint64_t> masks;
    std::vector<uint32_t> weights;
    size_t size = 0;
    uint32_t count[kMaskBits];  // by bit, for the bits of `met`
    uint64_t met = 0;           // the bits some mask holds

    void Add(uint64_t mask, uint32_t weight) {
      if (size == masks.size()) {
        masks.push_back(mask);
        weights.push_back(weight);
      } else {
        masks[size] = mask;
        weights[size] = weight;
      }
      ++size;
    }
  };

  MaskLevel& MasksAt(size_t depth) {
    while (masks_.size() <= depth) masks_.push_back(std::make_unique<MaskLevel>());
    return *masks_[depth];
  }

  // Conditional transactions met no more than this many times are made
  // into masks straight from the transactions above: there are too few for
  // merging equal ones to pay. More are merged first (an array level), as
  // traffic's many equal flows make fewer masks to grow on.
  static constexpr size_t kDirectMasks = 256;

  // The masks of `level`, counted from `parent`'s kept item `kept_index`.
  void MasksOfProjection(const Level& parent, size_t kept_index, Level& level, size_t depth) {
    if (level.kept.size() == 1) {
      // Its one set grows no further (nothing below its only bit), so no
      // mask is ever read: only the count.
      StartMasks(level, depth, [](const auto&) {});
      return;
    }
    if (parent.ProjectionSize(kept_index) <= kDirectMasks) {
      StartMasks(level, depth,
                 [&](const auto& visit) { parent.VisitProjection(kept_index, visit); });
      return;
    }
    parent.Project(kept_index, &level);
    const WeightedTransactions& from = level.transactions;
    StartMasks(level, depth, [&](const auto& visit) {
      for (size_t t = 0; t < from.size(); ++t) visit(from.begin(t), from.end(t), from.weight(t));
    });
  }

  // The masks over `level`'s kept items of the transactions that
  // each_transaction(visit) hands to visit(begin, end, weight), with their
  // counts.
  template <typename EachTransaction>
  void StartMasks(const Level& level, size_t depth, const EachTransaction& each_transaction) {
    mask_items_.assign(level.kept.begin(), level.kept.end());
    MaskLevel& into = MasksAt(depth);
    into.size = 0;
    const uint32_t* const bucket = level.bucket.data();
    each_transaction([&](const uint32_t* begin, const uint32_t* end, uint32_t weight) {
      uint64_t mask = 0;
      for (const uint32_t* p = begin; p < end; ++p) {
        // No branch on whether the item is kept: that is as good as random.
        const uint32_t kept_bucket = bucket[*p];
        mask |= uint64_t{kept_bucket != 0} << ((kept_bucket - 1) & (kMaskBits - 1));
      }
      if (mask != 0) into.Add(mask, weight);
    });
    for (size_t b = 0; b < level.kept.size(); ++b) into.count[b] = level.frequency[level.kept[b]];
  }

  // Makes the masks of depth + 1 those of `depth` that hold `bit`, cut to
  // the bits of `kept` below it, and counts them.
  void ProjectMasks(size_t depth, size_t bit, uint64_t kept) {
    const MaskLevel& from = MasksAt(depth);
    MaskLevel& into = MasksAt(depth + 1);
    into.size = 0;
    into.met = 0;
    const uint64_t below = kept & LowBits(bit);
    if (below == 0) return;  // nothing to meet: the lowest bit's set is a leaf
    if (into.masks.size() < from.size) {
      into.masks.resize(from.size);
      into.weights.resize(from.size);
    }
    // Every mask is written and kept only if it holds the bit and keeps a
    // bit below: no branch on the masks, which hold a bit at random.
    size_t size = 0;
    for (size_t t = 0; t < from.size; ++t) {
      const uint64_t mask = from.masks[t];
      const uint64_t cut = mask & below;
      into.masks[size] = cut;
      into.weights[size] = from.weights[t];
      size += (mask >> bit & 1) & static_cast<size_t>(cut != 0);
    }
    into.size = size;
    uint64_t seen = 0;
    for (size_t t = 0; t < size; ++t) seen |= into.masks[t];
    for (uint64_t bits = seen; bits != 0; bits &= bits - 1) into.count[__builtin_ctzll(bits)] = 0;
    for (size_t t = 0; t < size; ++t) {
      const uint32_t weight = into.weights[t];
      for (uint64_t bits = into.masks[t]; bits != 0; bits &= bits - 1)
        into.count[__builtin_ctzll(bits)] += weight;
    }
    into.met = seen;
  }

  // Grows set_ by each bit of `kept` in turn, set_'s conditional
  // transactions being the masks of `depth`.
  void GrowMasks(size_t depth, uint64_t kept, uint32_t node) {
    kept_items_.clear();
    kept_bits_.clear();
    for (uint64_t bits = tree_ != nullptr ? kept : 0; bits != 0; bits &= bits - 1) {
      kept_bits_.push_back(static_cast<uint32_t>(__builtin_ctzll(bits)));
      kept_items_.push_back(mask_items_[kept_bits_.back()]);
    }
    const MaskLevel& level = MasksAt(depth);
    const uint32_t first_child =
        AddChildren(node, kept_items_, [&](size_t k) { return level.count[kept_bits_[k]]; });
    uint32_t child = first_child;
    for (uint64_t bits = kept; bits != 0 && !poll_.stopped(); bits &= bits - 1, ++child) {
      const size_t bit = static_cast<size_t>(__builtin_ctzll(bits));
      ProjectMasks(depth, bit, kept);
      set_.push_back(mask_items_[bit]);
      MineMasks(depth + 1, MasksAt(depth).count[bit], tree_ != nullptr ? child : SetTree::kNone);
      set_.pop_back();
    }
  }

  // Mine for the masks of `depth`.
  void MineMasks(size_t depth, uint32_t support, uint32_t node) {
    if (poll_.Stopped()) return;
    const MaskLevel& level = MasksAt(depth);
    const size_t extensions_before = extensions_.size();
    uint64_t kept = 0;
    for (uint64_t bits = level.met; bits != 0; bits &= bits - 1) {
      const size_t bit = static_cast<size_t>(__builtin_ctzll(bits));
      if (level.count[bit] < miner_.min_count_) continue;
      if (sink_ != nullptr && level.count[bit] == support) {
        extensions_.push_back(mask_items_[bit]);
      } else {
        kept |= uint64_t{1} << bit;
      }
    }
    if (sink_ != nullptr) HandOut(0, support);
    if (set_.size() < max_items_ && kept != 0) GrowMasks(depth, kept, node);
    extensions_.resize(extensions_before);
  }

  // Hands out set_ with every combination of the extensions from
  // `next_extension` on, within the size limits.
  void HandOut(size_t next_extension, uint32_t count) {
    if (poll_.Stopped()) return;
    if (set_.size() >= min_items_ && !set_.empty()) sink_->Found(set_.data(), set_.size(), count);
    if (set_.size() >= max_items_) return;
    for (size_t e = next_extension; e < extensions_.size(); ++e) {
      set_.push_back(extensions_[e]);
      HandOut(e + 1, count);
      set_.pop_back();
    }
  }

  const ItemsetMiner& miner_;
  std::vector<std::unique_ptr<Level>> levels_;     // by depth; 0 unused (the top's)
  std::vector<std::unique_ptr<MaskLevel>> masks_;  // by depth, below a level of few kept items
  std::vector<uint32_t> mask_items_;               // the item of each bit
  std::vector<uint32_t> kept_items_;  // GrowMasks' items and bits, for a tree's AddChildren
  std::vector<uint32_t> kept_bits_;
  size_t min_items_ = 0;
  size_t max_items_ = 0;
  SetSink* sink_ = nullptr;           // FindSets
  SetTree* tree_ = nullptr;           // BuildPiece
  std::vector<uint32_t> set_;         // the set being grown, and extensions handed out with it
  std::vector<uint32_t> extensions_;  // items set aside along the path
  StopPoll poll_;                     // no interrupt, no failed write, no task stopped
};

ItemsetMiner::ItemsetMiner(const TransactionBase& base, uint32_t min_count, Use use,
                           const std::vector<Appearance>& appearance)
    : use_(use), min_count_(std::max<uint32_t>(min_count, 1)),
      transaction_count_(static_cast<uint32_t>(base.transaction_count())) {
  assert(appearance.empty() || appearance.size() == base.item_count());
  for (uint32_t item = 0; item < base.item_count(); ++item)
    if (base.ItemFrequency(item) >= min_count_ &&
        (appearance.empty() || appearance[item] != Appearance::kNeither))
      original_.push_back(item);
  std::stable_sort(original_.begin(), original_.end(), [&base](uint32_t a, uint32_t b) {
    return base.ItemFrequency(a) > base.ItemFrequency(b);
  });
  for (size_t item = 0; item < original_.size() && !appearance.empty(); ++item)
    appearance_.push_back(appearance[original_[item]]);
  std::vector<uint32_t> number(base.item_count(), UINT32_MAX);
  for (uint32_t item = 0; item < original_.size(); ++item) number[original_[item]] = item;

  top_ = std::make_unique<Level>(original_.size());
  // Equal transactions are merged while the first kMergeSample show that
  // it pays: where nearly all differ (many frequent items), the rest are
  // kept as they are. The sets found and their order are the same.
  constexpr size_t kMergeSample = 1 << 16;
  bool merge = true;
  std::vector<uint32_t> items;
  for (size_t t = 0; t < base.transaction_count(); ++t) {
    if (t == kMergeSample) merge = 4 * top_->transactions.size() < 3 * kMergeSample;
    items.clear();
    for (const uint32_t* p = base.begin(t); p < base.end(t); ++p)
      if (number[*p] != UINT32_MAX) items.push_back(number[*p]);
    if (items.empty()) continue;
    std::sort(items.begin(), items.end());
    uint32_t* const start = top_->transactions.Open(items.size());
    uint32_t* const end = std::copy(items.begin(), items.end(), start);
    if (merge) {
      top_->transactions.End(end, 1);
    } else {
      top_->transactions.EndUnmerged(end, 1);
    }
  }
  top_->transactions.Seal();
  top_->CountItems();
  top_->Select(min_count_, transaction_count_, use == Use::kStream ? &all_held_ : nullptr);
  top_->ListOccurrences();
}

ItemsetMiner::~ItemsetMiner() = default;

std::vector<ItemsetMiner::Growth> ItemsetMiner::Growths(const OrderedTasks& tasks) const {
  std::vector<Growth> growths;
  growths.reserve(tasks.threads());
  for (unsigned worker = 0; worker < tasks.threads(); ++worker) growths.emplace_back(*this, tasks);
  return growths;
}

Status ItemsetMiner::FindSets(size_t min_items, size_t max_items, OrderedTasks* tasks,
                              const std::vector<SetSink*>& sinks) const {
  assert(use_ == Use::kStream);
  assert(sinks.size() == tasks->threads());
  std::vector<Growth> growths = Growths(*tasks);
  const size_t top_tasks = max_items == 0 ? 0 : top_->kept.size();
  return tasks->Run(1 + top_tasks, [&](size_t task, unsigned worker) {
    return growths[worker].FindSets(task, min_items, max_items, sinks[worker]);
  });
}

Status ItemsetMiner::BuildTree(size_t max_items, OrderedTasks* tasks, SetTree* tree) const {
  assert(use_ == Use::kTree);
  const size_t top_tasks = max_items == 0 ? 0 : top_->kept.size();
  tree->nodes.assign(1, SetTree::Node{0, transaction_count_, 1, static_cast<uint32_t>(top_tasks)});
  for (size_t k = 0; k < top_tasks; ++k)
    tree->nodes.push_back(SetTree::Node{top_->kept[k], top_->frequency[top_->kept[k]], 0, 0});
  std::vector<Growth> growths = Growths(*tasks);
  // The pieces are grafted in task order, whatever order the workers end
  // them in, so that every node has the same number for any number of
  // threads (d numbers its sets by them). A piece ended early waits,
  // moved out of its worker, for those before it.
  std::map<size_t, SetTree> waiting;
  size_t next_graft = 1;
  std::mutex grafting;
  return tasks->Run(1 + top_tasks, [&](size_t task, unsigned worker) {
    if (task == 0) return true;
    SetTree piece;
    if (!growths[worker].BuildPiece(task, max_items, &piece)) return false;
    const std::lock_guard<std::mutex> lock(grafting);
    waiting.emplace(task, std::move(piece));
    for (auto it = waiting.begin(); it != waiting.end() && it->first == next_graft;
         it = waiting.erase(it), ++next_graft)
      tree->Graft(static_cast<uint32_t>(next_graft), it->second);
    return true;
  });
}

}  // namespace vexmor

#include "find/rule_drawing.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <memory>
#include <vector>

#include "find/ordered_tasks.h"
#include "find/result_writer.h"
#include "find/set_tree.h"

namespace vexmor {

namespace {

// Walks the sets of the tree depth first, keeping the items of the set
// visited (falling) and the nodes along its path.
class TreeWalk {
 public:
  TreeWalk(const SetTree& tree, const OrderedTasks& tasks) : tree_(tree), poll_(tasks) {
    nodes_.push_back(0);
  }

  // Calls visit() for the set of `node`, a child of the set visited now (at
  // first the empty one), and for each set below it; stops early once an
  // interrupt is requested or the run cannot end well (a write failed;
  // polled every few thousand sets).
  template <typename Visit>
  void RunFrom(uint32_t node, const Visit& visit) {
    if (poll_.Stopped()) return;
    items_.push_back(tree_.nodes[node].item);
    nodes_.push_back(node);
    AddWithout();
    visit();
    const SetTree::Node& set = tree_.nodes[node];
    for (uint32_t child = set.first_child; child < set.first_child + set.child_count; ++child)
      RunFrom(child, visit);
    nodes_.pop_back();
    items_.pop_back();
  }

  bool stopped() const { return poll_.stopped(); }
  const std::vector<uint32_t>& items() const { return items_; }
  // nodes()[d] is the node of the first d items; nodes().back() the set's.
  const std::vector<uint32_t>& nodes() const { return nodes_; }

  // The node of the set without its item at `position`.
  uint32_t Without(size_t position) const {
    assert(position < items_.size());
    return without_[Row(items_.size()) + position];
  }

 private:
  // The subsets of the first d items, each without one of them, start at
  // Row(d) of without_.
  static size_t Row(size_t d) { return d * (d - 1) / 2; }

  // The subsets of the set just entered, one item fewer, from those of its
  // parent: each adds the new (lowest) item to one of them, a step down the
  // tree, where a search from the set's start would take one per item.
  void AddWithout() {
    const size_t d = items_.size();
    without_.resize(Row(d + 1));
    const uint32_t item = items_.back();
    for (size_t h = 0; h + 1 < d; ++h) {
      without_[Row(d) + h] = tree_.Child(without_[Row(d - 1) + h], item);
      assert(without_[Row(d) + h] != SetTree::kNone);  // every subset is frequent
    }
    without_[Row(d) + d - 1] = nodes_[d - 1];
  }

  const SetTree& tree_;
  std::vector<uint32_t> items_;
  std::vector<uint32_t> nodes_;
  std::vector<uint32_t>
      without_;  // by Row(size) + position: Without(position) of each set on the path
  StopPoll poll_;
};

// The highest confidence of a rule with a given head over every body that
// is a subset of a given one, memoized by set and head and shared by the
// workers: two that compute one value at once store the same value.
class ConfidenceMemo {
 public:
  explicit ConfidenceMemo(const SetTree& tree) : first_(tree.nodes.size() + 1) {
    // Each set holds one value per head, one per item: a set has one item
    // more than its parent, which the tree places before it.
    std::vector<size_t> sizes(tree.nodes.size(), 0);
    for (size_t node = 0; node < tree.nodes.size(); ++node) {
      const SetTree::Node& set = tree.nodes[node];
      for (uint32_t child = set.first_child; child < set.first_child + set.child_count; ++child)
        sizes[child] = sizes[node] + 1;
      first_[node + 1] = first_[node] + sizes[node];
    }
    best_ = std::make_unique<std::atomic<double>[]>(first_.back());
    for (size_t i = 0; i < first_.back(); ++i) best_[i].store(-1, std::memory_order_relaxed);
  }

  // -1 until computed.
  std::atomic<double>& At(uint32_t node, size_t head) { return best_[first_[node] + head]; }

 private:
  std::vector<size_t> first_;  // by node: where its values start in best_
  std::unique_ptr<std::atomic<double>[]> best_;
};

// A worker's search of the best generalization of a rule: the highest of
// the memoized values over the bodies with one item fewer.
class BestConfidences {
 public:
  BestConfidences(const SetTree& tree, ConfidenceMemo* memo) : tree_(tree), memo_(memo) {}

  // The best confidence of the rules with head items[head] and a body that
  // is a proper subset of the rest of `items` (falling); -1 when the body
  // is empty.
  double OfGeneralizations(const std::vector<uint32_t>& items, size_t head) {
    double best = -1;
    if (items.size() < 2) return best;
    for (size_t i = 0; i < items.size(); ++i) {
      if (i == head) continue;
      Shorter(items, i, items.size() - 1);
      best = std::max(best, Best(items.size() - 1, head - (i < head ? 1 : 0)));
    }
    return best;
  }

 private:
  // Sets subsets_[size] to `items` without its item at `drop`.
  void Shorter(const std::vector<uint32_t>& items, size_t drop, size_t size) {
    if (subsets_.size() <= size) subsets_.resize(size + 1);
    std::vector<uint32_t>& subset = subsets_[size];
    subset.assign(items.begin(), items.end());
    subset.erase(subset.begin() + static_cast<std::ptrdiff_t>(drop));
  }

  // The best confidence of head subsets_[size][head] over the subsets of
  // the rest of subsets_[size], that body included. The calls below change
  // only the shorter subsets_.
  double Best(size_t size, size_t head) {
    const std::vector<uint32_t>& set = subsets_[size];
    const uint32_t node = tree_.Find(0, set.data(), size);
    assert(node != SetTree::kNone);
    std::atomic<double>& memo = memo_->At(node, head);
    const double known = memo.load(std::memory_order_relaxed);
    if (known >= 0) return known;
    Shorter(set, head, size - 1);
    const uint32_t body = tree_.Find(0, subsets_[size - 1].data(), size - 1);
    double best = static_cast<double>(tree_.nodes[node].count) / tree_.nodes[body].count;
    for (size_t i = 0; i < size && size > 1; ++i) {
      if (i == head) continue;
      Shorter(set, i, size - 1);
      best = std::max(best, Best(size - 1, head - (i < head ? 1 : 0)));
    }
    memo.store(best, std::memory_order_relaxed);
    return best;
  }

  const SetTree& tree_;
  ConfidenceMemo* memo_;
  std::vector<std::vector<uint32_t>> subsets_;  // by size
};

// Runs visit(walk, worker) for each set of the tree on the workers of
// `tasks`, a task for each child of the empty set (and the sets below it).
template <typename Visit>
Status WalkOnWorkers(const SetTree& tree, OrderedTasks* tasks, const Visit& visit) {
  const SetTree::Node& root = tree.nodes[0];
  return tasks->Run(root.child_count, [&](size_t task, unsigned worker) {
    TreeWalk walk(tree, *tasks);
    walk.RunFrom(root.first_child + static_cast<uint32_t>(task), [&] { visit(walk, worker); });
    return !walk.stopped();
  });
}

}  // namespace

Status DrawRules(const SetTree& tree, const RuleThresholds& thresholds,
                 const std::vector<Appearance>& appearance, OrderedTasks* tasks,
                 const std::vector<ResultWriter*>& writers) {
  assert(writers.size() == tasks->threads());
  std::unique_ptr<ConfidenceMemo> memo;
  if (thresholds.non_redundant) memo = std::make_unique<ConfidenceMemo>(tree);
  std::vector<BestConfidences> generalizations(memo != nullptr ? tasks->threads() : 0,
                                               BestConfidences(tree, memo.get()));
  return WalkOnWorkers(tree, tasks, [&](const TreeWalk& walk, unsigned worker) {
    const std::vector<uint32_t>& items = walk.items();
    const size_t size = items.size();
    if (size < thresholds.min_items || size > thresholds.max_items) return;
    const uint32_t count = tree.nodes[walk.nodes().back()].count;
    for (size_t h = 0; h < size; ++h) {
      if (!RuleAllowed(appearance, items, h)) continue;
      const uint32_t body_count = tree.nodes[walk.Without(h)].count;
      if (body_count < thresholds.body_count ||
          static_cast<double>(count) < static_cast<double>(body_count) * thresholds.confidence)
        continue;
      if (memo != nullptr && size > 1 &&
          static_cast<double>(count) / body_count -
                  generalizations[worker].OfGeneralizations(items, h) <=
              thresholds.improvement)
        continue;
      writers[worker]->WriteRule(items.data(), size, h, thresholds.own_support ? count : body_count,
                                 count, body_count);
    }
  });
}

Status DrawSets(const SetTree& tree, SetTarget target, size_t min_items, size_t max_items,
                OrderedTasks* tasks, const std::vector<ResultWriter*>& writers) {
  assert(writers.size() == tasks->threads());
  // A set loses its place when a set with one more item is held as often
  // (closed) or is frequent at all (maximal). Marks are set from any
  // worker, so they are atomic.
  std::vector<std::atomic<bool>> dropped(tree.nodes.size());
  if (target != SetTarget::kAll)
    VEXMOR_RETURN_IF_ERROR(WalkOnWorkers(tree, tasks, [&](const TreeWalk& walk, unsigned) {
      const uint32_t count = tree.nodes[walk.nodes().back()].count;
      for (size_t h = 0; h < walk.items().size(); ++h) {
        const uint32_t subset = walk.Without(h);
        if (target == SetTarget::kMaximal || tree.nodes[subset].count == count)
          dropped[subset].store(true, std::memory_order_relaxed);
      }
    }));
  return WalkOnWorkers(tree, tasks, [&](const TreeWalk& walk, unsigned worker) {
    const uint32_t node = walk.nodes().back();
    const size_t size = walk.items().size();
    if (size < min_items || size > max_items || dropped[node].load(std::memory_order_relaxed))
      return;
    writers[worker]->WriteSet(walk.items().data(), size, tree.nodes[node].count);
  });
}

}  // namespace vexmor

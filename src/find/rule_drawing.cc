#include "find/rule_drawing.h"

#include <algorithm>
#include <cassert>
#include <memory>
#include <vector>

#include "find/result_writer.h"
#include "find/set_tree.h"

namespace vexmor {

namespace {

// Walks every set of the tree depth first, keeping its items (falling) and
// the nodes along its path.
class TreeWalk {
 public:
  explicit TreeWalk(const SetTree& tree) : tree_(tree) { nodes_.push_back(0); }

  // Calls visit() for each set but the empty one.
  template <typename Visit>
  void Run(const Visit& visit) {
    const SetTree::Node& node = tree_.nodes[nodes_.back()];
    for (uint32_t child = node.first_child; child < node.first_child + node.child_count; ++child) {
      items_.push_back(tree_.nodes[child].item);
      nodes_.push_back(child);
      visit();
      Run(visit);
      nodes_.pop_back();
      items_.pop_back();
    }
  }

  const std::vector<uint32_t>& items() const { return items_; }
  // nodes()[d] is the node of the first d items; nodes().back() the set's.
  const std::vector<uint32_t>& nodes() const { return nodes_; }

  // The node of the set without its item at `position`.
  uint32_t Without(size_t position) const {
    const uint32_t node =
        tree_.Find(nodes_[position], items_.data() + position + 1, items_.size() - position - 1);
    assert(node != SetTree::kNone);
    return node;
  }

 private:
  const SetTree& tree_;
  std::vector<uint32_t> items_;
  std::vector<uint32_t> nodes_;
};

// The highest confidence of a rule with a given head over every body that
// is a subset of a given one, memoized by set and head: a rule's best
// generalization is the highest of these over the bodies with one item
// fewer.
class BestConfidences {
 public:
  explicit BestConfidences(const SetTree& tree) : tree_(tree), first_(tree.nodes.size() + 1) {
    // Each set holds one value per head: number them along a walk.
    TreeWalk walk(tree);
    std::vector<size_t> sizes(tree.nodes.size(), 0);
    walk.Run([&] { sizes[walk.nodes().back()] = walk.items().size(); });
    for (size_t node = 0; node < tree.nodes.size(); ++node)
      first_[node + 1] = first_[node] + sizes[node];
    best_.assign(first_.back(), -1);
  }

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
  // the rest of subsets_[size], that body included.
  double Best(size_t size, size_t head) {
    const std::vector<uint32_t>& items = subsets_[size];
    const uint32_t node = tree_.Find(0, items.data(), size);
    assert(node != SetTree::kNone);
    double& memo = best_[first_[node] + head];
    if (memo >= 0) return memo;
    const std::vector<uint32_t> set = items;  // subsets_[size] is reused below
    Shorter(set, head, size - 1);
    const uint32_t body = tree_.Find(0, subsets_[size - 1].data(), size - 1);
    double best = static_cast<double>(tree_.nodes[node].count) / tree_.nodes[body].count;
    for (size_t i = 0; i < size && size > 1; ++i) {
      if (i == head) continue;
      Shorter(set, i, size - 1);
      best = std::max(best, Best(size - 1, head - (i < head ? 1 : 0)));
    }
    return memo = best;
  }

  const SetTree& tree_;
  std::vector<size_t> first_;                   // by node: where its values start in best_
  std::vector<double> best_;                    // -1 until computed
  std::vector<std::vector<uint32_t>> subsets_;  // by size
};

}  // namespace

void DrawRules(const SetTree& tree, const RuleThresholds& thresholds, ResultWriter* writer) {
  TreeWalk walk(tree);
  std::vector<uint32_t> body;
  std::unique_ptr<BestConfidences> generalizations;
  if (thresholds.non_redundant) generalizations = std::make_unique<BestConfidences>(tree);
  walk.Run([&] {
    const std::vector<uint32_t>& items = walk.items();
    const size_t size = items.size();
    if (size < thresholds.min_items || size > thresholds.max_items) return;
    const uint32_t count = tree.nodes[walk.nodes().back()].count;
    for (size_t h = 0; h < size; ++h) {
      const uint32_t body_count = tree.nodes[walk.Without(h)].count;
      if (body_count < thresholds.body_count ||
          static_cast<double>(count) < static_cast<double>(body_count) * thresholds.confidence)
        continue;
      if (generalizations != nullptr && size > 1 &&
          static_cast<double>(count) / body_count - generalizations->OfGeneralizations(items, h) <=
              thresholds.improvement)
        continue;
      body.assign(items.begin(), items.end());
      body.erase(body.begin() + static_cast<std::ptrdiff_t>(h));
      writer->WriteRule(items[h], body.data(), body.size(),
                        thresholds.own_support ? count : body_count, count, body_count);
    }
  });
}

void DrawSets(const SetTree& tree, SetTarget target, size_t min_items, size_t max_items,
              ResultWriter* writer) {
  // A set loses its place when a set with one more item is held as often
  // (closed) or is frequent at all (maximal).
  std::vector<bool> dropped(tree.nodes.size(), false);
  TreeWalk marking(tree);
  marking.Run([&] {
    const uint32_t count = tree.nodes[marking.nodes().back()].count;
    for (size_t h = 0; h < marking.items().size(); ++h) {
      const uint32_t subset = marking.Without(h);
      if (target == SetTarget::kMaximal || tree.nodes[subset].count == count)
        dropped[subset] = true;
    }
  });
  TreeWalk writing(tree);
  writing.Run([&] {
    const uint32_t node = writing.nodes().back();
    const size_t size = writing.items().size();
    if (size < min_items || size > max_items || (target != SetTarget::kAll && dropped[node]))
      return;
    writer->WriteSet(writing.items().data(), size, tree.nodes[node].count);
  });
}

}  // namespace vexmor

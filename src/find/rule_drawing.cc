#include "find/rule_drawing.h"

#include <cassert>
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
    for (uint32_t child = node.first_child; child < node.first_child + node.child_count;
         ++child) {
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
    const uint32_t node = tree_.Find(nodes_[position], items_.data() + position + 1,
                                     items_.size() - position - 1);
    assert(node != SetTree::kNone);
    return node;
  }

 private:
  const SetTree& tree_;
  std::vector<uint32_t> items_;
  std::vector<uint32_t> nodes_;
};

}  // namespace

void DrawRules(const SetTree& tree, const RuleThresholds& thresholds, ResultWriter* writer) {
  TreeWalk walk(tree);
  std::vector<uint32_t> body;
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

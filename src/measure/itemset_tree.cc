#include "measure/itemset_tree.h"

#include <algorithm>
#include <cassert>

namespace vexmor {

ItemsetTree::ItemsetTree() : building_(1) {}

ItemsetTree::Node ItemsetTree::Add(const std::vector<int>& items) {
  assert(!building_.empty());  // Seal empties it
  Node node = 0;
  for (int item : items) {
    const auto [child, added] =
        building_[node].children.try_emplace(item, static_cast<Node>(building_.size()));
    node = child->second;
    if (added) {
      building_.emplace_back();
      building_.back().item = item;
    }
  }
  return node;
}

void ItemsetTree::Seal(size_t examples, ExampleSink* sink) {
  examples_per_set_ = static_cast<int64_t>(examples);
  sink_ = sink;
  const size_t size = building_.size();
  place_.assign(size, 0);
  node_.resize(size);
  item_.resize(size);
  children_.resize(size);
  count_.assign(size, 0);
  keeps_examples_.resize(size);
  // Level by level: `order` lists the nodes by place.
  std::vector<Node> order(1, 0);
  for (uint32_t place = 0; place < order.size(); ++place) {
    node_[place] = order[place];
    const Building& node = building_[order[place]];
    item_[place] = node.item;
    keeps_examples_[place] = node.keeps_examples;
    children_[place] =
        Children{static_cast<uint32_t>(order.size()), static_cast<uint32_t>(node.children.size())};
    for (const auto& child : node.children) {
      place_[child.second] = static_cast<uint32_t>(order.size());
      order.push_back(child.second);
    }
  }
  // Every item number of a transaction is an item of some set, so the
  // largest item of the tree bounds them.
  root_child_.assign(static_cast<size_t>(*std::max_element(item_.begin(), item_.end()) + 1), 0);
  for (uint32_t place = 1; place <= children_[0].count; ++place) root_child_[item_[place]] = place;
  building_.clear();
  building_.shrink_to_fit();
}

void ItemsetTree::Restart() { std::fill(count_.begin(), count_.end(), 0); }

// Both the children and the items are sorted: each item is searched among
// the children after the last one found, and each child found has its
// subtree searched among the items after it. The root's children are found
// by item number directly; a long run of children is searched by halves,
// a short one in order.
void ItemsetTree::Count(const char* id, const int* items, const int* end) {
  Hit(0, id);
  for (; items != end; ++items) {
    const uint32_t child = root_child_[*items];
    if (child == 0) continue;
    Hit(child, id);
    if (children_[child].count > 0) CountBelow(child, id, items + 1, end);
  }
}

void ItemsetTree::CountBelow(uint32_t place, const char* id, const int* items, const int* end) {
  constexpr uint32_t kShortRun = 16;
  const int* first = item_.data() + children_[place].first;
  const int* last = first + children_[place].count;
  const bool short_run = children_[place].count <= kShortRun;
  for (const int* child = first; items != end && child != last; ++items) {
    if (short_run) {
      while (*child < *items)
        if (++child == last) return;
    } else {
      child = std::lower_bound(child, last, *items);
      if (child == last) return;
    }
    if (*child != *items) continue;
    const uint32_t next = children_[place].first + static_cast<uint32_t>(child - first);
    Hit(next, id);
    if (children_[next].count > 0) CountBelow(next, id, items + 1, end);
    ++child;
  }
}

}  // namespace vexmor

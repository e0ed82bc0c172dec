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

namespace {

// A node has a table by item number when its children are at least one in
// this many of the items: a table costs at most this many places per child.
constexpr size_t kTableDensity = 8;

}  // namespace

void ItemsetTree::Seal(size_t examples, ExampleSink* sink) {
  examples_per_set_ = static_cast<int64_t>(examples);
  sink_ = sink;
  const size_t size = building_.size();
  place_.assign(size, 0);
  node_.resize(size);
  item_.resize(size);
  sealed_.assign(size, Sealed{});
  int largest = -1;
  for (const Building& node : building_) largest = std::max(largest, node.item);
  item_count_ = static_cast<size_t>(largest + 1);
  // Level by level: `order` lists the nodes by place. The root always has
  // a table: every transaction's every item is looked up there.
  std::vector<Node> order(1, 0);
  for (uint32_t place = 0; place < order.size(); ++place) {
    node_[place] = order[place];
    const Building& node = building_[order[place]];
    item_[place] = node.item;
    Sealed& sealed = sealed_[place];
    sealed.keeps_examples = node.keeps_examples;
    sealed.first = static_cast<uint32_t>(order.size());
    sealed.children = static_cast<uint32_t>(node.children.size());
    if (place == 0 || node.children.size() * kTableDensity >= item_count_) {
      sealed.table = static_cast<uint32_t>(child_table_.size());
      child_table_.resize(child_table_.size() + item_count_, 0);
    }
    for (const auto& [item, child] : node.children) {
      place_[child] = static_cast<uint32_t>(order.size());
      if (sealed.table != kNoTable) child_table_[sealed.table + item] = place_[child];
      order.push_back(child);
    }
  }
  building_.clear();
  building_.shrink_to_fit();
}

void ItemsetTree::Restart() {
  for (Sealed& node : sealed_) node.count = 0;
}

void ItemsetTree::Count(const char* id, const int* items, const int* end) {
  Hit(0, id);
  CountBelow(0, id, items, end);
}

// Both the children and the items are sorted: each child found has its
// subtree searched among the items after it. With a table each item finds
// its child directly; otherwise each item is searched among the children
// after the last one found, a long run of children by halves, a short one
// in order.
void ItemsetTree::CountBelow(uint32_t place, const char* id, const int* items, const int* end) {
  const Sealed& node = sealed_[place];
  if (node.table != kNoTable) {
    const uint32_t* table = child_table_.data() + node.table;
    for (; items != end; ++items) {
      // Every item number of a transaction is an item of some set.
      assert(*items >= 0 && static_cast<size_t>(*items) < item_count_);
      const uint32_t child = table[*items];
      if (child != 0) Visit(child, id, items + 1, end);
    }
    return;
  }
  constexpr uint32_t kShortRun = 16;
  const int* first = item_.data() + node.first;
  const int* last = first + node.children;
  const bool short_run = node.children <= kShortRun;
  for (const int* child = first; items != end && child != last; ++items) {
    if (short_run) {
      while (*child < *items)
        if (++child == last) return;
    } else {
      child = std::lower_bound(child, last, *items);
      if (child == last) return;
    }
    if (*child != *items) continue;
    Visit(node.first + static_cast<uint32_t>(child - first), id, items + 1, end);
    ++child;
  }
}

}  // namespace vexmor

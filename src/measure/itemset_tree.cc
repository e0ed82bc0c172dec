#include "measure/itemset_tree.h"

#include <algorithm>
#include <cassert>

namespace vexmor {

ItemsetTree::ItemsetTree() : building_(1), edges_(4, 64) {}

ItemsetTree::Node ItemsetTree::Add(const std::vector<int>& items) {
  assert(!building_.empty());  // Seal empties it
  Node node = 0;
  for (int item : items) node = Child(node, item);
  return node;
}

ItemsetTree::Node ItemsetTree::Child(Node parent, int item) {
  Edge& edge = edges_.Probe(EdgeHash(parent, item), [&](const Edge& held) {
    const Building& child = building_[held.child];
    return child.parent == parent && child.item == item;
  });
  if (!edge.free()) return edge.child;
  const Node child = static_cast<Node>(building_.size());
  building_.push_back(Building{parent, item, false});
  edges_.Fill(edge, Edge{child}, [this](const Edge& held) {
    return EdgeHash(building_[held.child].parent, building_[held.child].item);
  });
  return child;
}

namespace {

// A node has a table by item number when its children are at least one in
// this many of the items: a table costs at most this many places per child.
constexpr size_t kTableDensity = 8;

}  // namespace

void ItemsetTree::Seal(size_t examples, ExampleSink* sink) {
  examples_per_set_ = examples;
  sink_ = sink;
  const size_t size = building_.size();
  place_.assign(size, 0);
  node_.resize(size);
  table_.assign(size, 0);
  sealed_.assign(size + 1, Sealed{});
  int largest = -1;
  for (const Building& node : building_) largest = std::max(largest, node.item);
  item_count_ = static_cast<size_t>(largest + 1);
  // Each node's children, in item order: the runs of `by_parent` from
  // children[node] to children[node + 1].
  std::vector<Node> by_parent(size > 0 ? size - 1 : 0);
  for (Node node = 1; node < size; ++node) by_parent[node - 1] = node;
  std::sort(by_parent.begin(), by_parent.end(), [this](Node a, Node b) {
    const Building& x = building_[a];
    const Building& y = building_[b];
    return x.parent != y.parent ? x.parent < y.parent : x.item < y.item;
  });
  std::vector<uint32_t> children(size + 1, 0);
  for (Node node = 1; node < size; ++node) ++children[building_[node].parent + 1];
  for (size_t node = 0; node < size; ++node) children[node + 1] += children[node];
  // Level by level: `order` lists the nodes by place. The root always has
  // a table: every transaction's every item is looked up there.
  std::vector<Node> order(1, 0);
  for (uint32_t place = 0; place < size; ++place) {
    const Node node = order[place];
    node_[place] = node;
    const uint32_t child_count = children[node + 1] - children[node];
    Sealed& sealed = sealed_[place];
    sealed.item = building_[node].item;
    sealed.first = static_cast<uint32_t>(order.size());
    if (building_[node].keeps_examples) sealed.count |= kKeepsExamples;
    if (place == 0 || child_count * kTableDensity >= item_count_) {
      sealed.count |= kTable;
      table_[place] = static_cast<uint32_t>(child_table_.size());
      child_table_.resize(child_table_.size() + item_count_, 0);
    }
    for (uint32_t i = children[node]; i < children[node + 1]; ++i) {
      const Node child = by_parent[i];
      place_[child] = static_cast<uint32_t>(order.size());
      if (sealed.count & kTable)
        child_table_[table_[place] + building_[child].item] = place_[child];
      order.push_back(child);
    }
  }
  sealed_[size].first = static_cast<uint32_t>(size);
  building_.clear();
  building_.shrink_to_fit();
  edges_.Release();
}

void ItemsetTree::Restart() {
  for (Sealed& node : sealed_) node.count &= ~kCount;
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
  if (sealed_[place].count & kTable) {
    const uint32_t* table = child_table_.data() + table_[place];
    // The children of a batch of items are looked up, and their records
    // and their children's fetched, before the first is visited: the walk
    // waits on memory, and this way it waits once for many.
    constexpr size_t kBatch = 32;
    uint32_t found[kBatch];
    const int* after[kBatch];
    while (items != end) {
      size_t count = 0;
      for (; items != end && count < kBatch; ++items) {
        // Every item number of a transaction is an item of some set.
        assert(*items >= 0 && static_cast<size_t>(*items) < item_count_);
        const uint32_t child = table[*items];
        if (child == 0) continue;
        __builtin_prefetch(&sealed_[child], 1);
        found[count] = child;
        after[count++] = items + 1;
      }
      for (size_t i = 0; i < count; ++i) __builtin_prefetch(&sealed_[sealed_[found[i]].first]);
      for (size_t i = 0; i < count; ++i) Visit(found[i], id, after[i], end);
    }
    return;
  }
  constexpr uint32_t kShortRun = 16;
  const Sealed* const first = sealed_.data() + sealed_[place].first;
  const Sealed* const last = first + Children(place);
  const bool short_run = Children(place) <= kShortRun;
  for (const Sealed* child = first; items != end && child != last; ++items) {
    if (short_run) {
      while (child->item < *items)
        if (++child == last) return;
    } else {
      child = std::lower_bound(child, last, *items,
                               [](const Sealed& node, int item) { return node.item < item; });
      if (child == last) return;
    }
    if (child->item != *items) continue;
    Visit(static_cast<uint32_t>(child - sealed_.data()), id, items + 1, end);
    ++child;
  }
}

}  // namespace vexmor

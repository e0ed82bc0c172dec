#include "measure/itemset_tree.h"

ItemsetTree::ItemsetTree() : nodes_(1), building_(1) {}

ItemsetTree::Node ItemsetTree::Add(const std::vector<int>& items) {
  Node node = 0;
  for (int item : items) {
    const auto [child, added] = building_[node].try_emplace(item, nodes_.size());
    if (added) {
      nodes_.emplace_back();
      nodes_.back().item = item;
      building_.emplace_back();
    }
    node = child->second;
  }
  return node;
}

void ItemsetTree::Seal(size_t examples) {
  examples_per_set_ = examples;
  for (size_t node = 0; node < nodes_.size(); ++node) {
    nodes_[node].first_child = static_cast<uint32_t>(children_.size());
    nodes_[node].child_count = static_cast<uint32_t>(building_[node].size());
    for (const auto& child : building_[node]) children_.push_back(child.second);
  }
  building_.clear();
  building_.shrink_to_fit();
}

void ItemsetTree::Count(std::string_view id, const int* items, const int* end) {
  Hit(&nodes_[0], id);
  CountBelow(nodes_[0], id, items, end);
}

void ItemsetTree::Restart() {
  for (NodeData& node : nodes_) {
    node.count = 0;
    node.first_example = node.last_example = -1;
  }
  examples_.clear();
  example_ids_.clear();
}

void ItemsetTree::Hit(NodeData* node, std::string_view id) {
  ++node->count;
  if (!node->keeps_examples || node->count > static_cast<int64_t>(examples_per_set_))
    return;
  const int32_t added = static_cast<int32_t>(examples_.size());
  examples_.push_back(Example{example_ids_.size(), id.size(), -1});
  example_ids_.append(id);
  if (node->last_example >= 0)
    examples_[node->last_example].next = added;
  else
    node->first_example = added;
  node->last_example = added;
}

// Both the children and the items are sorted: one merge of the two lists
// finds every child that the transaction holds, and each such child's
// subtree is searched among the items after it.
void ItemsetTree::CountBelow(const NodeData& node, std::string_view id, const int* items,
                             const int* end) {
  const Node* child = children_.data() + node.first_child;
  const Node* last = child + node.child_count;
  while (child != last && items != end) {
    NodeData& next = nodes_[*child];
    if (next.item < *items) {
      ++child;
    } else if (next.item > *items) {
      ++items;
    } else {
      Hit(&next, id);
      if (next.child_count > 0) CountBelow(next, id, items + 1, end);
      ++child;
      ++items;
    }
  }
}

// Every frequent itemset found, as a prefix tree: a node is a set, its
// children the sets with one more item of a lower number. The items along a
// path fall, so a set is looked up by its items in falling order. Rules,
// closed and maximal sets are drawn from it without another pass over the
// transactions.
#ifndef VEXMOR_FIND_SET_TREE_H_
#define VEXMOR_FIND_SET_TREE_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vexmor {

// A cache line of its own: the workers' pieces of one tree lie side by
// side, each growing at every set found.
struct alignas(64) SetTree {
  static constexpr uint32_t kNone = UINT32_MAX;

  struct Node {
    uint32_t item;         // the set's lowest item; unused for the root
    uint32_t count;        // transactions that hold the set
    uint32_t first_child;  // the children are contiguous, in rising item order
    uint32_t child_count;
  };

  // nodes[0] is the empty set, held by every transaction.
  std::vector<Node> nodes;

  // The child of `node` for `item`, or kNone.
  uint32_t Child(uint32_t node, uint32_t item) const {
    uint32_t low = nodes[node].first_child;
    uint32_t high = low + nodes[node].child_count;
    while (low < high) {
      const uint32_t middle = low + (high - low) / 2;
      if (nodes[middle].item < item) {
        low = middle + 1;
      } else {
        high = middle;
      }
    }
    return low < nodes[node].first_child + nodes[node].child_count && nodes[low].item == item
               ? low
               : kNone;
  }

  // Makes the sets of `piece`, whose nodes[0] stands for the set of
  // `node`, the descendants of `node`.
  void Graft(uint32_t node, const SetTree& piece) {
    const uint32_t offset =
        static_cast<uint32_t>(nodes.size()) - 1;  // piece's node i lands at offset + i
    for (size_t i = 1; i < piece.nodes.size(); ++i) {
      Node grafted = piece.nodes[i];
      if (grafted.child_count != 0) grafted.first_child += offset;
      nodes.push_back(grafted);
    }
    const Node& top = piece.nodes[0];
    nodes[node].first_child = top.child_count != 0 ? top.first_child + offset : 0;
    nodes[node].child_count = top.child_count;
  }

  // The node of the set that adds items[0..size) (in falling order, each
  // below the items of `node`) to the set of `node`, or kNone.
  uint32_t Find(uint32_t node, const uint32_t* items, size_t size) const {
    for (size_t i = 0; i < size && node != kNone; ++i) node = Child(node, items[i]);
    return node;
  }
};

}  // namespace vexmor

#endif  // VEXMOR_FIND_SET_TREE_H_

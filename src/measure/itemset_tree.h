// The item sets that the stored records need counted, held in one prefix
// tree over item numbers (each set a path of increasing numbers), so that
// one walk per transaction counts every set it holds, as the miner itself
// counts. Sets that share a prefix share its nodes; the tree grows with the
// records and never with the capture.
#ifndef VEXMOR_MEASURE_ITEMSET_TREE_H_
#define VEXMOR_MEASURE_ITEMSET_TREE_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class ItemsetTree {
 public:
  using Node = uint32_t;

  ItemsetTree();

  // The node of the set `items` (sorted ascending, without repeats); the
  // empty set is the root, which every transaction holds.
  // REQUIRES: before Seal.
  Node Add(const std::vector<int>& items);

  // Keeps the IDs of the first transactions that hold the set of `node`.
  // REQUIRES: before Seal.
  void KeepExamples(Node node) { nodes_[node].keeps_examples = true; }

  // Ends the building; `examples` is the number of IDs kept per set.
  void Seal(size_t examples);

  // Counts the transaction with ID `id` and the item numbers [items, end)
  // (sorted ascending, without repeats) in every set it holds. Allocates
  // only to keep an example.
  void Count(std::string_view id, const int* items, const int* end);

  // Forgets every count and example, as before the first transaction.
  void Restart();

  int64_t count(Node node) const { return nodes_[node].count; }

  // Calls `take(id)` for each kept example of `node`, in counting order.
  template <typename Take>
  void ForEachExample(Node node, Take take) const {
    for (int32_t e = nodes_[node].first_example; e >= 0; e = examples_[e].next)
      take(std::string_view(example_ids_).substr(examples_[e].offset, examples_[e].length));
  }

 private:
  struct NodeData {
    int item = -1;
    bool keeps_examples = false;
    uint32_t first_child = 0;  // into children_, sorted by item
    uint32_t child_count = 0;
    int64_t count = 0;
    int32_t first_example = -1;  // into examples_
    int32_t last_example = -1;
  };
  struct Example {
    size_t offset;  // into example_ids_
    size_t length;
    int32_t next;
  };

  void Hit(NodeData* node, std::string_view id);
  void CountBelow(const NodeData& node, std::string_view id, const int* items,
                  const int* end);

  std::vector<NodeData> nodes_;
  std::vector<std::map<int, Node>> building_;  // each node's children until Seal
  std::vector<Node> children_;
  size_t examples_per_set_ = 0;
  std::vector<Example> examples_;
  std::string example_ids_;
};

#endif  // VEXMOR_MEASURE_ITEMSET_TREE_H_

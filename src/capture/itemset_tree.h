// The item sets that the stored records need counted, held in one prefix
// tree over item numbers (each set a path of increasing numbers), so that
// one walk per transaction counts every set it holds, as the miner itself
// counts. Sets that share a prefix share its nodes; the tree grows with the
// records and never with the capture.
#ifndef VEXMOR_CAPTURE_ITEMSET_TREE_H_
#define VEXMOR_CAPTURE_ITEMSET_TREE_H_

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
  void KeepExamples(Node node) { building_[node].keeps_examples = true; }

  // Ends the building; `examples` is the number of IDs kept per set.
  void Seal(size_t examples);

  // Counts the transaction with ID `id` and the item numbers [items, end)
  // (sorted ascending, without repeats) in every set it holds. Allocates
  // only to keep an example.
  void Count(std::string_view id, const int* items, const int* end);

  // Forgets every count and example, as before the first transaction.
  void Restart();

  int64_t count(Node node) const { return count_[place_[node]]; }

  // Calls `take(id)` for each kept example of `node`, in counting order.
  template <typename Take>
  void ForEachExample(Node node, Take take) const {
    for (int32_t e = first_example_[place_[node]]; e >= 0; e = examples_[e].next)
      take(std::string_view(example_ids_).substr(examples_[e].offset, examples_[e].length));
  }

 private:
  // A node while the tree is built, numbered in the order of Add.
  struct Building {
    int item = -1;
    bool keeps_examples = false;
    std::map<int, Node> children;
  };
  // Where a node's children lie once sealed: the tree is laid out level by
  // level, each node's children side by side in item order, so that the
  // search of a node's children reads one run of item_.
  struct Children {
    uint32_t first = 0;
    uint32_t count = 0;
  };
  struct Example {
    size_t offset;  // into example_ids_
    size_t length;
    int32_t next;
  };

  void Hit(uint32_t place, std::string_view id) {
    ++count_[place];
    if (keeps_examples_[place] && count_[place] <= examples_per_set_) KeepExample(place, id);
  }
  void KeepExample(uint32_t place, std::string_view id);
  void CountBelow(uint32_t place, std::string_view id, const int* items, const int* end);

  std::vector<Building> building_;  // until Seal
  std::vector<uint32_t> place_;     // a node's place in the sealed layout
  std::vector<int> item_;
  std::vector<Children> children_;
  std::vector<uint32_t> root_child_;  // item number to its place below the root, or 0
  std::vector<int64_t> count_;
  std::vector<char> keeps_examples_;
  std::vector<int32_t> first_example_;  // into examples_
  std::vector<int32_t> last_example_;
  int64_t examples_per_set_ = 0;
  std::vector<Example> examples_;
  std::string example_ids_;
};

#endif  // VEXMOR_CAPTURE_ITEMSET_TREE_H_

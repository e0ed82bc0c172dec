// The item sets that the stored records need counted, held in one prefix
// tree over item numbers (each set a path of increasing numbers), so that
// one walk per transaction counts every set it holds, as the miner itself
// counts. Sets that share a prefix share its nodes; the tree grows with the
// records and never with the capture.
#ifndef VEXMOR_MEASURE_ITEMSET_TREE_H_
#define VEXMOR_MEASURE_ITEMSET_TREE_H_

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/open_table.h"

namespace vexmor {

class ItemsetTree {
 public:
  using Node = uint32_t;

  // Takes the transactions that hold a set kept with KeepExamples, the
  // first `examples` of each set (see Seal), as the count finds them.
  class ExampleSink {
   public:
    virtual ~ExampleSink() = default;
    // Transaction `id` (null for SQL NULL) holds the set of `node`.
    virtual void Take(Node node, const char* id) = 0;
  };

  ItemsetTree();

  // The node of the set `items` (sorted ascending, without repeats); the
  // empty set is the root, which every transaction holds.
  // REQUIRES: before Seal.
  Node Add(const std::vector<int>& items);

  // Hands the first transactions that hold the set of `node` to the sink.
  // REQUIRES: before Seal.
  void KeepExamples(Node node) {
    assert(!building_.empty());  // Seal empties it
    building_[node].keeps_examples = true;
  }

  // Ends the building; `examples` transactions of each set kept with
  // KeepExamples go to `sink`, which must outlive the counting (null when
  // `examples` is 0).
  void Seal(size_t examples, ExampleSink* sink);

  // Counts the transaction with ID `id` (null for SQL NULL) and the item
  // numbers [items, end) (sorted ascending, without repeats) in every set
  // it holds. Allocates nothing.
  void Count(const char* id, const int* items, const int* end);

  // Forgets every count, as before the first transaction.
  void Restart();

  int64_t count(Node node) const {
    return static_cast<int64_t>(sealed_[place_[node]].count & kCount);
  }

 private:
  // A node while the tree is built, numbered in the order of Add.
  struct Building {
    Node parent = 0;
    int item = -1;
    bool keeps_examples = false;
  };

  // The child of `parent` for `item`, added when missing.
  Node Child(Node parent, int item);
  // The product's high half folded onto its low one, where the slot is
  // taken from: the parent alone moves only the high half.
  static size_t EdgeHash(Node parent, int item) {
    const uint64_t hash =
        (uint64_t{parent} << 32 | static_cast<uint32_t>(item)) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(hash ^ hash >> 32);
  }

  // A node once sealed, at its place: the tree is laid out level by level,
  // each node's children side by side in item order, so that a node's
  // children are the places from its `first` to the next place's `first`,
  // and the search of them reads one run of records. A node with many
  // children for the items there are also has a table by item number (see
  // Seal), so that each item of a transaction finds its child with one
  // look-up. Sixteen bytes, so that four share a cache line: the walk's
  // cost is in fetching them.
  struct Sealed {
    uint64_t count = 0;  // the count in the low bits, and the flags kTable and kKeepsExamples
    int item = -1;       // the last item of the node's set; -1 for the root
    uint32_t first = 0;  // the place of the first child
  };
  static constexpr uint64_t kTable = uint64_t{1} << 63;
  static constexpr uint64_t kKeepsExamples = uint64_t{1} << 62;
  // Counts stay below this: more transactions than any capture holds.
  static constexpr uint64_t kCount = kKeepsExamples - 1;

  void Hit(uint32_t place, const char* id) {
    Sealed& node = sealed_[place];
    ++node.count;
    assert((node.count & kCount) != 0);
    if ((node.count & kKeepsExamples) && (node.count & kCount) <= examples_per_set_)
      sink_->Take(node_[place], id);
  }
  uint32_t Children(uint32_t place) const {
    return sealed_[place + 1].first - sealed_[place].first;
  }
  // Counts the sets below `place` that the items [items, end) hold.
  void CountBelow(uint32_t place, const char* id, const int* items, const int* end);
  // Counts the set at `place` and those below it.
  void Visit(uint32_t place, const char* id, const int* items, const int* end) {
    Hit(place, id);
    if (Children(place) > 0) CountBelow(place, id, items, end);
  }

  // Until Seal: the nodes, and the child of each (parent, item), at most
  // half the slots taken (a slot holds the child's node, 0 for none: the
  // root is no one's child).
  struct Edge {
    Node child;
    bool free() const { return child == 0; }
  };
  std::vector<Building> building_;
  OpenTable<Edge> edges_;
  std::vector<uint32_t> place_;  // a node's place in the sealed layout
  std::vector<Node> node_;       // the node at a place
  std::vector<Sealed> sealed_;   // by place, and one more whose `first` ends the last run
  std::vector<uint32_t> table_;  // by place: where a node's table starts in child_table_
  // The nodes' tables end to end, each item_count_ places: the place of the
  // child of that item, or 0 (the root's place, no one's child) for none.
  std::vector<uint32_t> child_table_;
  size_t item_count_ = 0;  // the largest item of any set, plus one
  uint64_t examples_per_set_ = 0;
  ExampleSink* sink_ = nullptr;
};

}  // namespace vexmor

#endif  // VEXMOR_MEASURE_ITEMSET_TREE_H_

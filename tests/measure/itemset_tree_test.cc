// The itemset tree against a brute-force count: every set's count is the
// number of transactions holding all its items, and its examples are the
// first transactions that hold it.
#include "measure/itemset_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vexmor {

namespace {

using Items = std::vector<int>;

// A sorted set of `size` distinct items below `universe`.
Items RandomSet(std::mt19937* random, int universe, size_t size) {
  std::set<int> items;
  while (items.size() < size) items.insert(static_cast<int>((*random)() % universe));
  return Items(items.begin(), items.end());
}

class ExampleLog : public ItemsetTree::ExampleSink {
 public:
  void Take(ItemsetTree::Node node, const char* id) override {
    taken[node].push_back(id == nullptr ? "<null>" : id);
  }
  std::map<ItemsetTree::Node, std::vector<std::string>> taken;
};

TEST(ItemsetTreeTest, CountsAndExamplesAgreeWithABruteForceCount) {
  constexpr int kUniverse = 60;
  constexpr size_t kExamples = 2;
  std::mt19937 random(4099);
  // Every item alone but 20 to 29, which never begin a set, so that a
  // transaction's items include ones that begin none (the tree bounds the
  // transactions' item numbers by its own largest); item 0 with each other
  // item (a node of more than 16 children, searched by halves), item 1
  // with five others (searched in order), the empty set, and random sets
  // of two to five items.
  std::vector<Items> sets;
  for (int item = 0; item < kUniverse; ++item)
    if (item < 20 || item >= 30) sets.push_back({item});
  for (int item = 1; item < kUniverse; ++item) sets.push_back({0, item});
  for (int item = 2; item <= 6; ++item) sets.push_back({1, item});
  sets.push_back({});
  for (int i = 0; i < 300; ++i) {
    sets.push_back(RandomSet(&random, kUniverse, 2 + random() % 4));
    if (sets.back()[0] >= 20 && sets.back()[0] < 30) sets.back().insert(sets.back().begin(), 0);
  }

  ItemsetTree tree;
  std::vector<ItemsetTree::Node> nodes;
  for (size_t i = 0; i < sets.size(); ++i) {
    nodes.push_back(tree.Add(sets[i]));
    if (i % 3 == 0) tree.KeepExamples(nodes.back());
  }
  ExampleLog log;
  tree.Seal(kExamples, &log);

  std::vector<Items> transactions;
  std::vector<std::string> ids;
  for (int t = 0; t < 2000; ++t) {
    transactions.push_back(RandomSet(&random, kUniverse, random() % 25));
    ids.push_back("t" + std::to_string(t));
  }
  // Counted twice, with a restart between: the second pass starts afresh.
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) tree.Restart();
    for (size_t t = 0; t < transactions.size(); ++t) {
      const Items& items = transactions[t];
      tree.Count(t == 7 ? nullptr : ids[t].c_str(), items.data(), items.data() + items.size());
    }
  }

  for (size_t i = 0; i < sets.size(); ++i) {
    int64_t holding = 0;
    std::vector<std::string> first;
    for (size_t t = 0; t < transactions.size(); ++t) {
      if (!std::includes(transactions[t].begin(), transactions[t].end(), sets[i].begin(),
                         sets[i].end()))
        continue;
      ++holding;
      if (first.size() < kExamples) first.push_back(t == 7 ? "<null>" : ids[t]);
    }
    EXPECT_EQ(tree.count(nodes[i]), holding) << "set " << i;
    // Each pass hands the set's first transactions to the sink.
    if (i % 3 == 0) {
      std::vector<std::string> twice = first;
      twice.insert(twice.end(), first.begin(), first.end());
      EXPECT_EQ(log.taken[nodes[i]], twice) << "set " << i;
    }
  }
}

}  // namespace

}  // namespace vexmor

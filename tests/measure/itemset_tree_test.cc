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
  constexpr int kUniverse = 200;
  constexpr size_t kExamples = 2;
  std::mt19937 random(4099);
  // The children of a node are found three ways, each met here: through a
  // table by item number (the root; {0}, with a child for every other
  // item; {0, 1}, with 58), by halves ({1}, with 20 children: too few for
  // a table among 200 items) and in order ({2}, with five). Every item is
  // a set alone but 20 to 29, so that a transaction's items include ones
  // that begin none; the empty set; {0, ..., 7}, the one node of the
  // deepest level and so the last laid out; and random sets of two to five
  // of the items 3 to 42, which the transactions hold often.
  std::vector<Items> sets;
  for (int item = 0; item < kUniverse; ++item)
    if (item < 20 || item >= 30) sets.push_back({item});
  for (int item = 1; item < kUniverse; ++item) sets.push_back({0, item});
  for (int item = 2; item < 60; ++item) sets.push_back({0, 1, item});
  for (int item = 2; item < 22; ++item) sets.push_back({1, item});
  for (int item = 3; item <= 7; ++item) sets.push_back({2, item});
  sets.push_back({});
  sets.push_back({0, 1, 2, 3, 4, 5, 6, 7});
  for (int i = 0; i < 300; ++i) {
    sets.push_back(RandomSet(&random, 40, 2 + random() % 4));
    for (int& item : sets.back()) item += 3;
  }

  ItemsetTree tree;
  std::vector<ItemsetTree::Node> nodes;
  for (size_t i = 0; i < sets.size(); ++i) {
    nodes.push_back(tree.Add(sets[i]));
    if (i % 3 == 0) tree.KeepExamples(nodes.back());
  }
  ExampleLog log;
  tree.Seal(kExamples, &log);

  // Transactions of up to 60 items, more than a table's batch of look-ups,
  // each of the first 12 items in about half of them.
  std::vector<Items> transactions;
  std::vector<std::string> ids;
  for (int t = 0; t < 2000; ++t) {
    std::set<int> items;
    for (int item = 0; item < 12; ++item)
      if (random() % 2 == 0) items.insert(item);
    for (const int item : RandomSet(&random, kUniverse, random() % 50)) items.insert(item);
    transactions.emplace_back(items.begin(), items.end());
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

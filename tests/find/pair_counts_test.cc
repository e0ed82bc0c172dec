#include "find/pair_counts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "find/weighted_transactions.h"

namespace vexmor {

namespace {

void Add(WeightedTransactions* transactions, const std::vector<uint32_t>& items, uint32_t weight) {
  uint32_t* const start = transactions->Open(items.size());
  std::copy(items.begin(), items.end(), start);
  transactions->End(start + items.size(), weight);
}

// Every row against the pairs of each transaction counted one by one, with
// weights (equal transactions merged among them) and an item left out.
TEST(PairCountsTest, RowsHoldTheWeightOfEachPair) {
  const size_t kItems = 90;
  std::vector<uint32_t> bucket(kItems + 1);
  for (uint32_t item = 0; item < kItems; ++item) bucket[item] = item + 1;
  bucket[kItems] = 0;  // not kept: never counted
  std::mt19937 random(3);
  std::vector<std::vector<uint32_t>> lines;
  WeightedTransactions transactions;
  for (int t = 0; t < 400; ++t) {
    std::vector<uint32_t> items;
    for (uint32_t item = 0; item <= kItems; ++item)
      if (random() % 8 == 0) items.push_back(item);
    if (items.empty()) continue;
    const uint32_t weight = 1 + random() % 3;
    for (int copy = 0; copy < (t % 10 == 0 ? 2 : 1); ++copy) {
      Add(&transactions, items, weight);
      lines.insert(lines.end(), weight, items);
    }
  }
  std::vector<std::vector<uint32_t>> expected(kItems, std::vector<uint32_t>(kItems));
  for (const auto& items : lines)
    for (size_t a = 0; a < items.size(); ++a)
      for (size_t b = 0; b < a; ++b)
        if (items[a] < kItems) ++expected[items[a]][items[b]];

  PairCounts pairs;
  ASSERT_TRUE(pairs.Count(transactions, bucket, kItems));
  for (size_t k = 0; k < kItems; ++k)
    for (size_t i = 0; i < k; ++i) ASSERT_EQ(pairs.Row(k)[i], expected[k][i]) << k << " " << i;
}

// Declined, counting nothing: a weight past a cell's, and a triangle large
// against the pairs the transactions hold.
TEST(PairCountsTest, DeclinesWhereItWouldNotPay) {
  std::vector<uint32_t> bucket(600);
  for (uint32_t item = 0; item < bucket.size(); ++item) bucket[item] = item + 1;
  PairCounts pairs;
  WeightedTransactions heavy;
  for (uint32_t t = 0; t < 8; ++t) Add(&heavy, {t, t + 1, t + 2, t + 3}, 1);
  Add(&heavy, {0, 1}, UINT16_MAX - 8);
  ASSERT_TRUE(pairs.Count(heavy, bucket, 11));
  EXPECT_EQ(pairs.Row(1)[0], UINT16_MAX - 7);  // one of the eight, and the heavy one
  Add(&heavy, {0, 1}, 1);
  EXPECT_FALSE(pairs.Count(heavy, bucket, 11));

  WeightedTransactions few_pairs;
  Add(&few_pairs, {0, 1, 599}, 1);
  EXPECT_FALSE(pairs.Count(few_pairs, bucket, 600));
  EXPECT_FALSE(pairs.Count(few_pairs, bucket, 1));
}

}  // namespace

}  // namespace vexmor

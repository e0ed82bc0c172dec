// The examples' staging: rows record by record, each record's examples in
// the order found, through the runs that a small buffer forces.
#include "measure/example_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/interrupt.h"
#include "db/staging_file.h"
#include "test_util.h"

namespace vexmor {

namespace {

std::string StagedRows(const TempDir& dir, const std::string& prefix) {
  for (const std::string& name : ListDir(dir.path()))
    if (name.rfind(prefix, 0) == 0) return ReadFile(dir.File(name));
  return "<missing>";
}

// Entries take 8 bytes and the ID's: records 1 and 7 (one set) fill a
// 40-byte buffer together, 2 and 3 the next one, and 4 needs more than the
// buffer on its own.
TEST(ExampleRowsTest, StagedRecordByRecordInTheOrderFound) {
  TempDir dir;
  const std::string ids[] = {"1", "7", "2", "3", "4"};
  enum : ItemsetTree::Node { kA = 1, kB = 2, kC = 3, kD = 4 };
  ExampleRows examples(40);
  examples.Add(kA, ExampleRows::kRule, &ids[0]);
  examples.Add(kA, ExampleRows::kItemset, &ids[1]);
  examples.Add(kB, ExampleRows::kRule, &ids[2]);
  examples.Add(kD, ExampleRows::kRule, &ids[3]);
  examples.Add(kC, ExampleRows::kRule, &ids[4]);
  ASSERT_TRUE(examples.Start(dir.path()));
  examples.Take(kA, "taken back");
  ASSERT_TRUE(examples.Start(dir.path()));
  const struct {
    ItemsetTree::Node node;
    const char* transaction;
  } found[] = {{kA, "t1"},   {kB, "t2"}, {kC, "c1"}, {kD, "d1"},  {kA, nullptr},
               {kC, "c2;y"}, {kB, "t3"}, {kC, "c3"}, {kD, "\\N"}, {kC, "c4"}};
  for (const auto& f : found) examples.Take(f.node, f.transaction);

  ASSERT_TRUE(examples.Finish());
  StagingFile rules;
  StagingFile itemsets;
  ASSERT_TRUE(rules.Create(dir.path(), "rules"));
  ASSERT_TRUE(itemsets.Create(dir.path(), "sets"));
  const InterruptWatch watch;
  ASSERT_TRUE(examples.Write(&rules, &itemsets, watch));
  ASSERT_TRUE(rules.Close());
  ASSERT_TRUE(itemsets.Close());
  EXPECT_EQ(StagedRows(dir, "rules"),
            "1;t1\n1;\\N\n2;t2\n2;t3\n3;d1\n3;\\\\N\n4;c1\n4;c2\\;y\n4;c3\n4;c4\n");
  EXPECT_EQ(StagedRows(dir, "sets"), "7;t1\n7;\\N\n");
}

// Enough runs that one pass of the sort cannot deal them out (more than
// kFanOut + 1), found in a scrambled order: the rows come out as a stable
// sort of the examples by record says.
TEST(ExampleRowsTest, ManyRunsSortInSeveralPasses) {
  TempDir dir;
  constexpr int kRecords = 700;
  std::vector<std::string> ids;
  for (int r = 0; r < kRecords; ++r) ids.push_back("r" + std::to_string(r));
  ExampleRows examples(48);
  for (int r = 0; r < kRecords; ++r)
    examples.Add(static_cast<ItemsetTree::Node>(r + 1), ExampleRows::kRule, &ids[r]);
  ASSERT_TRUE(examples.Start(dir.path()));
  std::vector<std::string> expected(kRecords);
  unsigned seed = 7;
  for (int t = 0; t < 3 * kRecords; ++t) {
    seed = seed * 1103515245 + 12345;
    const int r = static_cast<int>((seed >> 8) % kRecords);
    const std::string transaction = "t" + std::to_string(t);
    examples.Take(static_cast<ItemsetTree::Node>(r + 1), transaction.c_str());
    expected[r] += ids[r] + ";" + transaction + "\n";
  }
  ASSERT_TRUE(examples.Finish());
  StagingFile rules;
  StagingFile itemsets;
  ASSERT_TRUE(rules.Create(dir.path(), "rules"));
  ASSERT_TRUE(itemsets.Create(dir.path(), "sets"));
  const InterruptWatch watch;
  ASSERT_TRUE(examples.Write(&rules, &itemsets, watch));
  ASSERT_TRUE(rules.Close());
  ASSERT_TRUE(itemsets.Close());
  std::string all;
  for (const std::string& rows : expected) all += rows;
  EXPECT_EQ(StagedRows(dir, "rules"), all);
}

}  // namespace

}  // namespace vexmor

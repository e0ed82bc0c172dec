#include "capture/transaction_block.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "capture/export_statements.h"
#include "db/database.h"
#include "db/query.h"
#include "test_util.h"

namespace vexmor {

namespace {

constexpr size_t kBlock = TransactionBlock::kCapacity;

// A capture of `count` transactions with IDs 1 to count; transaction 7's
// Packets_Count is NULL.
void AddTransactions(const std::string& capture, int count) {
  std::string sql = "BEGIN;";
  for (int id = 1; id <= count; ++id)
    sql += "INSERT INTO transactions VALUES(" + std::to_string(id) + ", 0, 0, " +
           std::to_string(id % 3) + ", 0, " + std::to_string(10 * id) + ", " +
           (id == 7 ? "NULL" : "1") + ");";
  Sql(capture, sql + "COMMIT;");
}

class TransactionBlockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeCapture(capture_);
    AddTransactions(capture_, 600);
    ASSERT_TRUE(database_.Open(capture_));
    ASSERT_TRUE(transactions_.Execute("%s", kTransactionSql));
  }

  // The item bytes placed with `row`, run after run.
  static std::string ItemsOf(const TransactionBlock& block, size_t row) {
    std::string items;
    block.ForEachItemRun(row, [&items](std::string_view run) { items.append(run); });
    return items;
  }

  static void Add(TransactionBlock* block, size_t row, const std::string& item) {
    block->AddItem(row, [&item](auto* sink) { sink->Write(item); });
  }

  TempDir dir_;
  std::string capture_ = dir_.File("capture.db");
  Database database_{""};
  Query transactions_{&database_};
};

// Blocks follow each other through the cursor, each holding only its own
// rows and IDs; a refill forgets the items of the rows it replaces.
TEST_F(TransactionBlockTest, FillTakesTheNextRowsAndReusesTheBlock) {
  TransactionBlock block;
  const size_t sizes[] = {kBlock, kBlock, 600 - 2 * kBlock, 0, 0};
  int first_id = 1;
  for (const size_t size : sizes) {
    for (size_t row = 0; row < block.size(); ++row) Add(&block, row, "stale ");
    ASSERT_EQ(block.Fill(&transactions_), size);
    ASSERT_EQ(block.size(), size);
    EXPECT_EQ(block.item_bytes(), 0u);
    for (size_t row = 0; row < size; ++row) {
      const int id = first_id + static_cast<int>(row);
      const std::string text = std::to_string(id);
      ASSERT_STREQ(block.Cell(row, 0), text.c_str());
      EXPECT_STREQ(block.Cell(row, 1), std::to_string(id % 3).c_str());
      EXPECT_STREQ(block.Cell(row, 2), std::to_string(10 * id).c_str());
      EXPECT_STREQ(block.Cell(row, 3), id == 7 ? nullptr : "1");
      EXPECT_EQ(block.Find(text.c_str()), static_cast<int>(row));
      EXPECT_EQ(ItemsOf(block, row), "");
    }
    // IDs of the block before and after, and IDs equal only as numbers.
    EXPECT_EQ(block.Find(std::to_string(first_id - 1).c_str()), -1);
    EXPECT_EQ(block.Find(std::to_string(first_id + static_cast<int>(size)).c_str()), -1);
    EXPECT_EQ(block.Find(("0" + std::to_string(first_id)).c_str()), -1);
    EXPECT_EQ(block.Find(nullptr), -1);
    first_id += static_cast<int>(size);
  }
}

// An ID held by two rows of one block finds the first; a NULL ID is never
// found.
TEST(TransactionBlockIdTest, FindAnswersTheFirstRowOfAnId) {
  TempDir dir;
  Sql(dir.File("ids.db"),
      "CREATE TABLE transactions(ID, First_Seen_s, First_Seen_us, Last_Seen_S, Last_Seen_uS, "
      "Bytes_Count, Packets_Count);"
      "INSERT INTO transactions VALUES(5, 0, 0, 0, 0, 1, 1);"
      "INSERT INTO transactions VALUES(NULL, 0, 0, 0, 0, 2, 1);"
      "INSERT INTO transactions VALUES(5, 0, 0, 0, 0, 3, 1);"
      "INSERT INTO transactions VALUES(6, 0, 0, 0, 0, 4, 1);");
  Database database("");
  ASSERT_TRUE(database.Open(dir.File("ids.db")));
  Query transactions(&database);
  ASSERT_TRUE(transactions.Execute("%s", kTransactionSql));
  TransactionBlock block;
  ASSERT_EQ(block.Fill(&transactions), 4u);
  EXPECT_EQ(block.Cell(1, 0), nullptr);
  EXPECT_EQ(block.Find("5"), 0);
  EXPECT_EQ(block.Find("6"), 3);
  EXPECT_EQ(block.Find(""), -1);
}

// The element rows of the last transaction of one block and the first of
// the next arrive mixed, as a live capture stores concurrent transactions:
// each row keeps its own items in the order they came, and the run cost
// (what item_bytes counts beside the bytes) is paid once per run: a row's
// consecutive items share one.
TEST_F(TransactionBlockTest, ItemsMixedOverTwoBlocksKeepTheirRowsAndOrder) {
  TransactionBlock older;
  TransactionBlock newer;
  ASSERT_EQ(older.Fill(&transactions_), kBlock);
  ASSERT_EQ(newer.Fill(&transactions_), kBlock);
  const size_t last = kBlock - 1;
  ASSERT_STREQ(older.Cell(last, 0), std::to_string(kBlock).c_str());
  ASSERT_STREQ(newer.Cell(0, 0), std::to_string(kBlock + 1).c_str());

  Add(&older, last, "a1 ");
  const size_t run_cost = older.item_bytes() - 3;
  EXPECT_GT(run_cost, 0u);
  Add(&older, last, "a2 ");  // the same run
  EXPECT_EQ(older.item_bytes(), 6 + run_cost);
  Add(&newer, 0, "b1 ");
  Add(&older, last - 1, "c1 ");  // another row between two of the last row's
  Add(&older, last, "a3 ");
  Add(&newer, 0, "b2 ");  // the other block's buffer: a4 continues a3's run
  Add(&older, last, "a4 ");
  EXPECT_EQ(ItemsOf(older, last), "a1 a2 a3 a4 ");
  EXPECT_EQ(ItemsOf(older, last - 1), "c1 ");
  EXPECT_EQ(ItemsOf(newer, 0), "b1 b2 ");
  EXPECT_EQ(ItemsOf(newer, 1), "");
  EXPECT_EQ(older.item_bytes(), 15 + 3 * run_cost);
  EXPECT_EQ(newer.item_bytes(), 6 + run_cost);

  ASSERT_EQ(older.Fill(&transactions_), 600 - 2 * kBlock);
  EXPECT_EQ(older.item_bytes(), 0u);
  EXPECT_EQ(newer.item_bytes(), 6 + run_cost);
}

// End to end over the same boundaries: the element rows of the last
// transaction of one block and the first of the next stored mixed, one row
// of the block beyond them stored among them, and then (second case) a row
// of the first block once its block has been written. The export stays on
// the merge (the late row is added to its line afterwards) and writes the lines
// that the same rows stored grouped give.
TEST(TransactionBlockExportTest, RowsMixedAcrossBlockBoundaries) {
  TempDir dir;
  const int last = static_cast<int>(kBlock);  // the last row of the first block
  using Element = std::pair<int, int>;        // transaction ID, Type_ID
  const std::vector<Element> mixed = {
      {last, 1},     {last + 1, 1},     {last, 2},
      {last + 1, 2}, {2 * last + 1, 1},  // the third block: the window moves on
      {last + 1, 3},                     // the second block, now the older one
      {last, 3},                         // the first block, written already: a late row
  };
  const struct {
    const char* name;
    size_t rows;  // of `mixed`
    bool late;    // the row is placed after the merge
  } cases[] = {
      {"mixed over two blocks", mixed.size() - 1, false},
      {"and a row after its block is written", mixed.size(), true},
  };
  for (const auto& c : cases) {
    const std::vector<Element> moved(mixed.begin(), mixed.begin() + c.rows);
    std::vector<Element> stored;
    for (int id = 1; id <= 3 * last; ++id) {
      if (id == last) stored.insert(stored.end(), moved.begin(), moved.end());
      for (int type = 1; type <= 3; ++type)
        if (std::find(moved.begin(), moved.end(), Element(id, type)) == moved.end() && id != last &&
            id != last + 1)
          stored.emplace_back(id, type);
    }
    std::vector<Element> grouped = stored;
    std::stable_sort(grouped.begin(), grouped.end(),
                     [](const Element& a, const Element& b) { return a.first < b.first; });
    for (const auto& [name, elements] :
         {std::make_pair("grouped.db", grouped), std::make_pair("mixed.db", stored)}) {
      std::string sql = "BEGIN;";
      for (const auto& [id, type] : elements)
        sql += "INSERT INTO Elements VALUES(" + std::to_string(id) + ", " + std::to_string(type) +
               ", 'v" + std::to_string(id) + "');";
      std::remove(dir.File(name).c_str());
      MakeCapture(dir.File(name));
      AddTransactions(dir.File(name), 3 * last);
      Sql(dir.File(name), sql + "COMMIT;");
    }
    const RunResult grouped_run = RunVexmor({"e", "grouped.db", "grouped.txt"}, dir.path());
    const RunResult run = RunVexmor({"e", "mixed.db", "mixed.txt"}, dir.path());
    ASSERT_EQ(grouped_run.status, 0) << grouped_run.err;
    EXPECT_EQ(run.status, 0) << c.name << run.err;
    EXPECT_EQ(run.out.find("sorting them"), std::string::npos) << c.name << run.out;
    EXPECT_EQ(run.out.find("stored after their transaction's place") != std::string::npos, c.late)
        << c.name << run.out;
    EXPECT_TRUE(ReadFile(dir.File("mixed.txt")) == ReadFile(dir.File("grouped.txt"))) << c.name;
    std::remove(dir.File("grouped.txt").c_str());
    std::remove(dir.File("mixed.txt").c_str());
  }
}

// The two blocks hold at most 4 MiB of items and runs: one transaction whose
// items stay a little under that is exported by the merge, one a little
// over it by the sorted way, and both files are the same lines.
TEST(TransactionBlockExportTest, ItemsBeyondTheWindowsBudgetTakeTheSortedWay) {
  TempDir dir;
  const std::string value(100, 'v');  // "IP.proto:<value> ": 110 bytes an item
  const struct {
    int items;
    const char* way;
  } cases[] = {
      {(4 << 20) / 110 - 100, "merge"},
      {(4 << 20) / 110 + 100, "sorted"},
  };
  for (const auto& c : cases) {
    std::string elements;
    for (int i = 0; i < c.items; ++i) elements += "2;1;" + value + "\n";
    WriteFile(dir.File("elements.txt"), elements);
    const std::string capture = dir.File("capture.db");
    std::remove(capture.c_str());
    MakeCapture(capture);
    AddTransactions(capture, 3);
    Sql(capture, "COPY Elements FROM '" + dir.File("elements.txt") + "' USING DELIMITERS ';';");
    std::remove(dir.File("tx.txt").c_str());
    const RunResult run = RunVexmor({"e", "capture.db", "tx.txt"}, dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.find("sorting them") != std::string::npos ? "sorted" : "merge",
              std::string(c.way))
        << c.items << run.out;
    std::string items;
    for (int i = 0; i < c.items; ++i) items += "IP.proto:" + value + " ";
    const std::string lines = ReadFile(dir.File("tx.txt"));
    const size_t second = lines.find('\n') + 1;
    EXPECT_TRUE(lines.compare(second, lines.find('\n', second) - second,
                              "Packet.det:2 Packet.byt:20 Packet.pkt:1 Packet.bpp:20 " + items) ==
                0)
        << c.items;
  }
}

}  // namespace

}  // namespace vexmor

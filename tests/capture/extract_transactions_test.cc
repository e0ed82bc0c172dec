#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <utility>

#include "test_util.h"

namespace vexmor {

namespace {

class ExtractTransactionsTest : public ::testing::Test {
 protected:
  void SetUp() override { MakeCapture(capture_); }

  RunResult Export() { return RunVexmor({"e", "capture.db", "tx.txt"}, dir_.path()); }

  // One export of the given rows; returns the transaction file.
  std::string ExportOf(const std::string& sql) {
    Sql(capture_, sql);
    const RunResult run = Export();
    EXPECT_EQ(run.status, 0) << run.err;
    return ReadFile(dir_.File("tx.txt"));
  }

  TempDir dir_;
  std::string capture_ = dir_.File("capture.db");
};

TEST_F(ExtractTransactionsTest, WorkedLine) {
  Sql(capture_,
      "INSERT INTO transactions VALUES(1, 100, 250000, 103, 250000, 1234, 7);"
      "INSERT INTO Elements VALUES(1, 1, '6');"
      "INSERT INTO Elements VALUES(1, 2, '80');");
  const RunResult run = Export();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Exporting...\ntransactions: 1\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(ReadFile(dir_.File("tx.txt")),
            "Packet.det:3 Packet.byt:1230 Packet.pkt:7 Packet.bpp:170 IP.proto:6 "
            "TCP.dport:80 \n");
}

TEST_F(ExtractTransactionsTest, PacketItemsAndTokens) {
  const struct {
    const char* rows;
    const char* line;
  } cases[] = {
      {"INSERT INTO transactions VALUES(1, NULL, 0, 5, 0, 100, 2);",
       "Packet.det: Packet.byt:100 Packet.pkt:2 Packet.bpp:50 \n"},
      {"INSERT INTO transactions VALUES(1, 0, 0, 0, 0, 9, 1);",
       "Packet.det:0 Packet.byt:0 Packet.pkt:1 Packet.bpp:0 \n"},
      {"INSERT INTO transactions VALUES(1, 0, 0, 0, 0, -15, 1);",
       "Packet.det:0 Packet.byt:-10 Packet.pkt:1 Packet.bpp:-10 \n"},
      // An end stored before the start: the duration rounds as the engine
      // rounds it, and one that rounds to zero is 0, never -0.
      {"INSERT INTO transactions VALUES(1, 10, 500000, 10, 200000, 10, 1);",
       "Packet.det:0 Packet.byt:10 Packet.pkt:1 Packet.bpp:10 \n"},
      {"INSERT INTO transactions VALUES(1, 10, 900000, 10, 200000, 10, 1);",
       "Packet.det:-1 Packet.byt:10 Packet.pkt:1 Packet.bpp:10 \n"},
      {"INSERT INTO transactions VALUES(1, 12, 0, 10, 0, 10, 1);",
       "Packet.det:-2 Packet.byt:10 Packet.pkt:1 Packet.bpp:10 \n"},
      {"INSERT INTO transactions VALUES(1, 0, 0, 0, 0, 1000, 17);",
       "Packet.det:0 Packet.byt:1000 Packet.pkt:17 Packet.bpp:50 \n"},
      {"INSERT INTO transactions VALUES(1, 0, 0, 0, 0, 1000, 0);",
       "Packet.det:0 Packet.byt:1000 Packet.pkt:0 Packet.bpp: \n"},
      {"INSERT INTO transactions VALUES(1, 0, 0, 0, 0, NULL, 4);",
       "Packet.det:0 Packet.byt: Packet.pkt:4 Packet.bpp: \n"},
      {"INSERT INTO transactions VALUES(1, 0, 0, 0, 0, 1000, NULL);",
       "Packet.det:0 Packet.byt:1000 Packet.pkt: Packet.bpp: \n"},
      {"INSERT INTO transactions VALUES(1, 0, 0, 0, 0, 10, 1);"
       "INSERT INTO Elements VALUES(1, 99, 'v');"
       "INSERT INTO Elements VALUES(1, 1, NULL);"
       "INSERT INTO Elements VALUES(1, 2, 'a:b.c');",
       "Packet.det:0 Packet.byt:10 Packet.pkt:1 Packet.bpp:10 .:v IP.proto: "
       "TCP.dport:a:b.c \n"},
  };
  for (const auto& c : cases) {
    Sql(capture_, "DELETE FROM transactions; DELETE FROM Elements;");
    std::remove(dir_.File("tx.txt").c_str());
    EXPECT_EQ(ExportOf(c.rows), c.line) << c.rows;
  }
}

TEST_F(ExtractTransactionsTest, EmptyCaptureLeavesTheFileAsItWas) {
  RunResult run = Export();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Exporting...\ntransactions: 0\n");
  EXPECT_EQ(ReadFile(dir_.File("tx.txt")), "");
  WriteFile(dir_.File("tx.txt"), "kept");
  run = Export();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(ReadFile(dir_.File("tx.txt")), "kept");
}

TEST_F(ExtractTransactionsTest, SecondRunAppends) {
  WriteFile(dir_.File("tx.txt"), "earlier");
  const std::string once = "Packet.det:0 Packet.byt:10 Packet.pkt:1 Packet.bpp:10 UDP.len:8 \n";
  EXPECT_EQ(ExportOf("INSERT INTO transactions VALUES(1, 0, 0, 0, 0, 10, 1);"
                     "INSERT INTO Elements VALUES(1, 3, '8');"),
            "earlier" + once);
  const RunResult run = Export();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "Exporting (appending to 'tx.txt', which already holds " +
                         std::to_string(7 + once.size()) + " bytes)...\ntransactions: 1\n");
  EXPECT_EQ(ReadFile(dir_.File("tx.txt")), "earlier" + once + once);
}

TEST_F(ExtractTransactionsTest, ProgressEveryFiftyThousandTransactions) {
  std::string rows;
  for (int id = 1; id <= 50000; ++id) rows += std::to_string(id) + ";0;0;0;0;10;1\n";
  WriteFile(dir_.File("rows.txt"), rows);
  Sql(capture_, "COPY transactions FROM '" + dir_.File("rows.txt") +
                    "' USING DELIMITERS ';'; DELETE FROM transactions WHERE ID = 50000;");
  RunResult run = Export();
  EXPECT_EQ(run.out, "Exporting...\ntransactions: 49999\n");
  Sql(capture_, "INSERT INTO transactions VALUES(50000, 0, 0, 0, 0, 10, 1);");
  std::remove(dir_.File("tx.txt").c_str());
  run = Export();
  EXPECT_EQ(run.out, "Exporting...\n50000...\ntransactions: 50000\n");
}

// Element rows as (Trans_ID, Type_ID, Value) SQL literals.
struct ElementRow {
  std::string owner;
  int type;
  std::string value;
};

std::string InsertElements(const std::vector<ElementRow>& rows) {
  std::string sql = "BEGIN;";
  for (const ElementRow& row : rows)
    sql += "INSERT INTO Elements VALUES(" + row.owner + ", " + std::to_string(row.type) + ", '" +
           row.value + "');";
  return sql + "COMMIT;";
}

std::string InsertTransactions(int count) {
  std::string sql = "BEGIN;";
  for (int id = 1; id <= count; ++id)
    sql += "INSERT INTO transactions VALUES(" + std::to_string(id) + ", 0, 0, 0, 0, " +
           std::to_string(10 * id) + ", 1);";
  return sql + "COMMIT;";
}

// Three element rows for each of `count` transactions, per transaction in
// the order a, b, c; `order` says in which order the rows are stored. Each
// value is padded to `width` bytes.
enum class Layout { kGrouped, kMixedWindows, kFarRows, kReversedGroups };
std::vector<ElementRow> ElementsOf(int count, Layout order, size_t width = 0) {
  std::vector<ElementRow> rows;
  const auto add = [&rows, width](int id, int item) {
    std::string value = std::string(1, "abc"[item]) + std::to_string(id);
    if (value.size() < width) value.append(width - value.size(), '.');
    rows.push_back({std::to_string(id), 1 + item, value});
  };
  constexpr int kWindow = 50;
  for (int first = 1; first <= count; first += kWindow) {
    const int last = std::min(count, first + kWindow - 1);
    for (int item = 0; item < 3; ++item) {
      if (order == Layout::kMixedWindows) {
        // The rows of concurrent transactions interleave, as a live capture
        // writes them; each transaction's own rows keep their order.
        for (int id = first; id <= last; ++id) add(id, item);
      }
    }
  }
  if (order == Layout::kMixedWindows) return rows;
  for (int id = 1; id <= count; ++id)
    for (int item = 0; item < 3; ++item) add(id, item);
  if (order == Layout::kReversedGroups) {
    std::vector<ElementRow> reversed;
    for (size_t group = rows.size(); group > 0; group -= 3)
      reversed.insert(reversed.end(), rows.begin() + group - 3, rows.begin() + group);
    return reversed;
  }
  if (order == Layout::kFarRows) {
    // The rows c of every 125th transaction, the first one included, and
    // of the last one (whose line ends the file), stored after all the
    // others, as a live capture stores the late observations of long flows.
    std::vector<ElementRow> near;
    std::vector<ElementRow> far;
    for (size_t at = 0; at < rows.size(); ++at)
      (at % 375 == 2 || at + 1 == rows.size() ? far : near).push_back(rows[at]);
    near.insert(near.end(), far.begin(), far.end());
    return near;
  }
  return rows;
}

// The warnings of an export of `items` items of `width` bytes.
std::string WarningsOf(size_t items, size_t width) {
  if (width + 10 <= 256) return "";
  return "Warning: " + std::to_string(items) +
         " items are longer than 256 bytes; apriori cuts such an item, which then "
         "cannot come back whole\n";
}

// The way an export took, from its status lines.
std::string WayOf(const RunResult& run) {
  if (run.out.find("sorting them") != std::string::npos) return "sorted";
  if (run.out.find("adding them") != std::string::npos) return "inserted";
  return "merge";
}

// Rows mixed over concurrent transactions stay within the merge's window;
// rows stored after their transaction's place are inserted into their lines while
// they fit its budget; the sorted way takes the rest.
TEST_F(ExtractTransactionsTest, EveryLayoutExportsLikeTheGroupedOne) {
  // More transactions than one block of the merge holds.
  constexpr int kCount = 2500;
  Sql(capture_, InsertTransactions(kCount));
  const struct {
    Layout layout;
    size_t width;
    const char* way;
  } cases[] = {
      {Layout::kMixedWindows, 0, "merge"},       {Layout::kFarRows, 0, "inserted"},
      {Layout::kFarRows, 1000, "inserted"},      {Layout::kReversedGroups, 0, "inserted"},
      {Layout::kReversedGroups, 1000, "sorted"},
  };
  for (const auto& c : cases) {
    Sql(capture_, "DELETE FROM Elements;");
    std::remove(dir_.File("tx.txt").c_str());
    const std::string grouped =
        ExportOf(InsertElements(ElementsOf(kCount, Layout::kGrouped, c.width)));
    ASSERT_NE(grouped.find(" UDP.len:c2500"), std::string::npos);
    std::remove(dir_.File("tx.txt").c_str());
    Sql(capture_, "DELETE FROM Elements;" + InsertElements(ElementsOf(kCount, c.layout, c.width)));
    const RunResult run = Export();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(WithoutClock(run.err), WarningsOf(3 * kCount, c.width));
    EXPECT_TRUE(ReadFile(dir_.File("tx.txt")) == grouped) << c.way << " " << c.width;
    EXPECT_EQ(WayOf(run), c.way) << c.width;
  }
}

TEST_F(ExtractTransactionsTest, LinesFollowTheStoredOrderOfTransactions) {
  const std::string line = "Packet.det:0 Packet.byt:10 Packet.pkt:1 Packet.bpp:10 ";
  // Without an INTEGER PRIMARY KEY, descending IDs stay in stored order.
  Sql(capture_,
      "DROP TABLE transactions;"
      "CREATE TABLE transactions(ID, First_Seen_s, First_Seen_us, Last_Seen_S, "
      "Last_Seen_uS, Bytes_Count, Packets_Count);"
      "INSERT INTO transactions VALUES(3, 0, 0, 0, 0, 10, 1);"
      "INSERT INTO transactions VALUES(2, 0, 0, 0, 0, 10, 1);"
      "INSERT INTO transactions VALUES(1, 0, 0, 0, 0, 10, 1);");
  const struct {
    std::vector<ElementRow> rows;
    std::string file;
  } cases[] = {
      {{{"3", 1, "x"}, {"2", 1, "y"}, {"2", 2, "z"}, {"1", 3, "w"}},
       line + "IP.proto:x \n" + line + "IP.proto:y TCP.dport:z \n" + line + "UDP.len:w \n"},
      {{{"3", 1, "x"}, {"1", 1, "y"}, {"2", 2, "z"}, {"2", 3, "w"}},
       line + "IP.proto:x \n" + line + "TCP.dport:z UDP.len:w \n" + line + "IP.proto:y \n"},
  };
  for (const auto& c : cases) {
    Sql(capture_, "DELETE FROM Elements;");
    std::remove(dir_.File("tx.txt").c_str());
    EXPECT_EQ(ExportOf(InsertElements(c.rows)), c.file);
  }
}

// Long runs of transactions without element rows move the merge's window
// on; they are no reason to index.
TEST_F(ExtractTransactionsTest, TransactionsWithoutElementRowsNeedNoIndex) {
  Sql(capture_, InsertTransactions(1500));
  const RunResult run = [&] {
    Sql(capture_, InsertElements({{"1", 1, "first"}, {"1500", 2, "last"}}));
    return Export();
  }();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Exporting...\ntransactions: 1500\n");
  const std::string file = ReadFile(dir_.File("tx.txt"));
  EXPECT_EQ(file.substr(0, file.find('\n')),
            "Packet.det:0 Packet.byt:10 Packet.pkt:1 Packet.bpp:10 IP.proto:first ");
  EXPECT_EQ(file.substr(file.rfind('\n', file.size() - 2) + 1),
            "Packet.det:0 Packet.byt:15000 Packet.pkt:1 Packet.bpp:15000 TCP.dport:last \n");
}

// Rows of no transaction are late rows of the merge, left over when the
// late rows are inserted; with a transaction of more items than the window holds,
// the sorted way skips them.
TEST_F(ExtractTransactionsTest, RowsOfNoTransactionAreSkippedAndCounted) {
  Sql(capture_,
      "INSERT INTO transactions VALUES(2, 0, 0, 0, 0, 10, 1);"
      "INSERT INTO transactions VALUES(7, 0, 0, 0, 0, 10, 1);"
      "INSERT INTO transactions VALUES(9, 0, 0, 0, 0, 10, 1);");
  const std::vector<ElementRow> rows = {
      {"1", 1, "orphan"},   {"2", 1, "two"},   {"'07'", 1, "orphan"}, {"NULL", 1, "orphan"},
      {"7", 99, "untyped"}, {"7", 2, "seven"}, {"8", 1, "orphan"},
  };
  const std::string line = "Packet.det:0 Packet.byt:10 Packet.pkt:1 Packet.bpp:10 ";
  const std::string wide(1500, 'w');
  for (const int wide_rows : {1, 3000}) {
    std::remove(dir_.File("tx.txt").c_str());
    std::vector<ElementRow> stored = rows;
    std::string last = line;
    for (int row = 0; row < wide_rows; ++row) {
      stored.push_back({"9", 3, wide});
      last += "UDP.len:" + wide + " ";
    }
    Sql(capture_, "DELETE FROM Elements;" + InsertElements(stored));
    const RunResult run = Export();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(WayOf(run), wide_rows == 1 ? "inserted" : "sorted");
    EXPECT_TRUE(ReadFile(dir_.File("tx.txt")) ==
                line + "IP.proto:two \n" + line + ".:untyped TCP.dport:seven \n" + last + "\n");
    EXPECT_TRUE(HasWarningLine(run.err, "4 element rows of 'capture.db' name no transaction"))
        << run.err;
    EXPECT_TRUE(HasWarningLine(run.err,
                               "1 element rows of 'capture.db' have a Type_ID "
                               "without a Field_Type row"))
        << run.err;
    EXPECT_TRUE(HasWarningLine(run.err, std::to_string(wide_rows) + " items are longer"))
        << run.err;
  }
}

// The status line ends whatever the path's length (up to the system's limit).
TEST_F(ExtractTransactionsTest, TheAppendNoticeEndsForTheLongestPath) {
  std::string path;
  for (int i = 0; i < 2040; ++i) path += "./";
  path += "tx.txt";
  WriteFile(dir_.File("tx.txt"), "old line\n");
  const RunResult run = RunVexmor({"e", "capture.db", path}, dir_.path());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.out == "Exporting (appending to '" + path +
                             "', which already holds 9 bytes)...\ntransactions: 0\n");
}

// One element row of the first transaction, stored after all the others
// (or in the middle, so that the rows after it outgrow the late rows'
// budget), is found out when every line has been written (more than the
// file's buffer holds, so most reached the file): the export inserts it into
// its line, or takes the lines back and writes them again, after the old
// content only.
TEST_F(ExtractTransactionsTest, ASecondExportAppendsAfterTheOldContentOnly) {
  Sql(capture_, InsertTransactions(2500));
  const std::vector<ElementRow> rows = ElementsOf(2500, Layout::kGrouped, 1000);
  const ElementRow late = {"1", 1, "late"};
  std::vector<ElementRow> in_place = rows;
  in_place.insert(in_place.begin() + 3, late);
  const std::string expected = ExportOf(InsertElements(in_place));
  const struct {
    size_t late_at;
    const char* status;
  } cases[] = {
      {rows.size(),
       "Element rows stored after their transaction's place; adding them to their "
       "lines...\n"},
      {rows.size() / 2, "Element rows not stored by transaction; sorting them...\n"},
  };
  for (const auto& c : cases) {
    std::vector<ElementRow> stored = rows;
    stored.insert(stored.begin() + c.late_at, late);
    Sql(capture_, "DELETE FROM Elements;" + InsertElements(stored));
    WriteFile(dir_.File("tx.txt"), "old line\nwithout end");
    const RunResult run = Export();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Exporting (appending to 'tx.txt', which already holds 20 bytes)...\n" +
                           std::string(c.status) + "transactions: 2500\n");
    EXPECT_TRUE(ReadFile(dir_.File("tx.txt")) == "old line\nwithout end" + expected);
  }
}

// A pipe cannot take lines back: the lines go through a spool, into which
// late rows are inserted and which is cut back when the layout is beyond
// the merge's window; the pipe gets each line once.
TEST_F(ExtractTransactionsTest, AnOutputThatCannotBeCutBackGetsExactLines) {
  Sql(capture_, InsertTransactions(2500));
  // More than a pipe holds: the export waits for the reader, so the reader
  // has the pipe open before the export closes it.
  ASSERT_EQ(mkfifo(dir_.File("fifo").c_str(), 0600), 0);
  const struct {
    Layout layout;
    size_t width;
    const char* way;
  } cases[] = {
      {Layout::kGrouped, 0, "merge"},
      {Layout::kFarRows, 0, "inserted"},
      {Layout::kReversedGroups, 1000, "sorted"},
  };
  for (const auto& c : cases) {
    std::remove(dir_.File("tx.txt").c_str());
    Sql(capture_, "DELETE FROM Elements;");
    const std::string grouped =
        ExportOf(InsertElements(ElementsOf(2500, Layout::kGrouped, c.width)));
    Sql(capture_, "DELETE FROM Elements;" + InsertElements(ElementsOf(2500, c.layout, c.width)));
    std::string received;
    std::thread reader([&] { received = ReadFile(dir_.File("fifo")); });
    const RunResult run = RunVexmor({"e", "capture.db", "fifo"}, dir_.path());
    reader.join();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(received == grouped) << c.way;
    EXPECT_EQ(WayOf(run), c.way);
  }
}

// A view has no rowid; a NULL ID names no transaction. Neither confuses the
// insertion of late rows, which finds each line by its place among the
// IDs, nor the sorted way, which gives each element row the line of its
// transaction's place among the IDs.
TEST_F(ExtractTransactionsTest, ATransactionsViewExportsLikeATable) {
  // Values wide enough that reversed rows outgrow the second merge.
  constexpr int kCount = 1200;
  constexpr size_t kWidth = 1500;
  // Without an INTEGER PRIMARY KEY, an ID can be NULL.
  Sql(capture_,
      "DROP TABLE transactions;"
      "CREATE TABLE transactions(ID, First_Seen_s, First_Seen_us, Last_Seen_S, "
      "Last_Seen_uS, Bytes_Count, Packets_Count);"
      "INSERT INTO transactions VALUES(NULL, 0, 0, 0, 0, 70, 1);" +
          InsertTransactions(kCount) + "INSERT INTO transactions VALUES(NULL, 0, 0, 0, 0, 80, 1);");
  const std::string grouped =
      ExportOf(InsertElements(ElementsOf(kCount, Layout::kGrouped, kWidth)));
  Sql(capture_,
      "CREATE TABLE stored AS SELECT * FROM transactions; DROP TABLE transactions;"
      "CREATE VIEW transactions AS SELECT * FROM stored;");
  const std::pair<Layout, const char*> cases[] = {
      {Layout::kGrouped, "merge"},
      {Layout::kFarRows, "inserted"},
      {Layout::kReversedGroups, "sorted"},
  };
  for (const auto& [layout, way] : cases) {
    std::remove(dir_.File("tx.txt").c_str());
    Sql(capture_, "DELETE FROM Elements;" + InsertElements(ElementsOf(kCount, layout, kWidth)));
    const RunResult run = Export();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(WithoutClock(run.err), WarningsOf(3 * kCount, kWidth));
    EXPECT_TRUE(ReadFile(dir_.File("tx.txt")) == grouped) << static_cast<int>(layout);
    EXPECT_EQ(WayOf(run), way);
  }
}

// A transaction of more element rows than the merge's window holds takes
// the sorted way, which streams it.
TEST_F(ExtractTransactionsTest, AHugeTransactionStreamsThroughTheSort) {
  constexpr int kRows = 1000000;
  const std::string head = "Packet.det:0 Packet.byt:10 Packet.pkt:1 Packet.bpp:10 ";
  std::string rows = "1;1;first\n";
  std::string line = head + "IP.proto:first \n" + head;
  for (int row = 0; row < kRows; ++row) {
    const std::string value = std::to_string(row);
    rows += "2;" + std::to_string(1 + row % 3) + ";" + value + "\n";
    line += std::string(row % 3 == 0   ? "IP.proto:"
                        : row % 3 == 1 ? "TCP.dport:"
                                       : "UDP.len:") +
            value + " ";
  }
  rows += "3;2;last\n";
  line += "\n" + head + "TCP.dport:last \n";
  WriteFile(dir_.File("elements.txt"), rows);
  Sql(capture_,
      "INSERT INTO transactions VALUES(1, 0, 0, 0, 0, 10, 1);"
      "INSERT INTO transactions VALUES(2, 0, 0, 0, 0, 10, 1);"
      "INSERT INTO transactions VALUES(3, 0, 0, 0, 0, 10, 1);"
      "COPY Elements FROM '" +
          dir_.File("elements.txt") + "' USING DELIMITERS ';';");
  const RunResult run = Export();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("sorting them"), std::string::npos) << run.out;
  EXPECT_TRUE(ReadFile(dir_.File("tx.txt")) == line);
}

// Short items of two transactions in strict turn make one run each, which
// outweighs the item: the window counts the runs too, so such a capture
// takes the sorted way long before its items alone fill the window.
TEST_F(ExtractTransactionsTest, MixedShortItemsCountTheirRunsAgainstTheWindow) {
  constexpr int kRows = 400000;
  const std::string head = "Packet.det:0 Packet.byt:10 Packet.pkt:1 Packet.bpp:10 ";
  std::string rows;
  std::string items;
  for (int row = 0; row < kRows; ++row) rows += row % 2 == 0 ? "1;1;\n" : "2;1;\n";
  for (int row = 0; row < kRows / 2; ++row) items += "IP.proto: ";
  WriteFile(dir_.File("elements.txt"), rows);
  Sql(capture_,
      "INSERT INTO transactions VALUES(1, 0, 0, 0, 0, 10, 1);"
      "INSERT INTO transactions VALUES(2, 0, 0, 0, 0, 10, 1);"
      "COPY Elements FROM '" +
          dir_.File("elements.txt") + "' USING DELIMITERS ';';");
  const RunResult run = Export();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("sorting them"), std::string::npos) << run.out;
  EXPECT_TRUE(ReadFile(dir_.File("tx.txt")) == head + items + "\n" + head + items + "\n");
}

}  // namespace

}  // namespace vexmor

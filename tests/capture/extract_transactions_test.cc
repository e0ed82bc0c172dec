#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <thread>

#include "test_util.h"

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
  EXPECT_EQ(Export().status, 0);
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
    sql += "INSERT INTO Elements VALUES(" + row.owner + ", " + std::to_string(row.type) +
           ", '" + row.value + "');";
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
enum class Layout { kGrouped, kMixedWindows, kReversedGroups };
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
  return rows;
}

TEST_F(ExtractTransactionsTest, EveryLayoutExportsLikeTheGroupedOne) {
  // More transactions than one block of the merge holds.
  constexpr int kCount = 2500;
  Sql(capture_, InsertTransactions(kCount));
  const std::string grouped = ExportOf(InsertElements(ElementsOf(kCount, Layout::kGrouped)));
  ASSERT_NE(grouped.find("IP.proto:a2500 TCP.dport:b2500 UDP.len:c2500 \n"),
            std::string::npos);
  for (Layout layout : {Layout::kMixedWindows, Layout::kReversedGroups}) {
    std::remove(dir_.File("tx.txt").c_str());
    Sql(capture_, "DELETE FROM Elements;");
    const RunResult run = [&] {
      Sql(capture_, InsertElements(ElementsOf(kCount, layout)));
      return Export();
    }();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReadFile(dir_.File("tx.txt")), grouped) << static_cast<int>(layout);
    // Rows mixed over concurrent transactions need no index.
    EXPECT_EQ(run.out.find("indexing") == std::string::npos, layout == Layout::kMixedWindows)
        << run.out;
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

TEST_F(ExtractTransactionsTest, RowsOfNoTransactionAreSkippedAndCounted) {
  Sql(capture_,
      "INSERT INTO transactions VALUES(2, 0, 0, 0, 0, 10, 1);"
      "INSERT INTO transactions VALUES(7, 0, 0, 0, 0, 10, 1);");
  const std::vector<ElementRow> rows = {
      {"1", 1, "orphan"},     {"2", 1, "two"},  {"'07'", 1, "orphan"}, {"NULL", 1, "orphan"},
      {"7", 99, "untyped"}, {"7", 2, "seven"}, {"8", 1, "orphan"},
  };
  const std::string line = "Packet.det:0 Packet.byt:10 Packet.pkt:1 Packet.bpp:10 ";
  Sql(capture_, InsertElements(rows));
  const RunResult run = Export();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFile(dir_.File("tx.txt")),
            line + "IP.proto:two \n" + line + ".:untyped TCP.dport:seven \n");
  EXPECT_TRUE(HasWarningLine(run.err, "4 element rows of 'capture.db' name no transaction"))
      << run.err;
  EXPECT_TRUE(HasWarningLine(run.err, "1 element rows of 'capture.db' have a Type_ID "
                                      "without a Field_Type row")) << run.err;
}

// One element row of the first transaction, stored after all the others,
// is found out only when every line has been written (more than the file's
// buffer holds, so most reached the file): the export takes them back and
// goes the indexed way, after the old content only.
TEST_F(ExtractTransactionsTest, AnIndexedExportAppendsAfterTheOldContentOnly) {
  Sql(capture_, InsertTransactions(2500));
  std::vector<ElementRow> rows = ElementsOf(2500, Layout::kGrouped, 500);
  const ElementRow late = {"1", 1, "late"};
  std::vector<ElementRow> in_place = rows;
  in_place.insert(in_place.begin() + 3, late);
  const std::string expected = ExportOf(InsertElements(in_place));
  rows.push_back(late);
  Sql(capture_, "DELETE FROM Elements;" + InsertElements(rows));
  WriteFile(dir_.File("tx.txt"), "old line\nwithout end");
  const RunResult run = Export();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Exporting...\nElement rows not stored by transaction; "
                     "indexing them...\ntransactions: 2500\n");
  EXPECT_EQ(ReadFile(dir_.File("tx.txt")), "old line\nwithout end" + expected);
}

// A pipe cannot take lines back: the lines go through a spool, which is cut
// back when the layout is beyond the merge's window and indexed; the pipe
// gets each line once.
TEST_F(ExtractTransactionsTest, AnOutputThatCannotBeCutBackGetsExactLines) {
  Sql(capture_, InsertTransactions(2500));
  const std::string grouped = ExportOf(InsertElements(ElementsOf(2500, Layout::kGrouped)));
  // More than a pipe holds: the export waits for the reader, so the reader
  // has the pipe open before the export closes it.
  ASSERT_EQ(mkfifo(dir_.File("fifo").c_str(), 0600), 0);
  for (Layout layout : {Layout::kGrouped, Layout::kReversedGroups}) {
    Sql(capture_, "DELETE FROM Elements;" + InsertElements(ElementsOf(2500, layout)));
    std::string received;
    std::thread reader([&] { received = ReadFile(dir_.File("fifo")); });
    const RunResult run = RunVexmor({"e", "capture.db", "fifo"}, dir_.path());
    reader.join();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(received, grouped);
    EXPECT_EQ(run.out.find("indexing") != std::string::npos,
              layout == Layout::kReversedGroups) << run.out;
  }
}

}  // namespace

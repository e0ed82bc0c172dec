#include <gtest/gtest.h>

#include <sys/stat.h>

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

TEST_F(ExtractTransactionsTest, LineEndsInsideValuesBecomeSpaces) {
  Sql(capture_,
      "INSERT INTO transactions VALUES(1, 0, 0, 0, 0, 10, 1);"
      "INSERT INTO Elements VALUES(1, 1, 'a\nb\r\nc');"
      "INSERT INTO Elements VALUES(1, 2, 'x y');"
      "INSERT INTO Elements VALUES(1, 3, 'plain');");
  const RunResult run = Export();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(ReadFile(dir_.File("tx.txt")),
            "Packet.det:0 Packet.byt:10 Packet.pkt:1 Packet.bpp:10 IP.proto:a b  c "
            "TCP.dport:x y UDP.len:plain \n");
  EXPECT_TRUE(HasWarningLine(run.err, "2 names or values held spaces or line ends"))
      << run.err;
}

TEST_F(ExtractTransactionsTest, OrphanElementRowsAreSkippedAndCounted) {
  Sql(capture_,
      "INSERT INTO transactions VALUES(2, 0, 0, 0, 0, 10, 1);"
      "INSERT INTO transactions VALUES(4, 0, 0, 0, 0, 10, 1);"
      "INSERT INTO Elements VALUES(1, 1, 'orphan');"
      "INSERT INTO Elements VALUES(2, 1, 'two');"
      "INSERT INTO Elements VALUES(3, 1, 'orphan');"
      "INSERT INTO Elements VALUES(NULL, 1, 'orphan');"
      "INSERT INTO Elements VALUES(4, 2, 'four');");
  const RunResult run = Export();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFile(dir_.File("tx.txt")),
            "Packet.det:0 Packet.byt:10 Packet.pkt:1 Packet.bpp:10 IP.proto:two \n"
            "Packet.det:0 Packet.byt:10 Packet.pkt:1 Packet.bpp:10 TCP.dport:four \n");
  EXPECT_TRUE(HasWarningLine(run.err, "3 element rows of 'capture.db' belong to no "
                                      "transaction")) << run.err;
}

TEST_F(ExtractTransactionsTest, ElementsThatCannotBePlacedFailTheExport) {
  Sql(capture_,
      "INSERT INTO transactions VALUES(1, 0, 0, 0, 0, 10, 1);"
      "INSERT INTO transactions VALUES(2, 0, 0, 0, 0, 10, 1);"
      "INSERT INTO Elements VALUES(2, 1, 'two');"
      "INSERT INTO Elements VALUES(1, 1, 'one');"
      "INSERT INTO Elements VALUES(7, 1, 'seven');");
  const RunResult run = Export();
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(ReadFile(dir_.File("tx.txt")),
            "Packet.det:0 Packet.byt:10 Packet.pkt:1 Packet.bpp:10 \n"
            "Packet.det:0 Packet.byt:10 Packet.pkt:1 Packet.bpp:10 IP.proto:two \n");
  EXPECT_TRUE(HasWarningLine(run.err, "1 element rows")) << run.err;
  EXPECT_TRUE(HasErrorLine(run.err, "1 element rows of 'capture.db' were not exported"))
      << run.err;
}

}  // namespace

// The reading of a capture holds a bounded amount of a transaction at once,
// however many element rows it has: e, m and f on a transaction of 1,048,576
// element rows (a line of 48 MB) stay within 32 MiB.
#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "test_util.h"

namespace vexmor {

namespace {

// A sanitizer's shadow memory and quarantine are no measure of the
// binary's own, so its builds check the readings' results alone.
constexpr long kMaxPeakKib = kSanitized ? LONG_MAX : 32 * 1024;

class ReadingMemoryTest : public ::testing::Test {
 protected:
  // Transactions 1 and 3 of one item each around transaction 2 of 1,048,576
  // items, 1,024 values over three fields repeated in turn; the export's
  // expected text goes to expected.txt. Both are written as they are made:
  // a child's peak resident set counts the test's own at the fork, so the
  // test holds neither.
  void MakeHugeCapture() {
    constexpr int kRows = 1 << 20;
    const char head[] = "Packet.det:0 Packet.byt:10 Packet.pkt:1 Packet.bpp:10 ";
    const char* const fields[] = {"IP.proto:", "TCP.dport:", "UDP.len:"};
    std::FILE* rows = std::fopen(dir_.File("elements.txt").c_str(), "w");
    std::FILE* text = std::fopen(dir_.File("expected.txt").c_str(), "w");
    ASSERT_TRUE(rows != nullptr && text != nullptr);
    std::fprintf(rows, "1;1;first\n");
    std::fprintf(text, "%sIP.proto:first \n%s", head, head);
    for (int row = 0; row < kRows; ++row) {
      std::fprintf(rows, "2;%d;%036d\n", 1 + row % 3, row % 1024);
      std::fprintf(text, "%s%036d ", fields[row % 3], row % 1024);
    }
    std::fprintf(rows, "3;2;last\n");
    std::fprintf(text, "\n%sTCP.dport:last \n", head);
    ASSERT_EQ(std::fclose(rows), 0);
    ASSERT_EQ(std::fclose(text), 0);
    MakeCapture(capture_);
    Sql(capture_,
        "INSERT INTO transactions VALUES(1, 0, 0, 0, 0, 10, 1);"
        "INSERT INTO transactions VALUES(2, 0, 0, 0, 0, 10, 1);"
        "INSERT INTO transactions VALUES(3, 0, 0, 0, 0, 10, 1);"
        "COPY Elements FROM '" +
            dir_.File("elements.txt") + "' USING DELIMITERS ';';");
  }

  TempDir dir_;
  std::string capture_ = dir_.File("capture.db");
};

TEST_F(ReadingMemoryTest, AHugeTransactionIsReadInBoundedMemory) {
  MakeHugeCapture();
  const RunResult e = RunVexmor({"e", "capture.db", "tx.txt"}, dir_.path());
  ASSERT_EQ(e.status, 0) << e.err;
  EXPECT_LT(e.peak_kib, kMaxPeakKib);
  struct stat expected;
  ASSERT_EQ(stat(dir_.File("expected.txt").c_str(), &expected), 0);
  EXPECT_GT(expected.st_size, 48000000);  // 48 MB
  EXPECT_EQ(RunShell(dir_.path(), "cmp -s expected.txt tx.txt"), 0);

  // Sets of the huge transaction's items and of every line's head.
  ASSERT_EQ(RunVexmor({"c", "capture.db", "mining.db"}, dir_.path()).status, 0);
  WriteFile(dir_.File("sets.txt"),
            "IP.proto:000000000000000000000000000000000000 TCP.dport:"
            "000000000000000000000000000000000001 (33.3%)\nPacket.det:0 (100.0%)\n");
  ASSERT_EQ(RunVexmor({"s", "sets.txt", "mining.db", "1"}, dir_.path()).status, 0);
  const RunResult m = RunVexmor({"m", "capture.db", "mining.db"}, dir_.path());
  ASSERT_EQ(m.status, 0) << m.err;
  EXPECT_EQ(Rows(dir_.File("mining.db"), "SELECT Set_Count FROM Itemset_Measures ORDER BY 1"),
            (Rowset{"1", "3"}));
  EXPECT_LT(m.peak_kib, kMaxPeakKib);

  const RunResult f = RunVexmor({"f", "capture.db", "found.txt", "1", "-s50", "-j2"}, dir_.path());
  ASSERT_EQ(f.status, 0) << f.err;
  EXPECT_LT(f.peak_kib, kMaxPeakKib);
  // The sets that f finds in the export itself.
  ASSERT_EQ(RunVexmor({"f", "tx.txt", "from_file.txt", "1", "-s50"}, dir_.path()).status, 0);
  EXPECT_EQ(ReadFile(dir_.File("found.txt")), ReadFile(dir_.File("from_file.txt")));
}

}  // namespace

}  // namespace vexmor

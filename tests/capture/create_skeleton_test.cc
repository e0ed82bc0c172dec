/*
 * Runs the program's "c" command on small capture databases in a temporary directory, then reads
 * the resulting mining.db through SQL. The tests compare whole id, Protocol and Field rows between
 * runs, so a renumbered pair fails as surely as a lost or doubled one. Each test has its own
 * directory, so the first merge in it starts without a mining.db.
 */
#include <gtest/gtest.h>

#include "test_util.h"

namespace vexmor {

namespace {

const char kMergeOutput[] =
    "Merging Field-Type tables...\n"
    "Tables Field_Type merged in destination database\n";

Rowset Catalogue(const std::string& mining) {
  return Rows(mining, "SELECT id, Protocol, Field FROM Field_Type ORDER BY id");
}

class CreateSkeletonTest : public ::testing::Test {
 protected:
  RunResult Merge(const std::string& capture) {
    return RunVexmor({"c", capture, "mining.db"}, dir_.path());
  }
  // Must stay declared before mining_, whose initializer calls it: members are initialized in
  // declaration order.
  TempDir dir_;
  std::string mining_ = dir_.File("mining.db");
};

TEST_F(CreateSkeletonTest, NewCatalogueHoldsTheCapturePairsAndThePacketFields) {
  MakeCapture(dir_.File("a.db"));
  const std::string capture_before = ReadFile(dir_.File("a.db"));
  const RunResult run = Merge("a.db");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, kMergeOutput);
  const Rowset catalogue = Catalogue(mining_);
  EXPECT_EQ(catalogue.size(), 7u);
  EXPECT_EQ(Rows(mining_, "SELECT Protocol||'.'||Field FROM Field_Type ORDER BY 1"),
            (Rowset{"IP.proto", "Packet.bpp", "Packet.byt", "Packet.det", "Packet.pkt", "TCP.dport",
                    "UDP.len"}));
  EXPECT_EQ(Rows(mining_, "SELECT name FROM sqlite_master WHERE type='index'"), Rowset{"i1ft"});
  EXPECT_EQ(Rows(mining_, "SELECT name FROM sqlite_master WHERE name LIKE 'tmp%'"), Rowset{});
  // The merge may only read the capture, so its bytes must match those taken before the run.
  EXPECT_EQ(ReadFile(dir_.File("a.db")), capture_before);
}

TEST_F(CreateSkeletonTest, MergingAgainKeepsEveryIdAndAddsOnlyNewPairs) {
  MakeCapture(dir_.File("a.db"));
  // Of these three rows one pair is new: TCP.dport is already in the catalogue and DNS.qname comes
  // twice. With 7 rows after a.db, the last row must read "8|DNS|qname", whatever ids b.db uses.
  Sql(dir_.File("b.db"),
      "CREATE TABLE Field_Type(ID INTEGER PRIMARY KEY, Protocol, Field);"
      "INSERT INTO Field_Type VALUES(1,'DNS','qname');"
      "INSERT INTO Field_Type VALUES(2,'TCP','dport');"
      "INSERT INTO Field_Type VALUES(3,'DNS','qname');");
  ASSERT_EQ(Merge("a.db").status, 0);
  const Rowset after_a = Catalogue(mining_);
  ASSERT_EQ(Merge("a.db").status, 0);
  EXPECT_EQ(Catalogue(mining_), after_a);

  ASSERT_EQ(Merge("b.db").status, 0);
  ASSERT_EQ(Merge("b.db").status, 0);
  Rowset after_b = Catalogue(mining_);
  ASSERT_EQ(after_b.size(), after_a.size() + 1);
  EXPECT_EQ(Rowset(after_b.begin(), after_b.begin() + after_a.size()), after_a);
  EXPECT_EQ(after_b.back(), std::to_string(after_a.size() + 1) + "|DNS|qname");
  // One count for each of the four Packet fields; a merge that added them again would give 2 or
  // more.
  EXPECT_EQ(Rows(mining_,
                 "SELECT count(*) FROM Field_Type WHERE Protocol='Packet' "
                 "GROUP BY Field"),
            (Rowset{"1", "1", "1", "1"}));
}

TEST_F(CreateSkeletonTest, CapturePathIsTakenLiterally) {
  // The quote would end an SQL string literal early, and %s and %d would be consumed if the path
  // were used as a printf format.
  const std::string name = "it's 100%s %d.db";
  MakeCapture(dir_.File(name));
  const RunResult run = Merge(name);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Catalogue(mining_).size(), 7u);
}

}  // namespace

}  // namespace vexmor

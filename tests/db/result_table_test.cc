/*
 * Checks the table that holds a whole result at once, read by row and column number. A statement
 * without rows succeeds with a count of zero, so the return value, not the count, tells success
 * from failure. A failed or interrupted statement leaves no rows behind, not even those of the
 * statement before it.
 */
#include "db/result_table.h"

#include <gtest/gtest.h>

#include <csignal>

#include "base/interrupt.h"
#include "db/database.h"
#include "test_util.h"

namespace vexmor {

namespace {

class ResultTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Sql(path_,
        "CREATE TABLE Field_Type(id INTEGER PRIMARY KEY, Protocol, Field);"
        "INSERT INTO Field_Type VALUES(7, 'TCP', 'port');"
        "INSERT INTO Field_Type VALUES(8, NULL, 'x');");
    ASSERT_TRUE(database_.Open(path_));
  }

  TempDir dir_;
  // Uses dir_, so it has to be declared after it.
  std::string path_ = dir_.File("t.db");
  Database database_{""};
};

TEST_F(ResultTableTest, StatementsWithoutRowsSucceedEmpty) {
  ResultTable table(&database_);
  for (const char* sql : {"CREATE TABLE t(a);", "INSERT INTO t VALUES(1);", "DROP TABLE t;"}) {
    // The statement goes in as an argument to "%s" and not as the format itself.
    EXPECT_TRUE(table.Execute("%s", sql)) << sql << table.LastError();
    EXPECT_EQ(table.RowCount(), 0);
  }
  // The quote in this name would end the SQL string early if %q did not double it, and the percent
  // sign must survive formatting.
  const std::string other = dir_.File("other's 100%.db");
  Sql(other, "CREATE TABLE o(a);");
  EXPECT_TRUE(table.Execute("ATTACH DATABASE '%q' AS db2;", other.c_str()));
  EXPECT_TRUE(table.Execute("SELECT * FROM db2.o;"));
  EXPECT_TRUE(table.Execute("DETACH db2;"));
}

TEST_F(ResultTableTest, CellsSkipTheHeaderAndNullStaysNull) {
  ResultTable table(&database_);
  ASSERT_TRUE(table.Execute("SELECT * FROM Field_Type;"));
  ASSERT_EQ(table.RowCount(), 2);
  EXPECT_EQ(table.ColumnCount(), 3);
  // Row 0 is the first row of data, not the line of column names.
  EXPECT_STREQ(table.Cell(0, 0), "7");
  EXPECT_STREQ(table.Cell(0, 2), "port");
  EXPECT_EQ(table.Cell(1, 1), nullptr);
  EXPECT_EQ(table.ColumnIndex("PROTOCOL"), 1);
}

TEST_F(ResultTableTest, FailureDropsTheEarlierResultAndChangesNothing) {
  ResultTable table(&database_);
  ASSERT_TRUE(table.Execute("SELECT * FROM Field_Type;"));
  EXPECT_FALSE(table.Execute("CREATE TABLE Field_Type(a);"));
  EXPECT_NE(table.LastError().find("already exists"), std::string::npos);
  EXPECT_EQ(table.RowCount(), 0);
  EXPECT_EQ(table.ColumnIndex("Protocol"), -1);
  EXPECT_EQ(Rows(path_, "SELECT * FROM Field_Type"),
            (std::vector<std::string>{"7|TCP|port", "8|<null>|x"}));
}

// The engine's table call reads a statement its progress callback stopped
// as a success without rows; the interrupt must show as a failure instead.
TEST_F(ResultTableTest, StatementStoppedOnInterruptFails) {
  ResultTable table(&database_);
  database_.StopOnInterrupt(true);
  // The watch has to exist before the signal is raised, because the default action of SIGINT ends
  // the process.
  const InterruptWatch watch;
  std::raise(SIGINT);
  ASSERT_TRUE(watch.Interrupted());
  // Two rows joined ten times over make 1024 combinations, enough work for the interrupt to be
  // noticed before the count is done.
  EXPECT_FALSE(
      table.Execute("SELECT count(*) FROM Field_Type a, Field_Type b, Field_Type c, "
                    "Field_Type d, Field_Type e, Field_Type f, Field_Type g, "
                    "Field_Type h, Field_Type i, Field_Type j;"));
  EXPECT_EQ(table.LastError(), "interrupted");
  EXPECT_EQ(table.RowCount(), 0);
}

}  // namespace

}  // namespace vexmor

/*
 * Checks how a connection opens, gives way to another and closes, and how column names are looked
 * up. An empty name gives a closed database without an error, and statements run against it fail
 * with a message of their own. The connection tests work on real files made in a temporary
 * directory, while the lookup test feeds names in directly and needs no connection.
 */
#include "db/database.h"

#include <gtest/gtest.h>

#include "db/query.h"
#include "db/result_table.h"
#include "test_util.h"

namespace vexmor {

namespace {

class ColumnMap : public ResultBase {
 public:
  ColumnMap() : ResultBase(nullptr) {}
};

TEST(DatabaseTest, EmptyNameOpensNothing) {
  TempDir dir;
  Database database("");
  EXPECT_FALSE(database.IsOpen());
  EXPECT_EQ(database.LastError(), "");
  EXPECT_TRUE(ListDir(dir.path()).empty());
}

TEST(DatabaseTest, StatementsOnAClosedDatabaseFailWithAMessage) {
  Database database("");
  Query query(&database);
  EXPECT_FALSE(query.Execute("SELECT 1;"));
  EXPECT_EQ(query.LastError(), "database is not open");
  EXPECT_TRUE(query.Eof());
  ResultTable table(&database);
  EXPECT_FALSE(table.Execute("SELECT 1;"));
  EXPECT_EQ(table.LastError(), "database is not open");
  EXPECT_EQ(table.RowCount(), 0);
}

TEST(DatabaseTest, OpenReplacesTheConnectionAndAFailedOpenLeavesItClosed) {
  TempDir dir;
  Sql(dir.File("a.db"), "CREATE TABLE a(x); INSERT INTO a VALUES('from a');");
  Sql(dir.File("b.db"), "CREATE TABLE a(x); INSERT INTO a VALUES('from b');");
  Database database("");
  ASSERT_TRUE(database.Open(dir.File("a.db")));
  ASSERT_TRUE(database.Open(dir.File("b.db")));
  ResultTable table(&database);
  ASSERT_TRUE(table.Execute("SELECT x FROM a;"));
  EXPECT_STREQ(table.Cell(0, 0), "from b");

  // This open fails while b.db is still connected, so the closed state afterwards shows that the
  // old connection was given up too. Both Close() calls then succeed with nothing open.
  EXPECT_FALSE(database.Open(dir.File("missing/dir/c.db")));
  EXPECT_FALSE(database.IsOpen());
  EXPECT_NE(database.LastError(), "");
  EXPECT_TRUE(database.Close());
  EXPECT_TRUE(database.Close());
}

TEST(DatabaseTest, ColumnMapIgnoresCaseAndTheLaterDuplicateWins) {
  ColumnMap map;
  EXPECT_EQ(map.ColumnIndex("id"), -1);
  // "ID" at 0 and "id" at 1 fold to one key, and index 1 replaces 0. The null name is filed under
  // the empty string.
  const char* names[] = {"ID", "id", nullptr, "Value"};
  map.BuildColumnMap(names, 4);
  EXPECT_EQ(map.ColumnIndex("id"), 1);
  EXPECT_EQ(map.ColumnIndex("ID"), 1);
  EXPECT_EQ(map.ColumnIndex("Id"), 1);
  EXPECT_EQ(map.ColumnIndex(""), 2);
  EXPECT_EQ(map.ColumnIndex("VALUE"), 3);
  EXPECT_EQ(map.ColumnIndex("Val"), -1);
  EXPECT_EQ(map.ColumnIndex("Values"), -1);
  map.BuildColumnMap(names, 0);
  EXPECT_EQ(map.ColumnIndex("id"), -1);
}

}  // namespace

}  // namespace vexmor

/*
 * Checks the row-by-row query on a small database that is built afresh for each test. Execute
 * already stands on the first row, so values are read before Next is called, and Next returns
 * false once the rows run out. Failures of the SQL come back as false with a message in LastError,
 * while asking for a column name that the result lacks throws.
 */
#include "db/query.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "db/database.h"
#include "test_util.h"

namespace vexmor {

namespace {

class QueryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Sql(path_,
        "CREATE TABLE transactions(ID, x);"
        "INSERT INTO transactions VALUES(1, 'a');"
        "INSERT INTO transactions VALUES(2, NULL);"
        "CREATE TABLE u(c, d); INSERT INTO u VALUES('c1', 'd1');");
    ASSERT_TRUE(database_.Open(path_));
  }

  TempDir dir_;
  // Members are built in the order they are declared, so dir_ must stay above path_, which calls
  // it. Destruction runs the other way, so database_ goes before the directory object does.
  std::string path_ = dir_.File("q.db");
  Database database_{""};
};

TEST_F(QueryTest, StepsRowsAndEndsFinalized) {
  Query query(&database_);
  ASSERT_TRUE(query.Execute("SELECT ID, x FROM transactions;"));
  ASSERT_FALSE(query.Eof());
  EXPECT_STREQ(query.Value("id"), "1");
  EXPECT_STREQ(query.Value(1), "a");
  ASSERT_TRUE(query.Next());
  // The second row holds NULL in x, which comes back as a null pointer and not as empty text.
  EXPECT_EQ(query.Value("X"), nullptr);
  EXPECT_FALSE(query.Next());
  EXPECT_TRUE(query.Eof());
  EXPECT_TRUE(query.Finalize());
  EXPECT_EQ(query.LastError(), "");
}

TEST_F(QueryTest, StatementsWithoutRows) {
  Query query(&database_);
  EXPECT_TRUE(query.Eof());
  EXPECT_TRUE(query.Execute("SELECT * FROM transactions WHERE ID = 99;"));
  EXPECT_TRUE(query.Eof());
  EXPECT_TRUE(query.Execute("CREATE TABLE fresh(a);"));
  EXPECT_TRUE(query.Eof());
  EXPECT_EQ(Rows(path_, "SELECT count(*) FROM sqlite_master WHERE name='fresh'"),
            std::vector<std::string>{"1"});
  // The same statement worked a moment ago. It fails now because the table exists, which shows
  // that the first call really ran it.
  EXPECT_FALSE(query.Execute("CREATE TABLE fresh(a);"));
  EXPECT_NE(query.LastError().find("already exists"), std::string::npos);
  EXPECT_FALSE(query.Execute("SELECT * FROM nowhere;"));
  EXPECT_NE(query.LastError().find("no such table"), std::string::npos);
  EXPECT_TRUE(query.Eof());
}

TEST_F(QueryTest, OnlyTheFirstOfTwoStatementsRuns) {
  Query query(&database_);
  EXPECT_TRUE(query.Execute("CREATE TABLE one(a); CREATE TABLE two(a);"));
  EXPECT_EQ(Rows(path_, "SELECT name FROM sqlite_master WHERE name IN ('one','two')"),
            std::vector<std::string>{"one"});
}

TEST_F(QueryTest, UnknownColumnNameThrows) {
  Query query(&database_);
  ASSERT_TRUE(query.Execute("SELECT ID FROM transactions;"));
  // A lookup that works comes first, so the exception below can come from the unknown name alone.
  EXPECT_STREQ(query.Value("id"), "1");
  try {
    query.Value("Trans_ID");
    FAIL() << "no exception";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Unknown field name <Trans_ID>");
  }
}

TEST_F(QueryTest, ReusedForStatementsOfAnotherShape) {
  Query query(&database_);
  ASSERT_TRUE(query.Execute("SELECT ID AS a, x AS b FROM transactions;"));
  EXPECT_STREQ(query.Value("a"), "1");
  // The first statement still has a row left here. Running another one drops it along with its
  // column names, so "a" is no longer found.
  ASSERT_TRUE(query.Execute("SELECT c, d FROM u;"));
  EXPECT_STREQ(query.Value("c"), "c1");
  EXPECT_STREQ(query.Value("d"), "d1");
  EXPECT_EQ(query.ColumnIndex("a"), -1);
}

TEST_F(QueryTest, TwoActiveQueriesOnOneConnection) {
  Query first(&database_);
  Query second(&database_);
  ASSERT_TRUE(first.Execute("SELECT ID FROM transactions;"));
  ASSERT_TRUE(second.Execute("SELECT c FROM u;"));
  EXPECT_STREQ(first.Value(0), "1");
  EXPECT_STREQ(second.Value(0), "c1");
  // Moving the first query to its second row must not disturb the other one, which still ends
  // after its single row.
  EXPECT_TRUE(first.Next());
  EXPECT_STREQ(first.Value(0), "2");
  EXPECT_FALSE(second.Next());
  EXPECT_FALSE(first.Next());
}

TEST_F(QueryTest, ArgumentsAreTakenLiterally) {
  Query query(&database_);
  const char* outside = "it's 100% %s";
  // %q doubles the quote, so the SQL holds 'it''s 100% %s' and the engine reads back the original
  // text. The percent signs inside the argument are not taken as formats.
  ASSERT_TRUE(query.Execute("SELECT '%q';", outside));
  EXPECT_STREQ(query.Value(0), outside);
}

TEST_F(QueryTest, ConstraintFailureAtTheFirstStepIsReported) {
  Sql(path_, "CREATE TABLE k(a UNIQUE); INSERT INTO k VALUES(1);");
  Query query(&database_);
  // Execute takes the first step itself, so the duplicate key shows up here and not in a later
  // Next().
  EXPECT_FALSE(query.Execute("INSERT INTO k VALUES(1);"));
  EXPECT_NE(query.LastError(), "");
  EXPECT_TRUE(query.Eof());
}

}  // namespace

}  // namespace vexmor

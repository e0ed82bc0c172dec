#include "capture/element_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture/export_statements.h"
#include "db/database.h"
#include "test_util.h"

namespace vexmor {

namespace {

// Type_IDs as a capture may hold them: the catalogue's rowids written as
// the engine writes them, other texts that the engine reads as one ("07",
// "7.0", "-0", eleven digits), texts that it does not, rowids without a
// row, and NULL. (Digits beyond the 32-bit range overflow inside the
// engine's own reading of them, which the sanitizer build reports.)
const char* const kTypeIds[] = {
    "'1'",
    "'7'",
    "'07'",
    "'7.0'",
    "'7.5'",
    "' 7'",
    "'7 '",
    "'+7'",
    "'-3'",
    "'-0'",
    "'0'",
    "'00'",
    "'4095'",
    "'4096'",
    "'5000'",
    "'2000000000'",
    "'8'",
    "'9'",
    "'1e0'",
    "''",
    "'02000000000'",
    "'abc'",
    "'-'",
    "'1999999999'",
    "'7'",
    "NULL",
    "'1'",
    "'07'",
    // A rowid whose negative has a row, one far below every index, a text
    // the engine reads as a row with a NULL name, and quotes.
    "'3'",
    "'-999999999'",
    "'-03'",
    "'''7'''",
    "'7'''",
    // Numbers that the engine reads as a rowid, or not, by its own reading
    // of their digits.
    "'7.000000000000001'",
    "'7.0000000000000001'",
    "'0.7e1'",
    "'-3.0'",
    "'+07'",
    "'1999999999.0'",
    "'2e9'",
    "'5e3'",
    "'1e10'",
};

// Catalogues of every shape: keyed by the rowid (the reader looks the
// names up), and not (the statement's own join, which may give a row the
// names of several catalogue rows).
const char* const kCatalogues[] = {
    "ID INTEGER PRIMARY KEY, Protocol, Field",
    "id integer primary key, Protocol, Field",
    "ID INTEGER, Protocol, Field, PRIMARY KEY(ID)",
    "ID INT PRIMARY KEY, Protocol, Field",
    "ID INTEGER, Protocol, Field, PRIMARY KEY(ID, Protocol)",
    "ID, Protocol, Field",
    "Key INTEGER PRIMARY KEY, ID, Protocol, Field",
};

// The reader's rows of the element statement, as Rows prints a result.
Rowset ReaderRows(const std::string& capture) {
  Database database("");
  EXPECT_TRUE(database.Open(capture));
  ElementRows rows(&database);
  EXPECT_TRUE(rows.Execute(capture.c_str()));
  Rowset printed;
  for (; !rows.Eof(); rows.Next()) {
    std::string row;
    for (const char* cell : {rows.Owner(), rows.Protocol(), rows.Field(), rows.Value()})
      row += (row.empty() ? "" : "|") + std::string(cell != nullptr ? cell : "<null>");
    printed.push_back(row);
  }
  EXPECT_EQ(rows.LastError(), "");
  return printed;
}

}  // namespace

// Whatever the catalogue's shape and the Type_ID's text, the reader gives
// every element row the names the statement's join gives it, row for row.
TEST(ElementRowsTest, NamesAreTheJoinsForEveryCatalogueAndTypeId) {
  for (const char* catalogue : kCatalogues) {
    SCOPED_TRACE(catalogue);
    TempDir dir;
    const std::string capture = dir.File("capture.db");
    std::string sql = "CREATE TABLE Field_Type(" + std::string(catalogue) +
                      ");"
                      "CREATE TABLE Elements(Trans_ID, Type_ID, Value);";
    for (const char* row :
         {"1, 'IP', 'proto'", "7, 'TCP', 'dport'", "-3, 'UDP', NULL", "0, NULL, 'len'",
          "4095, 'ARP', 'op'", "5000, 'DNS', 'qname'", "2000000000, 'ICMP', 'type'",
          "'08', 'ESP', 'spi'", "4096, 'GRE', 'key'"})
      sql += "INSERT INTO Field_Type(ID, Protocol, Field) VALUES(" + std::string(row) + ");";
    // A second row of an ID, where the catalogue allows one.
    sql += "INSERT OR IGNORE INTO Field_Type(ID, Protocol, Field) VALUES(7, 'SCTP', 'sport');";
    for (size_t row = 0; row < std::size(kTypeIds); ++row)
      sql += "INSERT INTO Elements VALUES(" + std::to_string(row / 3) + ", " + kTypeIds[row] +
             ", 'v" + std::to_string(row) + "');";
    sql += "INSERT INTO Elements VALUES(NULL, '1', NULL);";
    Sql(capture, sql);
    const Rowset joined = Rows(capture, kElementSql);
    ASSERT_GE(joined.size(), std::size(kTypeIds));
    EXPECT_EQ(ReaderRows(capture), joined);
  }
}

// Type_IDs at the ends of the 32-bit rowids, named as the join names them
// (written out here: the join's own reading of such digits overflows
// inside the engine): ten digits above 2147483647 are no rowid, not a
// rowid wrapped round, and -2147483648 is one however it is written.
TEST(ElementRowsTest, TypeIdsAtTheEndsOfTheRowidsGetTheJoinsNames) {
  TempDir dir;
  const std::string capture = dir.File("capture.db");
  std::string sql =
      "CREATE TABLE Field_Type(ID INTEGER PRIMARY KEY, Protocol, Field);"
      "INSERT INTO Field_Type VALUES(-2147483647 - 1, 'MIN', 'f');"
      "INSERT INTO Field_Type VALUES(2147483647, 'MAX', 'f');"
      "INSERT INTO Field_Type VALUES(7, 'SEVEN', 'f');"
      "CREATE TABLE Elements(Trans_ID, Type_ID, Value);";
  const struct {
    const char* type_id;
    const char* names;
  } cases[] = {
      {"4294967303", "<null>|<null>"},   // 2^32 + 7
      {"2147483648", "<null>|<null>"},   // 2^31
      {"-2147483649", "<null>|<null>"},  // below the least
      {"-2147483648", "MIN|f"},         {"-02147483648", "MIN|f"}, {"-2147483648.0", "MIN|f"},
      {"+2147483647", "MAX|f"},         {"2147483647.0", "MAX|f"}, {"21474836470e-1", "MAX|f"},
  };
  Rowset expected;
  for (const auto& c : cases) {
    sql += "INSERT INTO Elements VALUES(1, '" + std::string(c.type_id) + "', '" + c.type_id + "');";
    expected.push_back("1|" + std::string(c.names) + "|" + c.type_id);
  }
  Sql(capture, sql);
  EXPECT_EQ(ReaderRows(capture), expected);
}

// Elements as a view may give computed numbers, which the join compares
// as numbers (3.0000000000000004 is no rowid) although they are written as
// text ("3"): such rows get the join's names too.
TEST(ElementRowsTest, AViewOfElementsGetsTheJoinsNames) {
  TempDir dir;
  const std::string capture = dir.File("capture.db");
  Sql(capture,
      "CREATE TABLE Field_Type(ID INTEGER PRIMARY KEY, Protocol, Field);"
      "INSERT INTO Field_Type VALUES(3, 'TCP', 'three');"
      "CREATE TABLE E0(Trans_ID, Type_ID, Value);"
      "INSERT INTO E0 VALUES(1, 3, 'a'); INSERT INTO E0 VALUES(1, '03', 'b');"
      "CREATE VIEW elements AS SELECT Trans_ID, Type_ID + 0.0000000000000004 AS Type_ID, "
      "Value FROM E0;");
  const Rowset joined = Rows(capture, kElementSql);
  ASSERT_EQ(joined, (Rowset{"1|<null>|<null>|a", "1|<null>|<null>|b"}));
  EXPECT_EQ(ReaderRows(capture), joined);
}

// A capture without a catalogue fails as the statement does.
TEST(ElementRowsTest, ACaptureWithoutCatalogueFails) {
  TempDir dir;
  const std::string capture = dir.File("capture.db");
  Sql(capture, "CREATE TABLE Elements(Trans_ID, Type_ID, Value);");
  Database database("");
  ASSERT_TRUE(database.Open(capture));
  ElementRows rows(&database);
  EXPECT_FALSE(rows.Execute(capture.c_str()));
  EXPECT_TRUE(rows.Eof());
}

}  // namespace vexmor

/*
 * Loads a small catalogue into a key table and checks that a "Protocol.Field" key gives its row's
 * id, while an unknown key gives 0 and is counted.
 */
#include "import/field_key_table.h"

#include <gtest/gtest.h>

#include "db/database.h"
#include "db/result_table.h"
#include "test_util.h"

namespace {

TEST(FieldKeyTableTest, BuiltFromTheCatalogueByPosition) {
  TempDir dir;
  const std::string path = dir.File("m.db");
  Sql(path,
      "CREATE TABLE Field_Type(id INTEGER PRIMARY KEY, Protocol, Field);"
      "INSERT INTO Field_Type VALUES(1, 'TCP', 'port');"
      "INSERT INTO Field_Type VALUES(2, 'Packet', 'det');"
      "INSERT INTO Field_Type VALUES(3, NULL, 'x');"
      "INSERT INTO Field_Type VALUES(4, 'TCP', 'port');"
      "INSERT INTO Field_Type VALUES(5, 'tcp', NULL);");
  Database database("");
  ASSERT_TRUE(database.Open(path));
  ResultTable rows(&database);
  ASSERT_TRUE(rows.Execute("SELECT * FROM Field_Type;"));
  FieldKeyTable table;
  BuildFieldKeyTable(rows, &table);
  // Rows 1 and 4 both make the key TCP.port; the later row wins, so the id is 4.
  EXPECT_EQ(table.Lookup("TCP.port").id, 4);
  EXPECT_EQ(table.Lookup("TCP.port").text, "4");
  EXPECT_EQ(table.Lookup("Packet.det").id, 2);
  // A NULL column adds no text but the dot stays: row 3 becomes ".x" and row 5 "tcp.".
  EXPECT_EQ(table.Lookup(".x").id, 3);
  EXPECT_EQ(table.Lookup("tcp.").id, 5);
  EXPECT_EQ(table.unknown_lookups(), 0);
  // Keys match in full and by case, so neither this nor the bare protocol below is found, and the
  // count goes from 0 to 2.
  EXPECT_EQ(table.Lookup("tcp.port").id, 0);
  EXPECT_EQ(table.Lookup("TCP").id, 0);
  EXPECT_EQ(table.unknown_lookups(), 2);
  EXPECT_EQ(table.size(), 6u);
}

TEST(FieldKeyTableTest, EmptyOrFailedCatalogueGivesZeroForEveryKey) {
  Database database("");
  ResultTable rows(&database);
  // The database was not opened, so the query fails; a table built from that result must still
  // answer lookups.
  EXPECT_FALSE(rows.Execute("SELECT * FROM Field_Type;"));
  FieldKeyTable table;
  BuildFieldKeyTable(rows, &table);
  EXPECT_EQ(table.Lookup("TCP.port").id, 0);
  EXPECT_EQ(table.Lookup("TCP.port").id, 0);
  // Each failed call counts, even for a repeated key.
  EXPECT_EQ(table.unknown_lookups(), 2);
}

}  // namespace

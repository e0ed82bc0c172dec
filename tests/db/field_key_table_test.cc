/*
 * Checks the table that turns a "Protocol.Field" key into a catalogue id. A ResultTable reads the
 * Field_Type rows, BuildFieldKeyTable fills the key table from them, and Lookup answers with the
 * id as a number and as text. A key that is not there gives id 0 and raises a counter, so the
 * order of lookups and counter checks matters.
 */
#include "db/field_key_table.h"

#include <gtest/gtest.h>

#include "db/database.h"
#include "db/result_table.h"
#include "test_util.h"

namespace vexmor {

namespace {

TEST(FieldKeyTableTest, BuiltFromTheCatalogueByPosition) {
  TempDir dir;
  const std::string path = dir.File("m.db");
  // Rows 1 and 4 share the key TCP.port and the later id wins, so eight rows leave seven keys. A
  // NULL name counts as empty text, which gives ".x" and "tcp.".
  Sql(path,
      "CREATE TABLE Field_Type(id INTEGER PRIMARY KEY, Protocol, Field);"
      "INSERT INTO Field_Type VALUES(1, 'TCP', 'port');"
      "INSERT INTO Field_Type VALUES(2, 'Packet', 'det');"
      "INSERT INTO Field_Type VALUES(3, NULL, 'x');"
      "INSERT INTO Field_Type VALUES(4, 'TCP', 'port');"
      "INSERT INTO Field_Type VALUES(5, 'tcp', NULL);"
      "INSERT INTO Field_Type VALUES(6, 'a.b', 'c');"
      "INSERT INTO Field_Type VALUES(7, 'a', 'b.c');"
      "INSERT INTO Field_Type VALUES(8, 'SMB', 'share name:x');");
  Database database("");
  ASSERT_TRUE(database.Open(path));
  ResultTable rows(&database);
  ASSERT_TRUE(rows.Execute("SELECT * FROM Field_Type;"));
  FieldKeyTable table;
  BuildFieldKeyTable(rows, &table);
  EXPECT_EQ(table.Lookup("TCP.port").id, 4);
  EXPECT_EQ(table.Lookup("TCP.port").text, "4");
  EXPECT_EQ(table.Lookup("Packet.det").id, 2);
  EXPECT_EQ(table.Lookup(".x").id, 3);
  EXPECT_EQ(table.Lookup("tcp.").id, 5);
  // Names that hold '.' or ':' (or anything apriori splits at) are keyed as
  // the transaction file writes them, so that each keeps its own id.
  EXPECT_EQ(table.Lookup("%%a%2Eb.c").id, 6);
  // Unescaped, rows 6 and 7 would both read a.b.c. The leading %% marks an escaped name, and %2E
  // stands for its dot.
  EXPECT_EQ(table.Lookup("a.%%b%2Ec").id, 7);
  EXPECT_EQ(table.Lookup("SMB.%%share%20name%3Ax").id, 8);
  EXPECT_EQ(table.unknown_lookups(), 0);
  EXPECT_EQ(table.Lookup("tcp.port").id, 0);
  EXPECT_EQ(table.Lookup("TCP").id, 0);
  EXPECT_EQ(table.Lookup("a.b.c").id, 0);
  EXPECT_EQ(table.unknown_lookups(), 3);
  // Unknown keys are counted, never stored.
  EXPECT_EQ(table.size(), 7u);
}

TEST(FieldKeyTableTest, EmptyOrFailedCatalogueGivesZeroForEveryKey) {
  Database database("");
  ResultTable rows(&database);
  EXPECT_FALSE(rows.Execute("SELECT * FROM Field_Type;"));
  FieldKeyTable table;
  BuildFieldKeyTable(rows, &table);
  EXPECT_EQ(table.Lookup("TCP.port").id, 0);
  // The repeated miss is counted again, which makes the total 2.
  EXPECT_EQ(table.Lookup("TCP.port").id, 0);
  EXPECT_EQ(table.unknown_lookups(), 2);
}

}  // namespace

}  // namespace vexmor

#include "db/field_key_table.h"

#include <gtest/gtest.h>

#include "base/interrupt.h"
#include "db/database.h"
#include "db/field_catalogue.h"
#include "test_util.h"

namespace vexmor {

namespace {

// Reads the catalogue of `database` into *table as s and m do.
bool ReadInto(Database* database, bool* missing, FieldKeyTable* table) {
  const InterruptWatch watch;
  return ReadCatalogue(database, "m.db", watch, missing,
                       [table](int64_t id, const char* protocol, const char* field) {
                         table->Add(id, protocol, field);
                       });
}

TEST(FieldKeyTableTest, BuiltFromTheCatalogueByPosition) {
  TempDir dir;
  const std::string path = dir.File("m.db");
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
  FieldKeyTable table;
  ASSERT_TRUE(ReadInto(&database, nullptr, &table));
  EXPECT_EQ(table.Lookup("TCP.port").id, 4);
  EXPECT_EQ(table.Lookup("TCP.port").text, "4");
  EXPECT_EQ(table.Lookup("Packet.det").id, 2);
  EXPECT_EQ(table.Lookup(".x").id, 3);
  EXPECT_EQ(table.Lookup("tcp.").id, 5);
  // Names that hold '.' or ':' (or anything apriori splits at) are keyed as
  // the transaction file writes them, so that each keeps its own id.
  EXPECT_EQ(table.Lookup("%%a%2Eb.c").id, 6);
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

// s loads a database without a catalogue, every item with field id 0; a
// catalogue that cannot be read fails the run.
TEST(FieldKeyTableTest, MissingOrFailedCatalogueGivesZeroForEveryKey) {
  TempDir dir;
  Sql(dir.File("m.db"), "CREATE TABLE notes (text);");
  Database database("");
  ASSERT_TRUE(database.Open(dir.File("m.db")));
  FieldKeyTable table;
  bool missing = false;
  EXPECT_TRUE(ReadInto(&database, &missing, &table));
  EXPECT_TRUE(missing);
  EXPECT_EQ(table.Lookup("TCP.port").id, 0);
  Database closed("");
  StderrCapture err;
  EXPECT_FALSE(ReadInto(&closed, &missing, &table));
  EXPECT_NE(err.Finish().find("reading Field_Type in 'm.db' failed: "), std::string::npos);
  EXPECT_EQ(table.Lookup("TCP.port").id, 0);
  EXPECT_EQ(table.unknown_lookups(), 2);
}

}  // namespace

}  // namespace vexmor

// The one reader of the catalogue: its rows as stored, a table of too few
// columns as none, and a missing table refused with one message, or
// allowed when the caller can do without one.
#include "db/field_catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/interrupt.h"
#include "db/database.h"
#include "test_util.h"

namespace vexmor {

namespace {

// Checks what the catalogue reader passes to its callback, returns and prints. ReadOf builds a
// database from SQL in its own temporary directory, runs the reader on it and packs the outcome
// into a Read for the test to inspect, so no rows carry over between calls.
struct Read {
  bool ok;
  bool missing;
  std::vector<std::string> rows;  // "id protocol field", NULL as "-"
  std::string err;
};

// A null pointer for the missing flag tells the reader to refuse an absent table, so missing stays
// false whenever allow_missing is false.
Read ReadOf(const std::string& sql, bool allow_missing) {
  TempDir dir;
  const std::string path = dir.File("m.db");
  Sql(path, sql);
  Database database("");
  EXPECT_TRUE(database.Open(path));
  const InterruptWatch watch;
  Read read{false, false, {}, ""};
  // Declared after the open, so that err holds what the reader prints.
  StderrCapture err;
  read.ok =
      ReadCatalogue(&database, "m.db", watch, allow_missing ? &read.missing : nullptr,
                    [&read](int64_t id, const char* protocol, const char* field) {
                      read.rows.push_back(std::to_string(id) + " " + (protocol ? protocol : "-") +
                                          " " + (field ? field : "-"));
                    });
  read.err = err.Finish();
  return read;
}

// The id is the integer primary key: rows inserted as 2, 1, 3 are expected back as 1, 2, 3.
TEST(FieldCatalogueTest, ReadsTheRowsAsStored) {
  const Read read = ReadOf(
      "CREATE TABLE Field_Type(id INTEGER PRIMARY KEY, Protocol, Field);"
      "INSERT INTO Field_Type VALUES(2, 'TCP', 'port');"
      "INSERT INTO Field_Type VALUES(1, NULL, 'x');"
      "INSERT INTO Field_Type VALUES(3, 'IP', NULL);",
      false);
  EXPECT_TRUE(read.ok);
  EXPECT_EQ(read.rows, (std::vector<std::string>{"1 - x", "2 TCP port", "3 IP -"}));
  EXPECT_EQ(read.err, "");
}

// Without a Field column the read still succeeds, and the two stored rows must not arrive half
// filled.
TEST(FieldCatalogueTest, ATableOfTooFewColumnsHasNoRows) {
  const Read read = ReadOf(
      "CREATE TABLE Field_Type(id INTEGER PRIMARY KEY, Protocol);"
      "INSERT INTO Field_Type VALUES(1, 'TCP');"
      "INSERT INTO Field_Type VALUES(2, 'UDP');",
      false);
  EXPECT_TRUE(read.ok);
  EXPECT_TRUE(read.rows.empty());
}

TEST(FieldCatalogueTest, AMissingTableIsOneMessageUnlessAllowed) {
  const Read refused = ReadOf("CREATE TABLE notes (text);", false);
  EXPECT_FALSE(refused.ok);
  EXPECT_TRUE(HasErrorLine(refused.err, "'m.db' has no Field_Type table (run command c first)"))
      << refused.err;
  // The newline count catches a second message, which the search above would miss.
  EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
  const Read allowed = ReadOf("CREATE TABLE notes (text);", true);
  EXPECT_TRUE(allowed.ok);
  // The flag tells an absent table from an empty one, since both reads succeed.
  EXPECT_TRUE(allowed.missing);
  EXPECT_EQ(allowed.err, "");
}

}  // namespace

}  // namespace vexmor

// The one reader of the catalogue: its rows as stored, a table of too few
// columns as none, and a missing table refused with one message, or
// allowed when the caller can do without one.
#include "db/field_catalogue.h"

#include <gtest/gtest.h>

#include <csignal>

#include <algorithm>
#include <string>
#include <vector>

#include "base/interrupt.h"
#include "db/database.h"
#include "test_util.h"

namespace vexmor {

namespace {

struct Read {
  bool ok;
  bool missing;
  std::vector<std::string> rows;  // "id protocol field", NULL as "-"
  std::string err;
};

// `interrupted`: a stop signal has arrived before the read.
Read ReadOf(const std::string& sql, bool allow_missing, bool interrupted = false) {
  TempDir dir;
  const std::string path = dir.File("m.db");
  Sql(path, sql);
  Database database("");
  EXPECT_TRUE(database.Open(path));
  const InterruptWatch watch;
  if (interrupted) raise(SIGINT);
  Read read{false, false, {}, ""};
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

TEST(FieldCatalogueTest, ATableOfTooFewColumnsHasNoRows) {
  const Read read = ReadOf(
      "CREATE TABLE Field_Type(id INTEGER PRIMARY KEY, Protocol);"
      "INSERT INTO Field_Type VALUES(1, 'TCP');"
      "INSERT INTO Field_Type VALUES(2, 'UDP');",
      false);
  EXPECT_TRUE(read.ok);
  EXPECT_TRUE(read.rows.empty());
}

// A catalogue with a column after the three it needs is read as well.
TEST(FieldCatalogueTest, ATableOfMoreColumnsIsRead) {
  const Read read = ReadOf(
      "CREATE TABLE Field_Type(id INTEGER PRIMARY KEY, Protocol, Field, Note);"
      "INSERT INTO Field_Type VALUES(1, 'TCP', 'port', 'n');",
      false);
  EXPECT_TRUE(read.ok);
  EXPECT_EQ(read.rows, (std::vector<std::string>{"1 TCP port"}));
}

// A catalogue that cannot be read is one message, and none once a stop
// signal has come (the command then says it was interrupted).
TEST(FieldCatalogueTest, AnUnreadableTableIsOneMessageUnlessInterrupted) {
  const std::string unreadable = "CREATE VIEW Field_Type AS SELECT nosuchfn(1) AS id, 2, 3;";
  const Read failed = ReadOf(unreadable, true);
  EXPECT_FALSE(failed.ok);
  EXPECT_FALSE(failed.missing);
  EXPECT_TRUE(
      HasErrorLine(failed.err, "reading Field_Type in 'm.db' failed: no such function: nosuchfn"))
      << failed.err;
  EXPECT_EQ(std::count(failed.err.begin(), failed.err.end(), '\n'), 1) << failed.err;
  const Read stopped = ReadOf(unreadable, true, true);
  EXPECT_FALSE(stopped.ok);
  EXPECT_EQ(stopped.err, "");
}

// The page's catalogue: a null name stays null, each name in its own place,
// and of two rows of one id the later one names it.
TEST(FieldCatalogueTest, FieldNamesKeepNullsAndTheLaterRowOfAnId) {
  TempDir dir;
  const std::string path = dir.File("m.db");
  Sql(path,
      "CREATE TABLE Field_Type(id, Protocol, Field);"
      "INSERT INTO Field_Type VALUES(1, NULL, 'x');"
      "INSERT INTO Field_Type VALUES(2, 'IP', NULL);"
      "INSERT INTO Field_Type VALUES(3, 'TCP', 'port');"
      "INSERT INTO Field_Type VALUES(3, 'UDP', 'dport');");
  Database database("");
  ASSERT_TRUE(database.Open(path));
  const InterruptWatch watch;
  FieldCatalogue catalogue;
  ASSERT_TRUE(ReadFieldNames(&database, "m.db", watch, &catalogue));
  ASSERT_EQ(catalogue.size(), 3u);
  const auto names = [&catalogue](int64_t id) {
    const FieldNames& n = catalogue.at(id);
    return (n.has_protocol ? n.protocol : "-") + "." + (n.has_field ? n.field : "-");
  };
  EXPECT_EQ(names(1), "-.x");
  EXPECT_EQ(names(2), "IP.-");
  EXPECT_EQ(names(3), "UDP.dport");
}

TEST(FieldCatalogueTest, AMissingTableIsOneMessageUnlessAllowed) {
  const Read refused = ReadOf("CREATE TABLE notes (text);", false);
  EXPECT_FALSE(refused.ok);
  EXPECT_TRUE(HasErrorLine(refused.err, "'m.db' has no Field_Type table (run command c first)"))
      << refused.err;
  EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
  const Read allowed = ReadOf("CREATE TABLE notes (text);", true);
  EXPECT_TRUE(allowed.ok);
  EXPECT_TRUE(allowed.missing);
  EXPECT_EQ(allowed.err, "");
}

}  // namespace

}  // namespace vexmor

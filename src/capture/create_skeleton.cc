#include "capture/create_skeleton.h"

#include <cstdio>
#include <string>

#include "base/exit_status.h"
#include "base/log.h"
#include "db/database.h"
#include "db/database_file.h"
#include "db/engine_message.h"
#include "db/result_table.h"

namespace {

// The merge after the capture database is attached as db2. The catalogue
// table and its index already exist on every run but the first; those two
// statements are expected to fail then, and the merge relies on it.
struct MergeStep {
  const char* sql;
  bool may_already_exist;
};

constexpr MergeStep kMergeSteps[] = {
    {"CREATE TEMP TABLE tmpField_Type AS SELECT * FROM db2.Field_Type;", false},
    {"INSERT INTO tmpField_Type VALUES(NULL,\"Packet\",\"det\");", false},
    {"INSERT INTO tmpField_Type VALUES(NULL,\"Packet\",\"byt\");", false},
    {"INSERT INTO tmpField_Type VALUES(NULL,\"Packet\",\"pkt\");", false},
    {"INSERT INTO tmpField_Type VALUES(NULL,\"Packet\",\"bpp\");", false},
    {"DETACH db2;", false},
    {"CREATE TABLE Field_Type(id INTEGER PRIMARY KEY,Protocol, Field);", true},
    {"INSERT INTO Field_Type SELECT NULL AS Id, Protocol, Field FROM (SELECT "
     "Protocol, Field FROM tmpField_Type EXCEPT SELECT Protocol, Field FROM "
     "Field_Type);",
     false},
    {"DROP TABLE tmpField_Type;", false},
    {"CREATE INDEX i1ft ON Field_Type (ID,Protocol,Field);", true},
};

}  // namespace

int CreateSkeleton(const CommandArgs& args) {
  const char* capture = args.InFile();
  const char* mining = args.OutFile();
  std::printf("Merging Field-Type tables...\n");

  // A mistyped capture path leaves nothing behind, and neither database
  // path may name a file that is not a database.
  if (!CheckDatabaseFile(capture, "capture database", false) ||
      !CheckDatabaseFile(mining, "mining database", true))
    return kExitFailure;
  Database database("");
  if (!database.Open(mining)) {
    LogError("can't open mining database '%s': %s", mining,
             database.LastError().c_str());
    return kExitFailure;
  }
  ResultTable table(&database);
  // Read the mining database alone first, so that a lock on it is reported
  // as its own, not as a failure to attach the capture.
  if (!table.Execute("SELECT name FROM sqlite_master LIMIT 1;")) {
    LogError("can't read mining database '%s': %s", mining, table.LastError().c_str());
    return kExitFailure;
  }

  // The path goes in as an argument of the format, quoted by the engine, so
  // that a ' or % in it names that very file.
  if (!table.Execute("ATTACH DATABASE '%q' AS db2;", capture)) {
    LogError("can't attach capture database '%s': %s", capture,
             table.LastError().c_str());
    return kExitFailure;
  }
  for (const MergeStep& step : kMergeSteps) {
    if (table.Execute("%s", step.sql)) continue;
    if (step.may_already_exist && SaysAlreadyExists(table.LastError())) continue;
    LogError("merging the catalogue of '%s' into '%s' failed at \"%s\": %s",
             capture, mining, step.sql, table.LastError().c_str());
    return kExitFailure;
  }

  std::printf("Tables Field_Type merged in destination database\n");
  return kExitSuccess;
}

#include "capture/create_skeleton.h"

#include <cstdio>

#include "base/interrupt.h"
#include "base/status_line.h"
#include "capture/transaction_line.h"
#include "db/database.h"
#include "db/database_file.h"
#include "db/field_key_table.h"
#include "db/mining_update.h"
#include "db/result_table.h"

namespace vexmor {

namespace {

// The merge after the capture database is attached as db2. Its catalogue
// is copied into the connection's temporary schema and the capture
// detached before anything else: attached, its Field_Type would be taken
// for the mining database's, by CREATE TABLE and by every unqualified
// name. The copy leaves the mining database untouched; everything that
// writes it runs in one transaction, which the engine rolls back when the
// connection closes before COMMIT, so a merge that fails part-way leaves
// it as it was. The catalogue table and its index already exist on every
// run but the first; those two statements are expected to fail then, and
// the merge relies on it.
struct MergeStep {
  const char* sql;
  bool may_already_exist;
  // Run once for each Packet pseudo-field, its "%s" taken by the protocol
  // and then the field's name.
  bool per_packet_field = false;
};

constexpr MergeStep kMergeSteps[] = {
    {"CREATE TEMP TABLE tmpField_Type AS SELECT * FROM db2.Field_Type;", false},
    {"DETACH db2;", false},
    {"BEGIN;", false},
    {"INSERT INTO tmpField_Type VALUES(NULL,\"%s\",\"%s\");", false, true},
    {kCreateFieldTypeSql, true},
    {"INSERT INTO Field_Type SELECT NULL AS Id, Protocol, Field FROM (SELECT "
     "Protocol, Field FROM tmpField_Type EXCEPT SELECT Protocol, Field FROM "
     "Field_Type);",
     false},
    {"DROP TABLE tmpField_Type;", false},
    {kCreateFieldTypeIndexSql, true},
    {"COMMIT;", false},
};

// The engine fails a statement it stops on a signal; a signal that arrives
// between two steps, or during one too short for the engine to stop it,
// stops the merge before the next one. A step done is never taken for
// stopped: once COMMIT is done the merge is kept.
Status RunStep(ResultTable* table, const char* sql, bool may_already_exist, const char* capture,
               const char* mining) {
  if (InterruptRequested()) return Status::Interrupted();
  if (table->Execute("%s", sql)) return Status();
  if (InterruptRequested()) return Status::Interrupted();
  if (may_already_exist && SaysAlreadyExists(table->LastError())) return Status();
  return Status::Failure(
      "merging the catalogue of '%s' into '%s' failed at \"%s\": %s; '%s' left "
      "as it was",
      capture, mining, sql, table->LastError().c_str(), mining);
}

Status Merge(ResultTable* table, const char* capture, const char* mining) {
  for (const MergeStep& step : kMergeSteps) {
    if (!step.per_packet_field) {
      VEXMOR_RETURN_IF_ERROR(RunStep(table, step.sql, step.may_already_exist, capture, mining));
      continue;
    }
    for (const PacketField& field : kPacketFields) {
      char sql[128];
      std::snprintf(sql, sizeof sql, step.sql, kPacketProtocol, field.name);
      VEXMOR_RETURN_IF_ERROR(RunStep(table, sql, step.may_already_exist, capture, mining));
    }
  }
  return Status();
}

}  // namespace

Status CreateSkeleton(CommandRun* run) {
  const char* capture = run->args().InFile();
  const char* mining = run->args().OutFile();
  PrintStatus("Merging Field-Type tables...\n");

  // Refused before the mining database is opened: a mistyped capture path,
  // a capture given as the mining database, a file that is no database.
  MiningUpdate* update = run->mining_update();
  VEXMOR_RETURN_IF_ERROR(CheckDatabasePath(capture, kCaptureDatabase));
  VEXMOR_RETURN_IF_ERROR(
      CheckDistinctFiles(mining, kMiningDatabase.name, capture, kCaptureDatabase.name));
  VEXMOR_RETURN_IF_ERROR(update->Open(kMiningDatabase));

  // The path goes in as an argument of the format, quoted by the engine, so
  // that a ' or % in it names that very file.
  // A large catalogue takes a while to copy: the engine stops on a signal.
  update->database()->StopOnInterrupt(true);
  ResultTable table(update->database());
  if (!table.Execute("ATTACH DATABASE '%q' AS db2;", capture))
    return Status::Failure("can't attach capture database '%s': %s", capture,
                           table.LastError().c_str());
  VEXMOR_RETURN_IF_ERROR(Merge(&table, capture, mining));
  // The merge ran its own transaction: the commit keeps a new file.
  VEXMOR_RETURN_IF_ERROR(run->Commit());
  PrintStatus("Tables Field_Type merged in destination database\n");
  return Status();
}

}  // namespace vexmor

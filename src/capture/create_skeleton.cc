#include "capture/create_skeleton.h"

#include <iterator>
#include <string>

#include "base/exit_status.h"
#include "base/interrupt.h"
#include "base/log.h"
#include "base/status_line.h"
#include "capture/transaction_line.h"
#include "db/catalogue_merge.h"
#include "db/database.h"
#include "db/database_file.h"
#include "db/field_key_table.h"
#include "db/result_table.h"

namespace vexmor {

namespace {

// The copy leaves the mining database untouched; everything that writes it
// runs in one transaction, which the engine rolls back when the connection
// closes before COMMIT, so a merge that fails part-way leaves it as it was.
// A step done is never taken for stopped: once COMMIT is done the merge is
// kept.
bool Merge(ResultTable* table, const char* capture, const char* mining) {
  CatalogueMerge merge(table, mining);
  return merge.CopyCatalogue(capture) && merge.Run("BEGIN;") &&
         merge.MergeCopiedCatalogues(kPacketCatalogueNames, std::size(kPacketCatalogueNames)) &&
         merge.Run("COMMIT;");
}

}  // namespace

int CreateSkeleton(const CommandArgs& args) {
  if (!NoArgumentsAfter(args, kLastFileArgument)) return kExitUsage;
  const char* capture = args.InFile();
  const char* mining = args.OutFile();
  const InterruptWatch watch;  // from the start: an early signal stops the merge too
  // Written at once, and never into the mining database: standard output
  // sent to that file would otherwise get the lines over its pages.
  MoveStatusOffFile(mining);
  PrintStatus("Merging Field-Type tables...\n");

  // Refused before the mining database is opened: a mistyped capture path,
  // a capture given as the mining database, a file that is no database.
  NewDatabaseFile created;
  Database database("");
  if (!CheckDatabasePath(capture, kCaptureDatabase) ||
      !CheckDistinctFiles(mining, kMiningDatabase.name, capture, kCaptureDatabase.name) ||
      !OpenDatabaseFile(mining, kMiningDatabase, &database, &created))
    return kExitFailure;

  // A large catalogue takes a while to copy: the engine stops on a signal.
  database.StopOnInterrupt(true);
  ResultTable table(&database);
  if (!Merge(&table, capture, mining))
    return UnfinishedStatus(
        watch, std::string("merging the catalogue of '") + capture + "' into '" + mining + "'",
        mining);
  created.Keep();
  KeepStatusThroughInterrupts();  // merged: a signal comes too late to stop the run
  PrintStatus("Tables Field_Type merged in destination database\n");
  return kExitSuccess;
}

}  // namespace vexmor

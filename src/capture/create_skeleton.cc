#include "capture/create_skeleton.h"

#include <iterator>

#include "base/interrupt.h"
#include "base/status_line.h"
#include "capture/transaction_line.h"
#include "db/catalogue_merge.h"
#include "db/database.h"
#include "db/database_file.h"
#include "db/field_key_table.h"
#include "db/mining_update.h"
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

  // A large catalogue takes a while to copy: the engine stops on a signal.
  update->database()->StopOnInterrupt(true);
  ResultTable table(update->database());
  // The merge reports its own failure, naming the step.
  if (!Merge(&table, capture, mining)) return Status::Reported();
  // The merge ran its own transaction: the commit keeps a new file.
  VEXMOR_RETURN_IF_ERROR(run->Commit());
  PrintStatus("Tables Field_Type merged in destination database\n");
  return Status();
}

}  // namespace vexmor

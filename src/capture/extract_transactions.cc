#include "capture/extract_transactions.h"

#include <cinttypes>
#include <cstdio>

#include "base/exit_status.h"
#include "base/interrupt.h"
#include "base/log.h"
#include "base/status_line.h"
#include "capture/export_run.h"
#include "capture/export_statements.h"
#include "capture/indexed_export.h"
#include "capture/line_sink.h"
#include "capture/merged_export.h"
#include "capture/transaction_line.h"
#include "db/database.h"
#include "db/database_file.h"
#include "db/query.h"
#include "file/output_file.h"
#include "file/temp_file.h"

namespace {

// Opening a missing file would make the engine create an empty database in
// its place; the export only reads, so it refuses instead.
bool OpenCapture(const char* path, Database* database) {
  if (!CheckDatabaseFile(path, "capture database", false)) return false;
  if (!database->Open(path)) {
    LogError("can't open capture database '%s': %s", path,
             database->LastError().c_str());
    return false;
  }
  return true;
}

void WarnAboutSkippedData(const ExportRun& run, const char* capture) {
  if (run.orphans > 0)
    LogWarning("%" PRId64 " element rows of '%s' name no transaction of it; skipped",
               run.orphans, capture);
  if (run.items.untyped > 0)
    LogWarning("%" PRId64 " element rows of '%s' have a Type_ID without a "
               "Field_Type row; written as '.:<value>'",
               run.items.untyped, capture);
  if (run.items.too_long > 0)
    LogWarning("%" PRId64 " items are longer than %zu bytes; apriori cuts such an "
               "item, which then cannot come back whole",
               run.items.too_long, kLongestWholeItem);
}

// Reports why an export stopped and takes back what it wrote: all of it
// from a file that can be cut back; any other output keeps what reached it,
// and the message says how many whole lines that is.
int Abandon(OutputFile* output, const InterruptWatch& watch, const char* output_path,
            int64_t delivered) {
  const bool output_failed = !output->ok();
  const bool can_rewind = output->CanRewind();
  output->Discard();
  const char* what = watch.Interrupted() ? "export interrupted" : "export failed";
  if (!can_rewind)
    LogError("%s; %" PRId64 " whole lines delivered to '%s'", what, delivered, output_path);
  else if (watch.Interrupted() || output_failed)
    LogError("%s; '%s' left as it was", what, output_path);
  return watch.Interrupted() ? kExitInterrupted : kExitFailure;
}

}  // namespace

int ExtractTransactions(const CommandArgs& args) {
  const char* capture = args.InFile();
  const char* output_path = args.OutFile();

  const InterruptWatch watch;  // from the start: an early signal stops the export too
  Database database("");
  if (!OpenCapture(capture, &database)) return kExitFailure;
  // Both statements run before the transaction file is touched, so that a
  // capture without its tables leaves no new empty file behind.
  Query transactions(&database);
  Query elements(&database);
  if (!RunStatement(&transactions, kTransactionSql, "transactions", capture) ||
      !RunStatement(&elements, kElementSql, "elements", capture))
    return kExitFailure;

  MoveStatusOffFile(output_path);
  OutputFile output;
  if (!output.OpenForAppend(output_path))
    return watch.Interrupted() ? Abandon(&output, watch, output_path, 0) : kExitFailure;
  // Lines for an output that cannot be cut back (a pipe, a device) go to a
  // spool first, so that a layout that defeats the merge costs no second
  // pass and the output gets each line once.
  OutputFile spool;
  OutputFile* lines_file = &output;
  if (!output.CanRewind()) {
    if (!spool.CreateUnnamed("vexmor-export-")) return Abandon(&output, watch, output_path, 0);
    lines_file = &spool;
  }
  FileLineSink sink(lines_file);
  PrintStatus("Exporting...\n");

  ExportRun run;
  Outcome outcome = ExportMerged(&transactions, &elements, &sink, watch, &run);
  const bool read_failed = ReportReadFailure(transactions, capture, run.lines) ||
                           ReportReadFailure(elements, capture, run.lines);
  transactions.Finalize();
  elements.Finalize();
  // The spool has no name left to report; its directory stands for it.
  int64_t delivered = 0;
  const auto stop = [&]() {
    if (lines_file == &spool && !spool.ok())
      LogError("can't use the spool file in '%s'", TempDirectory().c_str());
    return Abandon(&output, watch, output_path, delivered);
  };
  if (read_failed) return stop();
  if (outcome == Outcome::kNotGrouped) {
    if (!lines_file->Rewind()) return stop();
    PrintStatus("Element rows not stored by transaction; indexing them...\n");
    run = ExportRun();
    outcome = ExportIndexed(&database, &sink, watch, capture, &run);
  }
  if (outcome != Outcome::kExported) return stop();
  if (lines_file == &spool && !spool.CopyTo(&output, &delivered)) return stop();
  if (!output.Close()) return stop();

  char summary[48];
  std::snprintf(summary, sizeof summary, "transactions: %" PRId64 "\n", run.lines);
  PrintStatus(summary);
  WarnAboutSkippedData(run, capture);
  return kExitSuccess;
}

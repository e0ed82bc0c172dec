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
#include "capture/late_rows.h"
#include "capture/line_sink.h"
#include "capture/merged_export.h"
#include "capture/transaction_line.h"
#include "db/database.h"
#include "db/database_file.h"
#include "db/query.h"
#include "file/output_file.h"

namespace {

// Text appended to a database would ruin it, and to the capture itself
// would also be read back by the export.
bool CheckOutputPath(const char* path, const char* capture) {
  return CheckDistinctFiles(path, "transaction file", capture, kCaptureDatabase.name) &&
         CheckNotADatabase(path, "transaction file");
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

constexpr char kPlacingLateRows[] =
    "Element rows stored after their transaction's place; placing them...\n";

// Lines written can be taken back only from a regular file: for any other
// output (a pipe, a device) the layout is checked first by a merge that
// writes nothing (and holds the late rows), and both statements run again
// for the merge that writes. Late rows found by a merge that wrote send
// its lines back, and the merge runs again to place them.
Outcome ExportMergedOnce(Database* database, Query* transactions, Query* elements,
                         OutputFile* output, const InterruptWatch& watch, const char* capture,
                         ExportRun* run) {
  LateRows late;
  const auto run_again = [&] {
    *run = ExportRun();
    return RunStatement(transactions, kTransactionSql, "transactions", capture) &&
           RunStatement(elements, kElementSql, "elements", capture);
  };
  const auto read_failed = [&] {
    return !transactions->LastError().empty() || !elements->LastError().empty();
  };
  if (!output->CanRewind()) {
    const Outcome check =
        ExportMerged(database, transactions, elements, nullptr, watch, capture, &late, run);
    if ((check != Outcome::kExported && check != Outcome::kLate) || read_failed())
      return check;
    if (check == Outcome::kLate) PrintStatus(kPlacingLateRows);
    if (!run_again()) return Outcome::kStopped;
  }
  FileLineSink sink(output);
  const Outcome outcome =
      ExportMerged(database, transactions, elements, &sink, watch, capture, &late, run);
  if (outcome != Outcome::kLate || read_failed()) return outcome;
  if (!output->Rewind() || !run_again()) return Outcome::kStopped;
  PrintStatus(kPlacingLateRows);
  return ExportMerged(database, transactions, elements, &sink, watch, capture, &late, run);
}

// The file layer's line names only the descriptor of a failed write, seek
// or close; this one names the file.
void ReportOutputFailure(const char* output_path) {
  LogError("writing the transaction file '%s' failed", output_path);
}

// Reports why an export stopped and takes back what it wrote.
int Abandon(OutputFile* output, const InterruptWatch& watch, const char* output_path) {
  const bool output_failed = !output->ok();
  output->Discard();
  if (!watch.Interrupted()) {
    if (output_failed) ReportOutputFailure(output_path);
    return kExitFailure;
  }
  LogError("export interrupted; '%s' left as it was", output_path);
  return kExitInterrupted;
}

}  // namespace

int ExtractTransactions(const CommandArgs& args) {
  const char* capture = args.InFile();
  const char* output_path = args.OutFile();

  Database database("");
  if (!OpenDatabaseFile(capture, kCaptureDatabase, &database) ||
      !CheckOutputPath(output_path, capture))
    return kExitFailure;
  // Both statements run before the transaction file is touched, so that a
  // capture without its tables leaves no new empty file behind.
  Query transactions(&database);
  Query elements(&database);
  if (!RunStatement(&transactions, kTransactionSql, "transactions", capture) ||
      !RunStatement(&elements, kElementSql, "elements", capture))
    return kExitFailure;

  OutputFile output;
  if (!output.OpenForAppend(output_path)) {
    ReportOutputFailure(output_path);
    return kExitFailure;
  }
  if (output.old_length() > 0)
    std::printf("Exporting (appending to '%s', which already holds %" PRId64 " bytes)...\n",
                output_path, output.old_length());
  else
    std::printf("Exporting...\n");
  std::fflush(stdout);
  const InterruptWatch watch;

  ExportRun run;
  Outcome outcome =
      ExportMergedOnce(&database, &transactions, &elements, &output, watch, capture, &run);
  const bool read_failed = ReportReadFailure(transactions, capture, run.lines) ||
                           ReportReadFailure(elements, capture, run.lines);
  transactions.Finalize();
  elements.Finalize();
  if (read_failed) return Abandon(&output, watch, output_path);
  if (outcome == Outcome::kNotGrouped) {
    if (output.CanRewind() && !output.Rewind()) return Abandon(&output, watch, output_path);
    PrintStatus("Element rows not stored by transaction; indexing them...\n");
    run = ExportRun();
    FileLineSink sink(&output);
    outcome = ExportIndexed(&database, &sink, watch, capture, &run);
  }
  if (outcome != Outcome::kExported || !output.Close())
    return Abandon(&output, watch, output_path);

  std::printf("transactions: %" PRId64 "\n", run.lines);
  WarnAboutSkippedData(run, capture);
  return kExitSuccess;
}

#include "capture/extract_transactions.h"

#include <cinttypes>
#include <cstdio>
#include <string>

#include "base/exit_status.h"
#include "base/interrupt.h"
#include "base/log.h"
#include "base/status_line.h"
#include "capture/capture_read.h"
#include "capture/capture_reader.h"
#include "capture/line_sink.h"
#include "capture/transaction_line.h"
#include "db/database_file.h"
#include "file/output_file.h"
#include "file/temp_file.h"

namespace vexmor {

namespace {

// Text appended to a database would ruin it, and to the capture itself
// would also be read back by the export.
bool CheckOutputPath(const char* path, const char* capture) {
  return CheckDistinctFiles(path, "transaction file", capture, kCaptureDatabase.name) &&
         CheckNotADatabase(path, "transaction file");
}

void WarnAboutSkippedData(const ReadCounts& run, const char* capture) {
  if (run.orphans > 0)
    LogWarning("%" PRId64 " element rows of '%s' name no transaction of it; skipped", run.orphans,
               capture);
  if (run.items.untyped > 0)
    LogWarning("%" PRId64
               " element rows of '%s' have a Type_ID without a "
               "Field_Type row; written as '.:<value>'",
               run.items.untyped, capture);
  if (run.items.too_long > 0)
    LogWarning("%" PRId64
               " items are longer than %zu bytes; apriori cuts such an "
               "item, which then cannot come back whole",
               run.items.too_long, kLongestWholeItem);
}

// The file layer's line names only the descriptor of a failed write, seek
// or close; this one names the file.
void ReportOutputFailure(const char* output_path) {
  LogError("writing the transaction file '%s' failed", output_path);
}

// Reports why an export stopped and takes back what it wrote: all of it
// from a file that can be cut back; any other output keeps what reached it,
// and the message says how many whole lines that is.
int Abandon(OutputFile* output, bool can_cut_back, const InterruptWatch& watch,
            const char* output_path, int64_t delivered) {
  const bool output_failed = !output->ok();
  output->Discard();
  const char* what = watch.Interrupted() ? "export interrupted" : "export failed";
  if (!can_cut_back)
    LogError("%s; %" PRId64 " whole lines delivered to '%s'", what, delivered, output_path);
  else if (watch.Interrupted())
    LogError("%s; '%s' left as it was", what, output_path);
  else if (output_failed)
    ReportOutputFailure(output_path);
  return watch.Interrupted() ? kExitInterrupted : kExitFailure;
}

void PrintStart(const OutputFile& output, const char* output_path) {
  if (output.old_length() <= 0) {
    PrintStatus("Exporting...\n");
    return;
  }
  // Built whole, so that no path is too long for the line to end.
  const std::string line = std::string("Exporting (appending to '") + output_path +
                           "', which already holds " + std::to_string(output.old_length()) +
                           " bytes)...\n";
  PrintStatus(line.c_str());
}

}  // namespace

int ExtractTransactions(const CommandArgs& args) {
  const char* capture = args.InFile();
  const char* output_path = args.OutFile();

  const InterruptWatch watch;  // from the start: an early signal stops the export too
  // The statements run before the transaction file is touched, so that a
  // capture without its tables leaves no new empty file behind.
  CaptureReader reader(CatalogueJoin::kInStatement);
  if (!reader.Open(capture) || !CheckOutputPath(output_path, capture)) return kExitFailure;

  MoveStatusOffFile(output_path);
  OutputFile output;
  if (!output.OpenForAppend(output_path)) {
    if (watch.Interrupted()) return Abandon(&output, false, watch, output_path, 0);
    ReportOutputFailure(output_path);
    return kExitFailure;
  }
  // Lines for an output that cannot be cut back (a pipe, a device) go to a
  // spool first, so that a layout that sends lines back costs no second
  // pass and the output gets each line once.
  const bool can_cut_back = output.CanRewind();
  OutputFile spool;
  OutputFile* lines_file = &output;
  std::string spool_directory;
  if (!can_cut_back) {
    if (!FindTempDirectory(&spool_directory) ||
        !spool.CreateUnnamed(spool_directory, "vexmor-export-"))
      return Abandon(&output, can_cut_back, watch, output_path, 0);
    lines_file = &spool;
  }
  PrintStart(output, output_path);

  FileLineSink sink(lines_file);
  ReadCounts run;
  const ReadOutcome outcome = reader.Read(
      &sink, [lines_file] { return lines_file->Rewind(); }, watch, &run);
  // The spool has no name left to report; its directory stands for it.
  int64_t delivered = 0;
  const auto stop = [&]() {
    if (lines_file == &spool && !spool.ok())
      LogError("can't use the spool file in '%s'", spool_directory.c_str());
    return Abandon(&output, can_cut_back, watch, output_path, delivered);
  };
  if (outcome != ReadOutcome::kDelivered) return stop();
  if (lines_file == &spool && !spool.CopyTo(&output, &delivered)) return stop();
  if (!output.Close()) return stop();

  char summary[48];
  std::snprintf(summary, sizeof summary, "transactions: %" PRId64 "\n", run.lines);
  PrintStatus(summary);
  WarnAboutSkippedData(run, capture);
  return kExitSuccess;
}

}  // namespace vexmor

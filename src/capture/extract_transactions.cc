#include "capture/extract_transactions.h"

#include <cinttypes>
#include <cstdio>
#include <new>
#include <string>

#include "base/log.h"
#include "base/status_line.h"
#include "capture/capture_read.h"
#include "capture/capture_reader.h"
#include "capture/line_sink.h"
#include "capture/transaction_line.h"
#include "db/database_file.h"
#include "file/appended_file.h"

namespace vexmor {

namespace {

// Text appended to a database would ruin it, and to the capture itself
// would also be read back by the export.
Status CheckOutputPath(const char* path, const char* role, const char* capture) {
  VEXMOR_RETURN_IF_ERROR(CheckDistinctFiles(path, role, capture, kCaptureDatabase.name));
  return CheckNotADatabase(path, role);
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

void PrintStart(const AppendedFile& output, const char* output_path) {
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

Status ExtractTransactions(CommandRun* run) {
  const char* capture = run->args().InFile();
  const char* output_path = run->args().OutFile();

  // The statements run before the transaction file is touched, so that a
  // capture without its tables leaves no new empty file behind.
  CaptureReader reader;
  AppendedFile* output = run->appended_file();
  VEXMOR_RETURN_IF_ERROR(reader.Open(capture));
  VEXMOR_RETURN_IF_ERROR(CheckOutputPath(output_path, output->role(), capture));
  VEXMOR_RETURN_IF_ERROR(output->Open());
  PrintStart(*output, output_path);

  FileLineSink sink(output->lines());
  ReadCounts run_counts;
  // Running out of memory fails the export like any other failure: the
  // unwinding closes the statements, and the lines written are taken back.
  ReadOutcome outcome = ReadOutcome::kStopped;
  try {
    outcome = reader.Read(
        &sink, [output] { return output->Rewind(); }, run->watch(), &run_counts);
  } catch (const std::bad_alloc&) {
    if (output->can_cut_back())
      return Status::Failure("the export ran out of memory; '%s' left as it was", output_path);
    return Status::Failure("the export ran out of memory");
  }
  if (outcome != ReadOutcome::kDelivered) return output->LinesFailure();
  VEXMOR_RETURN_IF_ERROR(run->Commit());

  char summary[48];
  std::snprintf(summary, sizeof summary, "transactions: %" PRId64 "\n", run_counts.lines);
  PrintStatus(summary);
  WarnAboutSkippedData(run_counts, capture);
  return Status();
}

}  // namespace vexmor

#include "capture/extract_transactions.h"

#include <cinttypes>
#include <cstdio>
#include <functional>

#include "base/exit_status.h"
#include "base/interrupt.h"
#include "base/log.h"
#include "base/status_line.h"
#include "capture/capture_reader.h"
#include "capture/export_run.h"
#include "capture/line_sink.h"
#include "capture/transaction_line.h"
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

  CaptureReader reader;
  if (!reader.Open(capture) || !CheckOutputPath(output_path, capture)) return kExitFailure;
  // The statements run before the transaction file is touched, so that a
  // capture without its tables leaves no new empty file behind.
  CaptureReader reader;
  if (!reader.Open(capture)) return kExitFailure;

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

  // Lines written can be taken back only from a regular file, not from a
  // pipe or a device.
  std::function<bool()> take_back;
  if (output.CanRewind()) take_back = [&output] { return output.Rewind(); };
  FileLineSink sink(&output);
  ExportRun run;
  if (reader.Read(&sink, take_back, watch, &run) != Outcome::kExported || !output.Close())
    return Abandon(&output, watch, output_path);

  std::printf("transactions: %" PRId64 "\n", run.lines);
  WarnAboutSkippedData(run, capture);
  return kExitSuccess;
}

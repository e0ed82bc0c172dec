#include "capture/capture_reader.h"

#include "base/status_line.h"
#include "capture/export_statements.h"
#include "capture/indexed_export.h"
#include "capture/late_rows.h"
#include "capture/merged_export.h"
#include "db/database_file.h"

CaptureReader::CaptureReader()
    : path_(""), database_(""), transactions_(&database_), elements_(&database_) {}

bool CaptureReader::Open(const char* path) {
  path_ = path;
  return OpenDatabaseFile(path, kCaptureDatabase, &database_) && RunStatements();
}

bool CaptureReader::RunStatements() {
  return RunStatement(&transactions_, kTransactionSql, "transactions", path_) &&
         RunStatement(&elements_, kElementSql, "elements", path_);
}

bool CaptureReader::ReadFailed(const ExportRun& run) {
  if (!ReportReadFailure(transactions_, path_, run.lines) &&
      !ReportReadFailure(elements_, path_, run.lines))
    return false;
  transactions_.Finalize();
  elements_.Finalize();
  return true;
}

Outcome CaptureReader::Read(LineSink* sink, const std::function<bool()>& take_back,
                            const InterruptWatch& watch, ExportRun* run) {
  LateRows late;
  Outcome outcome = ExportMerged(&database_, &transactions_, &elements_, sink, watch, path_,
                                 &late, run);
  if (ReadFailed(*run)) return Outcome::kStopped;
  if (outcome == Outcome::kLate) {
    if (!take_back() || !RunStatements()) return Outcome::kStopped;
    PrintStatus("Element rows stored after their transaction's place; placing them...\n");
    *run = ExportRun();
    outcome = ExportMerged(&database_, &transactions_, &elements_, sink, watch, path_, &late,
                           run);
    if (ReadFailed(*run)) return Outcome::kStopped;
  }
  transactions_.Finalize();
  elements_.Finalize();
  if (outcome != Outcome::kNotGrouped) return outcome;
  if (!take_back()) return Outcome::kStopped;
  PrintStatus("Element rows not stored by transaction; indexing them...\n");
  *run = ExportRun();
  return ExportIndexed(&database_, sink, watch, path_, run);
}

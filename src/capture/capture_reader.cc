#include "capture/capture_reader.h"

#include <cassert>

#include "base/interrupt.h"
#include "base/status_line.h"
#include "capture/export_statements.h"
#include "capture/late_rows.h"
#include "capture/line_sink.h"
#include "capture/merged_export.h"
#include "capture/sorted_export.h"
#include "db/database_file.h"

namespace vexmor {

// `database_` is declared before the queries, so it is destroyed after them.
CaptureReader::CaptureReader()
    : path_(""), database_(""), transactions_(&database_), elements_(&database_) {}

Status CaptureReader::Open(const char* path) {
  path_ = path;
  VEXMOR_RETURN_IF_ERROR(OpenDatabaseFile(path, kCaptureDatabase, &database_));
  return RunStatements() ? Status() : Status::Reported();  // each statement says its failure
}

bool CaptureReader::RunStatements() {
  return RunStatement(&transactions_, kTransactionSql, "transactions", path_) &&
         elements_.Execute(path_);
}

bool CaptureReader::ReadFailed(const ReadCounts& run) {
  if (!ReportReadFailure(transactions_.LastError(), path_, run.lines) &&
      !ReportReadFailure(elements_.LastError(), path_, run.lines))
    return false;
  transactions_.Finalize();
  elements_.Finalize();
  return true;
}

bool CaptureReader::InsertLateRows(LineSink* sink, const InterruptWatch& watch, LateRows* late,
                                   ReadCounts* run) {
  Query ids(&database_);
  if (!RunStatement(&ids, kTransactionIdSql, "transactions", path_)) return false;
  std::vector<LineInsertion> insertions;
  for (int64_t line = 0; !ids.Eof(); ids.Next(), ++line) {
    if (watch.Interrupted()) return false;
    const std::string_view items = late->ItemsFor(ids.Value(0), &run->items);
    if (!items.empty()) insertions.push_back({line, items});
  }
  if (ReportReadFailure(ids.LastError(), path_, run->lines)) return false;
  run->orphans = late->unplaced();
  return sink->InsertAtLineEnds(insertions);
}

ReadOutcome CaptureReader::Read(LineSink* sink, const std::function<bool()>& take_back,
                                const InterruptWatch& watch, ReadCounts* run) {
  assert(database_.IsOpen());
  LateRows late;
  ReadOutcome outcome = ExportMerged(&database_, &transactions_, &elements_, sink, watch, path_,
                                     MergePass::kFirst, &late, run);
  if (ReadFailed(*run)) return ReadOutcome::kStopped;
  if (outcome == ReadOutcome::kLate && sink->can_insert()) {
    transactions_.Finalize();
    elements_.Finalize();
    PrintStatus(
        "Element rows stored after their transaction's place; adding them to their "
        "lines...\n");
    return InsertLateRows(sink, watch, &late, run) ? ReadOutcome::kDelivered
                                                   : ReadOutcome::kStopped;
  }
  if (outcome == ReadOutcome::kLate) {
    if (!take_back() || !RunStatements()) return ReadOutcome::kStopped;
    PrintStatus("Element rows stored after their transaction's place; placing them...\n");
    *run = ReadCounts();
    outcome = ExportMerged(&database_, &transactions_, &elements_, sink, watch, path_,
                           MergePass::kSecond, &late, run);
    if (ReadFailed(*run)) return ReadOutcome::kStopped;
  }
  transactions_.Finalize();
  elements_.Finalize();
  if (outcome != ReadOutcome::kNotGrouped) return outcome;
  if (!take_back() || !elements_.Execute(path_)) return ReadOutcome::kStopped;
  PrintStatus("Element rows not stored by transaction; sorting them...\n");
  *run = ReadCounts();
  return ExportSorted(&database_, &elements_, sink, watch, path_, run);
}

}  // namespace vexmor

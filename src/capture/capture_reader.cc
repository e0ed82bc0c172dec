#include "capture/capture_reader.h"

#include "base/log.h"
#include "base/status_line.h"
#include "capture/export_statements.h"
#include "capture/indexed_export.h"
#include "capture/merged_export.h"
#include "db/database_file.h"

CaptureReader::CaptureReader()
    : path_(""), database_(""), transactions_(&database_), elements_(&database_) {}

bool CaptureReader::Open(const char* path) {
  path_ = path;
  if (!CheckDatabaseFile(path, "capture database", false)) return false;
  if (!database_.Open(path)) {
    LogError("can't open capture database '%s': %s", path, database_.LastError().c_str());
    return false;
  }
  return RunStatement(&transactions_, kTransactionSql, "transactions", path) &&
         RunStatement(&elements_, kElementSql, "elements", path);
}

Outcome CaptureReader::Read(LineSink* sink, const std::function<bool()>& take_back,
                            const InterruptWatch& watch, ExportRun* run) {
  const Outcome outcome = Merge(sink, static_cast<bool>(take_back), watch, run);
  const bool read_failed = ReportReadFailure(transactions_, path_, run->lines) ||
                           ReportReadFailure(elements_, path_, run->lines);
  transactions_.Finalize();
  elements_.Finalize();
  if (read_failed) return Outcome::kStopped;
  if (outcome != Outcome::kNotGrouped) return outcome;
  if (take_back && !take_back()) return Outcome::kStopped;
  PrintStatus("Element rows not stored by transaction; indexing them...\n");
  *run = ExportRun();
  return ExportIndexed(&database_, sink, watch, path_, run);
}

// A merge that delivers nothing checks the layout; both statements then run
// again for the merge that delivers.
Outcome CaptureReader::Merge(LineSink* sink, bool can_take_back,
                             const InterruptWatch& watch, ExportRun* run) {
  if (!can_take_back) {
    const Outcome check = ExportMerged(&transactions_, &elements_, nullptr, watch, run);
    const bool read_failed =
        !transactions_.LastError().empty() || !elements_.LastError().empty();
    if (check != Outcome::kExported || read_failed) return check;
    if (!RunStatement(&transactions_, kTransactionSql, "transactions", path_) ||
        !RunStatement(&elements_, kElementSql, "elements", path_))
      return Outcome::kStopped;
    *run = ExportRun();
  }
  return ExportMerged(&transactions_, &elements_, sink, watch, run);
}

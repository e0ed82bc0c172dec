// What one run of an export way over the capture (the merge, the indexed
// join) returns: how it ended, and what it counted for the end-of-run
// report.
#ifndef VEXMOR_CAPTURE_EXPORT_RUN_H_
#define VEXMOR_CAPTURE_EXPORT_RUN_H_

#include <cstdint>

#include "capture/transaction_line.h"

namespace vexmor {

enum class ExportOutcome {
  kExported,    // every line written
  kNotGrouped,  // the layout defeats the merge: the indexed way exports it
  kLate,        // element rows lie after their transaction's place: inserted later
  kStopped,     // interrupted, a statement failed, or the file cannot be written
};

// What one export leaves for the end-of-run report.
struct ExportCounts {
  int64_t lines = 0;
  int64_t orphans = 0;  // element rows that name no transaction
  ItemCounts items;
};

}  // namespace vexmor

#endif  // VEXMOR_CAPTURE_EXPORT_RUN_H_

// What the two ways of command e share: how an export ends, what it leaves
// for the end-of-run report, and the pieces both write lines with.
#ifndef VEXMOR_CAPTURE_EXPORT_RUN_H_
#define VEXMOR_CAPTURE_EXPORT_RUN_H_

#include <cstdint>

#include "capture/transaction_line.h"

class LineSink;
class Query;

enum class Outcome {
  kExported,    // every line written
  kNotGrouped,  // the layout defeats the merge: the indexed way exports it
  kLate,        // element rows lie after their transaction's place: inserted later
  kStopped,     // interrupted, a statement failed, or the file cannot be written
};

// What one export leaves for the end-of-run report.
struct ExportRun {
  int64_t lines = 0;
  int64_t orphans = 0;  // element rows that name no transaction
  ItemCounts items;
};

// Runs one of the export's statements on `query`; reports a failure,
// naming the capture database, and returns false.
bool RunStatement(Query* query, const char* sql, const char* what, const char* capture);

// True, after reporting it with the lines written so far, when a step of
// `query` failed part-way.
bool ReportReadFailure(const Query& query, const char* capture, int64_t lines);

// Begins the line of transaction `id` on `sink` with its four Packet items.
void BeginLine(const char* id, const char* duration, const char* bytes_count,
               const char* packets_count, LineSink* sink);

#endif  // VEXMOR_CAPTURE_EXPORT_RUN_H_

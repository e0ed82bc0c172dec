#include "capture/indexed_export.h"

#include <string>

#include "base/interrupt.h"
#include "base/log.h"
#include "base/number_text.h"
#include "base/status_line.h"
#include "capture/export_statements.h"
#include "capture/line_sink.h"
#include "db/database.h"
#include "db/query.h"
#include "db/result_table.h"

namespace {

// Columns of the indexed export statement.
enum {
  kRowid = 0, kId = 1, kJoinedDuration = 2, kJoinedBytes = 3, kJoinedPackets = 4,
  kJoinedOwner = 5, kJoinedProtocol = 6, kJoinedField = 7, kJoinedValue = 8,
};

// Builds the index of element rows by owner; the engine stops it on an
// interrupt, since on a large capture it takes a while.
bool IndexElements(Database* database, Query* query, const InterruptWatch& watch,
                   const char* capture, int64_t* element_rows) {
  database->StopOnInterrupt(true);
  bool built = true;
  for (const char* sql : kIndexElementsSql) {
    built = query->Execute("%s", sql);
    if (!built) break;
  }
  database->StopOnInterrupt(false);
  if (!built) {
    if (!watch.Interrupted())
      LogError("can't index the elements of '%s': %s", capture,
               query->LastError().c_str());
    return false;
  }
  ResultTable count(database);
  if (!count.Execute("%s", kCountElementsSql) || count.RowCount() != 1) {
    LogError("can't count the elements of '%s': %s", capture, count.LastError().c_str());
    return false;
  }
  *element_rows = LeadingInteger(count.Cell(0, 0));
  return true;
}

}  // namespace

Outcome ExportIndexed(Database* database, LineSink* sink, const InterruptWatch& watch,
                      const char* capture, ExportRun* run) {
  Query rows(database);
  int64_t element_rows = 0;
  if (!IndexElements(database, &rows, watch, capture, &element_rows) ||
      !RunStatement(&rows, kIndexedExportSql, "transactions", capture))
    return Outcome::kStopped;
  int64_t placed = 0;
  std::string transaction;  // the rowid of the line being written
  while (!rows.Eof()) {
    if (!sink->ok() || watch.Interrupted()) return Outcome::kStopped;
    BeginLine(rows.Value(kId), rows.Value(kJoinedDuration), rows.Value(kJoinedBytes),
              rows.Value(kJoinedPackets), sink);
    transaction.assign(rows.Value(kRowid));
    do {
      if (rows.Value(kJoinedOwner) != nullptr) {
        WriteItem(rows.Value(kJoinedProtocol), rows.Value(kJoinedField),
                  rows.Value(kJoinedValue), sink, &run->items);
        ++placed;
      }
      rows.Next();
    } while (!rows.Eof() && transaction == rows.Value(kRowid));
    sink->EndLine();
    ReportProgress(++run->lines);
  }
  if (ReportReadFailure(rows, capture, run->lines)) return Outcome::kStopped;
  // A transaction ID held by several transaction rows places its element
  // rows once for each of them.
  if (element_rows > placed) run->orphans = element_rows - placed;
  return Outcome::kExported;
}


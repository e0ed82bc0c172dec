#include "capture/indexed_export.h"

#include <string>

#include "base/interrupt.h"
#include "base/log.h"
#include "base/number_text.h"
#include "base/status_line.h"
#include "capture/duplicate_id_check.h"
#include "capture/export_statements.h"
#include "capture/line_sink.h"
#include "capture/transaction_line.h"
#include "db/database.h"
#include "db/query.h"
#include "db/result_table.h"

namespace vexmor {

namespace {

// Columns of the indexed export statement.
enum {
  kId = 0,
  kJoinedDuration = 1,
  kJoinedBytes = 2,
  kJoinedPackets = 3,
  kJoinedOwner = 4,
  kJoinedProtocol = 5,
  kJoinedField = 6,
  kJoinedValue = 7,
  kJoinedPlace = 8,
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
      LogError("can't index the elements of '%s': %s", capture, query->LastError().c_str());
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

// True when the current joined row continues the group of transaction `id`
// whose last element row had place `last`: the same owner, a later place.
// The place, not the transaction's rowid, ends a group, since a view has
// no rowid and two rows with one ID must still give two groups.
bool SameGroup(const Query& rows, const std::string& id, int64_t last) {
  const char* owner = rows.Value(kJoinedOwner);
  return owner != nullptr && id == owner && LeadingInteger(rows.Value(kJoinedPlace)) > last;
}

}  // namespace

ReadOutcome ExportIndexed(Database* database, LineSink* sink, const InterruptWatch& watch,
                          const char* capture, ReadCounts* run) {
  Query rows(database);
  int64_t element_rows = 0;
  if (!IndexElements(database, &rows, watch, capture, &element_rows) ||
      !RunStatement(&rows, kIndexedExportSql, "transactions", capture))
    return ReadOutcome::kStopped;
  DuplicateIdCheck ids(database, capture);
  int64_t placed = 0;
  std::string id;  // the ID of the line being written
  ItemRun items;   // the head's items, then the element items of the line
  while (!rows.Eof()) {
    if (!sink->ok() || watch.Interrupted() || !ids.Add(rows.Value(kId)))
      return ReadOutcome::kStopped;
    sink->BeginLine(rows.Value(kId));
    SendLineHead(rows.Value(kJoinedDuration), rows.Value(kJoinedBytes), rows.Value(kJoinedPackets),
                 &items, sink);
    if (rows.Value(kJoinedOwner) == nullptr) {
      rows.Next();
    } else {
      id.assign(rows.Value(kId));
      items.clear();
      int64_t last;
      do {
        WriteItem(rows.Value(kJoinedProtocol), rows.Value(kJoinedField), rows.Value(kJoinedValue),
                  &items, &run->items);
        ++placed;
        last = LeadingInteger(rows.Value(kJoinedPlace));
        rows.Next();
      } while (!rows.Eof() && SameGroup(rows, id, last));
      sink->Items(items.view());
    }
    sink->EndLine();
    ReportProgress(++run->lines);
  }
  if (ReportReadFailure(rows.LastError(), capture, run->lines) || !ids.CheckUnique())
    return ReadOutcome::kStopped;
  // No ID is held twice, so each element row was placed at most once.
  run->orphans = element_rows - placed;
  return ReadOutcome::kDelivered;
}

}  // namespace vexmor

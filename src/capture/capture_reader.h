// The reading of a capture's transactions that command e writes out and
// command m counts: every transaction as one line (see line_sink.h), in
// stored order, by the merge when the capture's layout allows it and by the
// sorted join otherwise.
#ifndef VEXMOR_CAPTURE_CAPTURE_READER_H_
#define VEXMOR_CAPTURE_CAPTURE_READER_H_

#include <functional>

#include "base/status.h"
#include "capture/capture_read.h"
#include "capture/element_rows.h"
#include "db/database.h"
#include "db/query.h"

namespace vexmor {

class InterruptWatch;
class LateRows;
class LineSink;

class CaptureReader {
 public:
  CaptureReader();

  // Opens the capture database at `path` (see OpenDatabaseFile) and runs
  // the transaction and element statements; a failure names the file.
  // `path` must outlive the reader.
  Status Open(const char* path);

  // Delivers every transaction's line to `sink`. Element rows stored after
  // their transaction's place are inserted at the ends of their lines when
  // the sink can take that. Otherwise, when the lines delivered so far turn
  // out incomplete (such rows, or a layout the merge cannot follow),
  // `take_back` undoes them (false when it cannot, which stops the reading)
  // and the lines are delivered again: by a second merge that places the
  // late rows, or by the sorted join (sorted_export.h). kStopped after
  // reporting a failure, or when interrupted. REQUIRES: Open succeeded; called once.
  ReadOutcome Read(LineSink* sink, const std::function<bool()>& take_back,
                   const InterruptWatch& watch, ReadCounts* run);

 private:
  bool RunStatements();
  // Inserts the late rows into the lines of `sink` by a scan of the
  // transaction IDs, which says which line each ID has.
  bool InsertLateRows(LineSink* sink, const InterruptWatch& watch, LateRows* late, ReadCounts* run);
  // True, after reporting it, when a statement failed part-way; the
  // statements are finalized then.
  bool ReadFailed(const ReadCounts& run);

  const char* path_;
  Database database_;
  Query transactions_;
  ElementRows elements_;
};

}  // namespace vexmor

#endif  // VEXMOR_CAPTURE_CAPTURE_READER_H_

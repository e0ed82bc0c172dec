// The reading of a capture's transactions that command e writes out and
// other commands count: every transaction as one line (see line_sink.h), in
// stored order, by the merge when the capture's layout allows it and by the
// indexed join otherwise.
#ifndef VEXMOR_CAPTURE_CAPTURE_READER_H_
#define VEXMOR_CAPTURE_CAPTURE_READER_H_

#include <functional>

#include "capture/export_run.h"
#include "db/database.h"
#include "db/query.h"

class InterruptWatch;
class LineSink;

class CaptureReader {
 public:
  CaptureReader();

  // Opens the capture database at `path` (refusing a missing file, which
  // the engine would create) and runs the transaction and element
  // statements; reports a failure, naming the file, and returns false.
  // `path` must outlive the reader.
  bool Open(const char* path);

  // Delivers every transaction's line to `sink`. When the merge meets a
  // layout it cannot follow, `take_back` undoes the lines delivered so far
  // (false when it cannot) and the indexed join delivers them all again.
  // An empty `take_back` means the sink cannot take lines back: the layout
  // is then checked by a merge that delivers nothing before the one that
  // delivers. kStopped after reporting a failure, or when interrupted.
  // REQUIRES: Open succeeded; called once.
  Outcome Read(LineSink* sink, const std::function<bool()>& take_back,
               const InterruptWatch& watch, ExportRun* run);

 private:
  Outcome Merge(LineSink* sink, bool can_take_back, const InterruptWatch& watch,
                ExportRun* run);

  const char* path_;
  Database database_;
  Query transactions_;
  Query elements_;
};

#endif  // VEXMOR_CAPTURE_CAPTURE_READER_H_

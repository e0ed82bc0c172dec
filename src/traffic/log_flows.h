// The connections of a log made into flows: each line of the stream read
// into a ZeekLogReader, which hands the flows on, and counted on the way.
#ifndef VEXMOR_TRAFFIC_LOG_FLOWS_H_
#define VEXMOR_TRAFFIC_LOG_FLOWS_H_

#include <cstdint>
#include <cstdio>
#include <string>

#include "base/status.h"
#include "traffic/flow_record.h"
#include "traffic/log_lines.h"
#include "traffic/zeek_log.h"

namespace vexmor {

struct LogCounts {
  ZeekLogReader::Counts lines;
  int64_t too_long = 0;  // lines past the longest one read, skipped
  int64_t first_too_long = 0;

  int64_t Bad() const;
  // "none bad", or "3 bad: 2 lines that are not one JSON object (the first
  // is line 7), 1 line ...".
  std::string BadText() const;
};

// Reads every line of `stream` (named `name` in failures; closed at the
// end) into flows for `sink`. Stops on a signal (Status::Interrupted()), a
// failed read or a failure of the sink.
Status ReadLogFlows(FILE* stream, const std::string& name, FlowSink* sink, LogCounts* counts,
                    size_t max_line = LogLines::kMaxLine);

}  // namespace vexmor

#endif  // VEXMOR_TRAFFIC_LOG_FLOWS_H_

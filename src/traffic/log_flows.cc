/*
 * Turns a log stream into flows and tallies the lines that could not be used. LogLines cuts the
 * stream into lines, ZeekLogReader parses them for the sink, and the totals end up in LogCounts,
 * whose text names each kind of bad line.
 */
#include "traffic/log_flows.h"

#include "base/interrupt.h"

namespace vexmor {

namespace {

// The text must not be empty: its last character, the colon or not, picks a space or a comma.
void AddBad(int64_t count, const char* what, int64_t first, std::string* text) {
  if (count == 0) return;
  *text += text->back() == ':' ? " " : ", ";
  *text +=
      std::to_string(count) + " " + what + " (the first is line " + std::to_string(first) + ")";
}

}  // namespace

int64_t LogCounts::Bad() const {
  int64_t bad = too_long;
  for (int64_t count : lines.bad) bad += count;
  return bad;
}

std::string LogCounts::BadText() const {
  if (Bad() == 0) return "none bad";
  std::string text = std::to_string(Bad()) + " bad:";
  for (int kind = 0; kind < ZeekLogReader::kBadLineKinds; ++kind)
    AddBad(lines.bad[kind], ZeekLogReader::BadLineText(static_cast<ZeekLogReader::BadLine>(kind)),
           lines.first_bad[kind], &text);
  AddBad(too_long, "lines longer than 64 MiB", first_too_long, &text);
  return text;
}

Status ReadLogFlows(FILE* stream, const std::string& name, FlowSink* sink, LogCounts* counts,
                    size_t max_line) {
  LogLines lines(stream, name, max_line);
  ZeekLogReader reader(sink);
  std::string_view line;
  bool too_long;
  Status status;
  while (status.ok() && lines.Next(&line, &too_long, &status)) {
    if (too_long && counts->too_long++ == 0) counts->first_too_long = reader.counts().lines + 1;
    if (InterruptRequested()) status = Status::Interrupted();
    if (status.ok()) status = reader.AddLine(line);
  }
  counts->lines = reader.counts();
  return status;
}

}  // namespace vexmor

// The lines of a text stream (a connection log), read into one buffer that
// is reused: no allocation per line once the buffer has grown to the
// longest line. A line longer than kMaxLine is skipped whole, so that no
// line can take more memory than that.
#ifndef VEXMOR_TRAFFIC_LOG_LINES_H_
#define VEXMOR_TRAFFIC_LOG_LINES_H_

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"

namespace vexmor {

class LogLines {
 public:
  static constexpr size_t kMaxLine = 64 << 20;

  // Reads `stream` (named `name` in failures), which it closes.
  // REQUIRES: `max_line` > 0; tests pass small ones.
  LogLines(FILE* stream, std::string name, size_t max_line = kMaxLine);
  ~LogLines();
  LogLines(const LogLines&) = delete;
  LogLines& operator=(const LogLines&) = delete;

  // Sets *line to the next line, without its LF (or CR LF); valid until
  // the next call. A line longer than the maximum is read through and
  // given as empty, with *too_long set. False at the end of the stream,
  // with *status failed when reading failed (or a signal interrupted it).
  bool Next(std::string_view* line, bool* too_long, Status* status);

 private:
  bool Fill(Status* status);

  FILE* stream_;
  std::string name_;
  size_t max_line_;
  std::vector<char> buffer_;
  size_t begin_ = 0;
  size_t end_ = 0;
  bool at_end_ = false;
};

}  // namespace vexmor

#endif  // VEXMOR_TRAFFIC_LOG_LINES_H_

#include "base/status_line.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "base/file_identity.h"
#include "base/interrupt.h"

namespace vexmor {

namespace {

constexpr int64_t kProgressStep = 50000;

// Where the lines go; -1 once one could not be written.
int status_fd = STDOUT_FILENO;
// Whether a requested interrupt drops a line before it is tried.
bool drop_on_interrupt = true;

}  // namespace

// Written straight to the descriptor, without a stdio buffer: a line that
// cannot be written is dropped whole, and nothing of it waits to be written
// again when the process exits. A write blocked by a reader that does not
// read ends with an interrupt, so that the command can stop.
void PrintStatus(const char* line) {
  if (line == nullptr) return;
  for (size_t left = std::strlen(line); left > 0 && status_fd >= 0;) {
    const ssize_t n = drop_on_interrupt && InterruptRequested() ? -1 : write(status_fd, line, left);
    if (n > 0) {
      line += n;
      left -= static_cast<size_t>(n);
    } else if (n == 0 || errno != EINTR || InterruptRequested()) {
      status_fd = -1;
    }
  }
}

void ReportProgress(int64_t count) {
  if (count % kProgressStep != 0) return;
  char line[32];
  std::snprintf(line, sizeof line, "%" PRId64 "...\n", count);
  PrintStatus(line);
}

void KeepStatusThroughInterrupts() { drop_on_interrupt = false; }

void MoveStatusOffFile(const char* path) {
  struct stat output;
  if (stat(path, &output) == 0 && IsStandardOutput(output)) status_fd = STDERR_FILENO;
}

}  // namespace vexmor

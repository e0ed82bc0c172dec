#include "base/status_line.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>

namespace {

constexpr int64_t kProgressStep = 50000;

// Where the lines go; null once one could not be written.
FILE* status_stream = stdout;

}  // namespace

void PrintStatus(const char* line) {
  if (line == nullptr || status_stream == nullptr) return;
  if (std::fputs(line, status_stream) < 0 || std::fflush(status_stream) != 0)
    status_stream = nullptr;
}

void ReportProgress(int64_t count) {
  if (count % kProgressStep != 0) return;
  char line[32];
  std::snprintf(line, sizeof line, "%" PRId64 "...\n", count);
  PrintStatus(line);
}

void MoveStatusOffFile(const char* path) {
  struct stat output;
  struct stat standard_output;
  if (stat(path, &output) == 0 && fstat(STDOUT_FILENO, &standard_output) == 0 &&
      output.st_dev == standard_output.st_dev && output.st_ino == standard_output.st_ino)
    status_stream = stderr;
}

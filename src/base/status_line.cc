#include "base/status_line.h"

#include <cinttypes>
#include <cstdio>

namespace {

constexpr int64_t kProgressStep = 50000;

}  // namespace

void PrintStatus(const char* line) {
  if (line == nullptr) return;
  std::fputs(line, stdout);
  std::fflush(stdout);
}

void ReportProgress(int64_t count) {
  if (count % kProgressStep != 0) return;
  std::printf("%" PRId64 "...\n", count);
  std::fflush(stdout);
}

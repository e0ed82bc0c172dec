// Status and progress lines on standard output, each flushed at once so
// that a user watching the console sees it when it happens.
#ifndef VEXMOR_BASE_STATUS_LINE_H_
#define VEXMOR_BASE_STATUS_LINE_H_

#include <cstdint>

// Writes `line` (which carries its own line end); null writes nothing.
void PrintStatus(const char* line);

// Writes "<count>...\n" when `count` is a multiple of 50000.
void ReportProgress(int64_t count);

#endif  // VEXMOR_BASE_STATUS_LINE_H_

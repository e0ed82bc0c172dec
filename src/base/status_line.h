// Status and progress lines, each written at once so that a user watching
// the console sees it when it happens.
//
// They go to standard output, unless that is the command's own output file
// (see MoveStatusOffFile). They are information, not the command's work: a
// line that cannot be written (standard output closed by a reader such as
// `head -1`, or full) does not fail the command, which still finishes its
// job and says how it went through its exit status and standard error; no
// further line is tried. Nor is one written once an interrupt is requested,
// until the command's work is done (see KeepStatusThroughInterrupts).
#ifndef VEXMOR_BASE_STATUS_LINE_H_
#define VEXMOR_BASE_STATUS_LINE_H_

#include <cstdint>

namespace vexmor {

// Writes `line` (which carries its own line end); null writes nothing.
void PrintStatus(const char* line);

// Writes "<count>...\n" when `count` is a multiple of 50000.
void ReportProgress(int64_t count);

// For a command whose work is done and kept (its write transaction
// committed), which a signal can no longer stop: later lines are written
// even once an interrupt is requested, so that its closing report is whole.
// A write that a signal ends (its reader does not read) still drops the
// line and every later one.
void KeepStatusThroughInterrupts();

// When `path` names the file that standard output writes to (the same
// device and inode), later status and progress lines go to standard error,
// so that they stay out of that file's content.
void MoveStatusOffFile(const char* path);

}  // namespace vexmor

#endif  // VEXMOR_BASE_STATUS_LINE_H_

// What a command writes, committed or abandoned by the harness through one
// interface: a file replaced whole (f's result, v's page), a file appended
// to (e's transaction file), an update of the mining database (c, s, m).
#ifndef VEXMOR_BASE_COMMAND_OUTPUT_H_
#define VEXMOR_BASE_COMMAND_OUTPUT_H_

#include <string>

#include "base/status.h"

namespace vexmor {

class CommandOutput {
 public:
  virtual ~CommandOutput() = default;

  // Puts what the command wrote in place, whole. Once it succeeds a signal
  // comes too late to stop the run: the command's closing status lines are
  // written whatever comes (see KeepStatusThroughInterrupts).
  virtual Status Commit() = 0;

  // For a run that ended before Commit succeeded: takes back what it wrote,
  // as far as the output allows, and returns the line that ends the run, or
  // an empty string when the failure's own line said it all. For an
  // interrupted run (`interrupted` true) "<activity> interrupted; <what the
  // output was left as>"; for a failed one what that failure's line could
  // not say (a write failure reported by descriptor only, what a pipe was
  // given before the failure).
  virtual std::string Abandon(const std::string& activity, bool interrupted) = 0;
};

// "<activity> interrupted; '<path>' left as it was": the end of a run that a
// signal stopped before its output changed.
std::string LeftAsItWas(const std::string& activity, const char* path);

}  // namespace vexmor

#endif  // VEXMOR_BASE_COMMAND_OUTPUT_H_

// Exit statuses of the process.
#ifndef VEXMOR_BASE_EXIT_STATUS_H_
#define VEXMOR_BASE_EXIT_STATUS_H_

namespace vexmor {

enum ExitStatus {
  kExitSuccess = 0,
  // The command could not do its job; standard error says why.
  kExitFailure = 1,
  // The command was stopped by SIGINT, SIGTERM or SIGHUP; nothing was
  // half-done.
  kExitInterrupted = 130,
  // The command line was wrong. Returned from main as -1, which the
  // process reports as 255; scripts written for the tool test for either.
  kExitUsage = -1,
};

}  // namespace vexmor

#endif  // VEXMOR_BASE_EXIT_STATUS_H_

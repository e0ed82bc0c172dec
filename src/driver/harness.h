// The one run of every command: the interrupt watch from the start (and
// until the process exits, so that a signal once the work is kept changes
// nothing), the
// status lines moved off every file the command names, its output made for
// its role, its engine run, and the Status that the engine returns turned
// into one message and one exit status.
#ifndef VEXMOR_DRIVER_HARNESS_H_
#define VEXMOR_DRIVER_HARNESS_H_

#include "base/command_args.h"
#include "driver/command_row.h"

namespace vexmor {

// Runs the command of `row` on `args` (as ReadArguments split them) and
// returns the exit status: kExitSuccess; kExitUsage for a usage Status;
// kExitInterrupted when a signal stopped the run before its output was
// committed; kExitFailure for any other failure. A failure's message, then
// the line with which the output closes an unfinished run, go to standard
// error.
int RunCommand(const CommandRow& row, const CommandArgs& args);

}  // namespace vexmor

#endif  // VEXMOR_DRIVER_HARNESS_H_

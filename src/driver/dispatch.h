// Chooses and runs the command named by the first argument.
#ifndef VEXMOR_DRIVER_DISPATCH_H_
#define VEXMOR_DRIVER_DISPATCH_H_

#include "base/command_args.h"

namespace vexmor {

// The handler for a command word's first byte (a letter of the command
// table in dispatch.cc, in either case), or null when that byte names no
// command.
CommandHandler HandlerFor(char letter);

// Prints the usage text for a first argument of "--help" or "-h" and the
// version for "--version" (status kExitSuccess, whatever follows, or
// kExitFailure when standard output does not take them: the answer is the
// whole job); else
// checks the argument count, prints the usage text or the "not supported"
// message (status kExitUsage), or runs one handler and returns its status.
int RunCommandLine(int argc, char** argv);

}  // namespace vexmor

#endif  // VEXMOR_DRIVER_DISPATCH_H_

// Chooses and runs the command named by the first argument.
#ifndef VEXMOR_DRIVER_DISPATCH_H_
#define VEXMOR_DRIVER_DISPATCH_H_

namespace vexmor {

// Prints the usage text for a first argument of "--help" or "-h" and the
// version for "--version" (status kExitSuccess, whatever follows, or
// kExitFailure when standard output does not take them: the answer is the
// whole job); else chooses the command's row by the first byte of the
// command word and splits the arguments as it declares them: prints the
// usage text, the "not supported" message or the argument too many (status
// kExitUsage), or runs the command and returns its status.
int RunCommandLine(int argc, char** argv);

}  // namespace vexmor

#endif  // VEXMOR_DRIVER_DISPATCH_H_

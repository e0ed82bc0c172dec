// What the driver hands to each command handler.
#ifndef VEXMOR_BASE_COMMAND_ARGS_H_
#define VEXMOR_BASE_COMMAND_ARGS_H_

namespace vexmor {

// The process's argument vector as received, with its terminating null
// entry. Position 0 is the program path, 1 the command word, 2 the infile,
// 3 the outfile and 4 the command's own parameter (s's format, m's number of
// examples, v's record limit).
struct CommandArgs {
  int count;
  char** values;

  // Position `i`, or null beyond the last argument.
  const char* At(int i) const { return i < count ? values[i] : nullptr; }
  const char* InFile() const { return At(2); }
  const char* OutFile() const { return At(3); }
  const char* Parameter() const { return At(4); }
};

// The positions of the arguments that a command takes.
constexpr int kLastFileArgument = 3;  // the outfile: c and e take no more
constexpr int kFormatArgument = 4;    // s's format, m's number of examples

// True when the command line holds nothing after position `last`;
// otherwise reports the first argument too many, and the command returns
// kExitUsage.
bool NoArgumentsAfter(const CommandArgs& args, int last);

// A command handler runs one command and returns its exit status.
using CommandHandler = int (*)(const CommandArgs& args);

}  // namespace vexmor

#endif  // VEXMOR_BASE_COMMAND_ARGS_H_

// What the driver hands to each command handler, and what it gets back.
#ifndef VEXMOR_DRIVER_COMMAND_H_
#define VEXMOR_DRIVER_COMMAND_H_

// The process's argument vector as received, with its terminating null
// entry. Position 0 is the program path, 1 the command word, 2 the infile,
// 3 the outfile and 4 the optional format.
struct CommandArgs {
  int count;
  char** values;

  // Position `i`, or null beyond the last argument.
  const char* At(int i) const { return i < count ? values[i] : nullptr; }
  const char* InFile() const { return At(2); }
  const char* OutFile() const { return At(3); }
  const char* Format() const { return At(4); }
};

// Exit statuses of the process.
enum ExitStatus {
  kExitSuccess = 0,
  // The command could not do its job; standard error says why.
  kExitFailure = 1,
  // The command was stopped by SIGINT or SIGTERM; nothing was half-done.
  kExitInterrupted = 130,
  // The command line was wrong (the process exit code 255).
  kExitUsage = -1,
};

// A command handler runs one command and returns its exit status.
using CommandHandler = int (*)(const CommandArgs& args);

int CreateSkeleton(const CommandArgs& args);       // command c
int ExtractTransactions(const CommandArgs& args);  // command e
int StoreResults(const CommandArgs& args);         // command s

#endif  // VEXMOR_DRIVER_COMMAND_H_

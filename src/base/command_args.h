// What the driver hands to each command: its arguments, split by the roles
// that the command's row declares (driver/commands.cc).
#ifndef VEXMOR_BASE_COMMAND_ARGS_H_
#define VEXMOR_BASE_COMMAND_ARGS_H_

#include <vector>

namespace vexmor {

struct CommandArgs {
  const char* program = nullptr;     // the program path as typed
  const char* word = nullptr;        // the command word as typed ("f", "find", "F")
  std::vector<const char*> inputs;   // the files read, in the order given
  const char* output = nullptr;      // the file (or folder) written
  const char* parameter = nullptr;   // the command's own parameter; null when not given
  std::vector<const char*> options;  // every argument after the parameter, as given

  // The first input, the output and the parameter, for a command that
  // takes one of each.
  const char* InFile() const { return inputs.empty() ? nullptr : inputs[0]; }
  const char* OutFile() const { return output; }
  const char* Parameter() const { return parameter; }
};

}  // namespace vexmor

#endif  // VEXMOR_BASE_COMMAND_ARGS_H_

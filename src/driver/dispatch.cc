#include "driver/dispatch.h"

#include <cstdio>
#include <cstring>

#include "base/exit_status.h"
#include "base/log.h"
#include "driver/commands.h"
#include "driver/harness.h"
#include "driver/usage.h"

namespace vexmor {

int RunCommandLine(int argc, char** argv) {
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    return PrintUsage() ? kExitSuccess : kExitFailure;
  }
  if (argc >= 2 && std::strcmp(argv[1], "--version") == 0)
    return PrintVersion() ? kExitSuccess : kExitFailure;
  // Every command takes an infile and an outfile at least.
  if (argc < 4) {
    PrintUsage();
    return kExitUsage;
  }
  const CommandRow* row = CommandFor(argv[1][0]);
  if (row == nullptr) {
    // On standard output, as scripts written for the tool expect it.
    std::printf("Operation not supported.\nType %s for program options.\n", argv[0]);
    std::fflush(stdout);
    return kExitUsage;
  }
  CommandArgs args;
  const Status read = ReadArguments(*row, argc, argv, &args);
  if (!read.ok()) {
    if (read.message().empty())
      PrintUsage();
    else
      LogError("%s", read.message().c_str());
    return kExitUsage;
  }
  return RunCommand(*row, args);
}

}  // namespace vexmor

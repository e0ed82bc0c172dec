#include "driver/dispatch.h"

#include <cstdio>
#include <cstring>

#include "base/exit_status.h"
#include "capture/create_skeleton.h"
#include "capture/extract_transactions.h"
#include "change/compare_captures.h"
#include "convert/export_database.h"
#include "driver/usage.h"
#include "find/find_patterns.h"
#include "import/store_results.h"
#include "measure/measure_records.h"
#include "traffic/build_capture.h"
#include "view/write_page.h"

namespace vexmor {

namespace {

// The commands: each letter and the handler that runs it. A new command is
// one more row (and its paragraph in the usage text).
struct Command {
  char letter;  // lower case; the command word's first byte, in either case
  CommandHandler handler;
};
constexpr Command kCommands[] = {
    {'c', CreateSkeleton}, {'e', ExtractTransactions}, {'s', StoreResults},
    {'m', MeasureRecords}, {'f', FindPatterns},        {'v', WritePage},
    {'x', ExportDatabase}, {'d', CompareCaptures},     {'p', BuildCapture},
};

}  // namespace

CommandHandler HandlerFor(char letter) {
  const char lower =
      letter >= 'A' && letter <= 'Z' ? static_cast<char>(letter - 'A' + 'a') : letter;
  for (const Command& command : kCommands)
    if (command.letter == lower) return command.handler;
  return nullptr;
}

int RunCommandLine(int argc, char** argv) {
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    return PrintUsage() ? kExitSuccess : kExitFailure;
  }
  if (argc >= 2 && std::strcmp(argv[1], "--version") == 0)
    return PrintVersion() ? kExitSuccess : kExitFailure;
  if (argc < 4) {
    PrintUsage();
    return kExitUsage;
  }
  const CommandHandler handler = HandlerFor(argv[1][0]);
  if (handler == nullptr) {
    std::printf("Operation not supported.\nType %s for program options.\n", argv[0]);
    std::fflush(stdout);
    return kExitUsage;
  }
  return handler(CommandArgs{argc, argv});
}

}  // namespace vexmor

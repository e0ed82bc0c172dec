#include "driver/dispatch.h"

#include <cstdio>
#include <cstring>

#include "base/exit_status.h"
#include "capture/create_skeleton.h"
#include "capture/extract_transactions.h"
#include "find/find_patterns.h"
#include "measure/measure_records.h"
#include "driver/usage.h"
#include "import/store_results.h"
#include "view/write_page.h"

namespace vexmor {

CommandHandler HandlerFor(char letter) {
  switch (letter) {
    case 'c':
    case 'C':
      return CreateSkeleton;
    case 'e':
    case 'E':
      return ExtractTransactions;
    case 's':
    case 'S':
      return StoreResults;
    case 'm':
    case 'M':
      return MeasureRecords;
    case 'f':
    case 'F':
      return FindPatterns;
    case 'v':
    case 'V':
      return WritePage;
    default:
      return nullptr;
  }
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

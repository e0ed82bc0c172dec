/*
 * Detects surplus arguments by looking one position past the last allowed; null there means the
 * command line fits.
 */
#include "base/command_args.h"

#include "base/log.h"

namespace vexmor {

bool NoArgumentsAfter(const CommandArgs& args, int last) {
  const char* extra = args.At(last + 1);
  if (extra == nullptr) return true;
  LogError("too many arguments: '%s' follows the last one that command %s takes", extra,
           args.At(1));
  return false;
}

}  // namespace vexmor

/*
 * Joins an activity and a path, which must not be null, into one closing line.
 */
#include "base/command_output.h"

namespace vexmor {

std::string LeftAsItWas(const std::string& activity, const char* path) {
  return activity + " interrupted; '" + path + "' left as it was";
}

}  // namespace vexmor

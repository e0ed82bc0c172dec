#ifndef VEXMOR_DRIVER_USAGE_H_
#define VEXMOR_DRIVER_USAGE_H_

#include <string>

namespace vexmor {

// The usage text, from the command rows: beginning and ending with an empty
// line, one paragraph for each command.
std::string UsageText();

// Writes UsageText() to standard output; false, reported, when standard
// output does not take it.
bool PrintUsage();

// Writes "vexmor <version>" and a line end to standard output, the version
// being the project's, as the build gives it; false, reported, when
// standard output does not take it.
bool PrintVersion();

}  // namespace vexmor

#endif  // VEXMOR_DRIVER_USAGE_H_

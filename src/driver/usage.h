#ifndef VEXMOR_DRIVER_USAGE_H_
#define VEXMOR_DRIVER_USAGE_H_

namespace vexmor {

// The usage text, beginning and ending with an empty line.
extern const char kUsageText[];

// Writes kUsageText to standard output; false, reported, when standard
// output does not take it.
bool PrintUsage();

// Writes "vexmor <version>" and a line end to standard output, the version
// being the project's, as the build gives it; false, reported, when
// standard output does not take it.
bool PrintVersion();

}  // namespace vexmor

#endif  // VEXMOR_DRIVER_USAGE_H_

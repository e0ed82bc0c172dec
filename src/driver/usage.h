#ifndef VEXMOR_DRIVER_USAGE_H_
#define VEXMOR_DRIVER_USAGE_H_

// The usage text, beginning and ending with an empty line.
extern const char kUsageText[];

// Writes kUsageText to standard output.
void PrintUsage();

#endif  // VEXMOR_DRIVER_USAGE_H_

// Staging files in the temporary directory.
#ifndef VEXMOR_FILE_TEMP_FILE_H_
#define VEXMOR_FILE_TEMP_FILE_H_

#include <string>

// The first non-empty of TMPDIR, TMP and TEMP; else the system's temporary
// directory when it exists; else the current directory.
std::string TempDirectory();

// Creates an empty file with a unique name made from `prefix` in the
// temporary directory, so that the name stays reserved. Sets *path and
// returns the open descriptor, or reports "Failed to create a temporary file
// name" and returns -1.
int CreateTempFile(const std::string& prefix, std::string* path);

#endif  // VEXMOR_FILE_TEMP_FILE_H_

// The temporary directory, and staging files in it.
#ifndef VEXMOR_FILE_TEMP_FILE_H_
#define VEXMOR_FILE_TEMP_FILE_H_

#include <string>

#include "base/status.h"

namespace vexmor {

// Sets *directory to the temporary directory of the command and of the
// engine: the first non-empty of TMPDIR, TMP and TEMP; else the system's
// temporary directory when it exists; else the current directory. The one
// chosen must be a directory that the process can search, read and write;
// otherwise a failure that names it and the variable that named it: a
// temporary file never goes anywhere else.
Status FindTempDirectory(std::string* directory);

// Creates an empty file with a unique name made from `prefix` in
// `directory`, so that the name stays reserved. Sets *path and returns the
// open descriptor, or reports "Failed to create a temporary file name" and
// returns -1.
int CreateTempFile(const std::string& directory, const std::string& prefix, std::string* path);

// The same, returning the failure instead of reporting it: sets *fd and
// *path.
Status MakeTempFile(const std::string& directory, const std::string& prefix, int* fd,
                    std::string* path);

}  // namespace vexmor

#endif  // VEXMOR_FILE_TEMP_FILE_H_

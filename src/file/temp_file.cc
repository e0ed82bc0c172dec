/*
 * Picks the directory for temporary files and creates uniquely named files in it.
 * FindTempDirectory settles on one candidate first and tests it afterwards, so an unusable choice
 * ends in a failure instead of a fall to the next candidate. MakeTempFile does the creating;
 * CreateTempFile wraps it and turns a failure Status into a logged message and -1.
 */
#include "file/temp_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "base/log.h"

namespace vexmor {

namespace {

// The directory the rule names, and what named it (a variable, or null for
// the system's choice).
const char* ChosenDirectory(const char** source) {
  for (const char* name : {"TMPDIR", "TMP", "TEMP"}) {
    const char* value = getenv(name);
    // A variable set to nothing counts as unset: with TMPDIR empty and TMP=/scratch, /scratch is
    // chosen.
    if (value != nullptr && *value != '\0') {
      *source = name;
      return value;
    }
  }
  *source = nullptr;
  struct stat info;
  if (stat(P_tmpdir, &info) == 0 && S_ISDIR(info.st_mode)) return P_tmpdir;
  return ".";
}

// 0 when `directory` is a directory the process may search, read and
// write, else the reason as an errno value.
int UnusableBecause(const char* directory) {
  struct stat info;
  if (stat(directory, &info) != 0) return errno;
  if (!S_ISDIR(info.st_mode)) return ENOTDIR;
  if (access(directory, R_OK | W_OK | X_OK) != 0) return errno;
  return 0;
}

}  // namespace

Status FindTempDirectory(std::string* directory) {
  const char* source;
  const char* chosen = ChosenDirectory(&source);
  const int reason = UnusableBecause(chosen);
  if (reason != 0 && source != nullptr)
    return Status::SystemFailure(reason, "can't use temporary directory '%s' named by %s", chosen,
                                 source);
  if (reason != 0)
    return Status::SystemFailure(reason, "can't use temporary directory '%s'", chosen);
  *directory = chosen;
  return Status();
}

int CreateTempFile(const std::string& directory, const std::string& prefix, std::string* path) {
  int fd = -1;
  const Status made = MakeTempFile(directory, prefix, &fd, path);
  if (made.ok()) return fd;
  LogError("%s", made.message().c_str());
  return -1;
}

Status MakeTempFile(const std::string& directory, const std::string& prefix, int* fd,
                    std::string* path) {
  path->clear();
  std::string name = directory;
  // back() requires a non-empty string, so `directory` must not be empty. "/tmp" gains a slash
  // here, "/" does not gain a second.
  if (name.back() != '/') name += '/';
  name += prefix;
  // mkostemp overwrites these six characters in place, so `name` then holds the path created.
  name += "XXXXXX";
  *fd = mkostemp(name.data(), O_CLOEXEC);
  if (*fd < 0) return Status::SystemFailure(errno, "Failed to create a temporary file name");
  *path = name;
  return Status();
}

}  // namespace vexmor

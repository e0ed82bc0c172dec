#include "file/temp_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "base/log.h"

std::string TempDirectory() {
  for (const char* name : {"TMPDIR", "TMP", "TEMP"}) {
    const char* value = getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  struct stat info;
  if (stat(P_tmpdir, &info) == 0 && S_ISDIR(info.st_mode)) return P_tmpdir;
  return ".";
}

int CreateTempFile(const std::string& prefix, std::string* path) {
  std::string name = TempDirectory();
  if (name.back() != '/') name += '/';
  name += prefix;
  name += "XXXXXX";
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    LogSystemError(errno, "Failed to create a temporary file name");
    path->clear();
    return -1;
  }
  *path = name;
  return fd;
}

/*
 * Open records its choice of route in temporary_: a name for a file that Commit must rename, empty
 * for direct writing. Commit clears the name after the rename, so the destructor unlinks only a
 * result never put in place. The path pointer is kept, not copied, so the caller's string must
 * last until Commit.
 */
#include "find/result_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "base/log.h"
#include "file/temp_file.h"

namespace vexmor {

namespace {

// The mode a new file gets, so that the result does not keep the
// temporary file's owner-only mode.
mode_t NewFileMode() {
  // The mask can be read only by setting it, so the second call puts it back. A mask of 022 gives
  // 0644.
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

ResultFile::~ResultFile() {
  if (temporary_.empty()) {
    file_.Discard();
  } else {
    file_.Close();
    unlink(temporary_.c_str());
  }
}

bool ResultFile::Open(const char* path) {
  path_ = path;
  struct stat old;
  const bool exists = stat(path, &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) return file_.OpenForAppend(path);
  const std::string name(path);
  const size_t slash = name.rfind('/');
  // For "out/r.txt" the directory is "out/" and the temporary name starts with ".r.txt."; staying
  // in one directory lets rename replace the path in one step.
  const std::string directory = slash == std::string::npos ? "." : name.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  const int fd = CreateTempFile(directory, "." + base + ".", &temporary_);
  if (fd < 0) {
    LogError("can't write the result file '%s' in '%s'", path, directory.c_str());
    return false;
  }
  file_.Adopt(fd);
  if (fchmod(fd, exists ? old.st_mode & 07777 : NewFileMode()) != 0) {
    LogSystemError(errno, "can't set the mode of the result file '%s'", path);
    return false;
  }
  return true;
}

bool ResultFile::Commit() {
  // Closing comes first, so that a failed write is known before the old file is replaced.
  if (!file_.Close()) {
    LogError("writing the result file '%s' failed", path_);
    return false;
  }
  if (temporary_.empty()) return true;
  if (std::rename(temporary_.c_str(), path_) != 0) {
    LogSystemError(errno, "can't put the result file '%s' in place", path_);
    return false;
  }
  temporary_.clear();
  return true;
}

}  // namespace vexmor

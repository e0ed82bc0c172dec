// Whether two names reach one file: the same device and inode, whatever
// links or names lead there. Used where a command must not write over a
// file it reads, and where standard output is itself the file named.
#ifndef VEXMOR_BASE_FILE_IDENTITY_H_
#define VEXMOR_BASE_FILE_IDENTITY_H_

#include <sys/stat.h>
#include <unistd.h>

namespace vexmor {

inline bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True when `file` is the file that standard output writes to, as a shell
// sends it there (`> file`, `>> file`, or a group's output).
inline bool IsStandardOutput(const struct stat& file) {
  struct stat output;
  return fstat(STDOUT_FILENO, &output) == 0 && SameFile(output, file);
}

}  // namespace vexmor

#endif  // VEXMOR_BASE_FILE_IDENTITY_H_

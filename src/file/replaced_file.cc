#include "file/replaced_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "base/file_identity.h"
#include "base/interrupt.h"
#include "base/status_line.h"
#include "file/replaced_path.h"
#include "file/temp_file.h"

namespace vexmor {

namespace {

// The mode a new file gets, so that the result does not keep the
// temporary file's owner-only mode.
mode_t NewFileMode() {
  // The mask can only be read by setting it, so it is put back at once; 022 gives mode 0644.
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// True when standard output writes to `file` (`> file`, `>> file`, or a
// group's output); opened on it for reading only (`1< file`), it writes to
// nothing.
bool WrittenByStandardOutput(const struct stat& file) {
  const int flags = fcntl(STDOUT_FILENO, F_GETFL);
  return flags >= 0 && (flags & O_ACCMODE) != O_RDONLY && IsStandardOutput(file);
}

}  // namespace

ReplacedFile::~ReplacedFile() {
  if (kept_) return;
  if (temporary_.empty()) {
    file_.Discard();
  } else {
    file_.Close();
    unlink(temporary_.c_str());
  }
}

Status ReplacedFile::Open() {
  struct stat old;
  const bool exists = stat(path_, &old) == 0;
  if (exists && S_ISREG(old.st_mode) && WrittenByStandardOutput(old)) {
    // Written through standard output itself, at its place: what the shell
    // put there before stays, and `>>` appends.
    straight_ = true;
    const int fd = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return Status::SystemFailure(errno, "can't write the %s '%s'", role_, path_);
    file_.Adopt(fd, path_);
    return Status();
  }
  straight_ = (exists && !S_ISREG(old.st_mode)) || !FinalName(path_, exists, &target_);
  // The file layer reports its own failure to open.
  if (straight_) return file_.OpenForAppend(path_) ? Status() : Status::Reported();
  const size_t slash = target_.rfind('/');
  const std::string directory = slash == std::string::npos ? "." : target_.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target_ : target_.substr(slash + 1);
  const int fd = CreateTempFile(directory, "." + base + ".", &temporary_);
  if (fd < 0)
    return Status::Failure("can't write the %s '%s' in '%s'", role_, path_, directory.c_str());
  file_.Adopt(fd, temporary_);
  if (fchmod(fd, exists ? old.st_mode & 07777 : NewFileMode()) != 0)
    return Status::SystemFailure(errno, "can't set the mode of the %s '%s'", role_, path_);
  return Status();
}

Status ReplacedFile::Commit() {
  // A signal before the file is whole stops the run, whatever the file is:
  // one written straight to keeps what reached it, without its last bytes.
  if (InterruptRequested()) return Status::Interrupted();
  // The bytes are on disk before the name moves: a crash then leaves the
  // old file or the whole new one.
  if ((!temporary_.empty() && !file_.Sync()) || !file_.Close()) {
    reported_ = true;
    return Status::Failure("writing the %s '%s' failed", role_, path_);
  }
  // A signal while the last bytes were written comes before the file is in
  // place: the run stops, and the old file stays.
  if (!temporary_.empty() && InterruptRequested()) return Status::Interrupted();
  if (!temporary_.empty() && std::rename(temporary_.c_str(), target_.c_str()) != 0) {
    const int err = errno;
    reported_ = true;
    return Status::SystemFailure(err, "can't put the %s '%s' in place", role_, path_);
  }
  temporary_.clear();
  kept_ = true;                   // a file written straight to keeps its bytes
  KeepStatusThroughInterrupts();  // the file is whole: a signal comes too late to stop the run
  return Status();
}

std::string ReplacedFile::Abandon(const std::string& activity, bool interrupted) {
  if (!interrupted)
    return reported_ || !file_.failed()
               ? std::string()
               : std::string("writing the ") + role_ + " '" + path_ + "' failed";
  // A file appended to (one with an old length) is cut back to it.
  const bool cut_back = file_.old_length() >= 0;
  if (!straight_ || cut_back) return LeftAsItWas(activity, path_);
  return activity + " interrupted; the " + role_ + " '" + path_ + "' keeps what reached it";
}

}  // namespace vexmor

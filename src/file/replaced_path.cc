#include "file/replaced_path.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <climits>
#include <cstdio>

#include "base/interrupt.h"
#include "base/status_line.h"

namespace vexmor {

namespace {

// The mode a new file or folder gets, so that the result does not keep the
// temporary one's owner-only mode.
mode_t NewMode(mode_t full) {
  const mode_t mask = umask(0);
  umask(mask);
  return full & ~mask;
}

// Removes `folder` and the files in it (the folders this class makes hold
// nothing else); what cannot be removed stays.
void RemoveFolder(const std::string& folder) {
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") unlink((folder + "/" + name).c_str());
    }
    closedir(dir);
  }
  rmdir(folder.c_str());
}

Status SyncFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Status::SystemFailure(errno, "can't open '%s'", path.c_str());
  const int rc = fsync(fd);
  const int err = errno;
  close(fd);
  if (rc != 0) return Status::SystemFailure(err, "can't sync '%s'", path.c_str());
  return Status();
}

}  // namespace

bool FinalName(const char* path, bool exists, std::string* target) {
  std::string name = path;
  // The system follows 40 links in a row: the name after the 40th is still
  // looked at.
  for (int links = 0;; ++links) {
    struct stat entry;
    if (lstat(name.c_str(), &entry) != 0) {
      if (errno != ENOENT || exists) return false;
      *target = name;
      return true;
    }
    if (!S_ISLNK(entry.st_mode)) {
      *target = name;
      return true;
    }
    if (links == 40) return false;
    char text[PATH_MAX];
    const ssize_t size = readlink(name.c_str(), text, sizeof text);
    if (size <= 0 || static_cast<size_t>(size) == sizeof text) return false;
    const size_t slash = name.rfind('/');
    const std::string directory = slash == std::string::npos ? "" : name.substr(0, slash + 1);
    name = text[0] == '/' ? std::string(text, size) : directory + std::string(text, size);
  }
}

ReplacedPath::~ReplacedPath() {
  if (temporary_.empty()) return;
  if (kind_ == Kind::kFolder) {
    RemoveFolder(temporary_);
  } else {
    unlink(temporary_.c_str());
  }
}

Status ReplacedPath::Open(const char* path, Kind kind, const char* role) {
  path_ = path;
  role_ = role;
  kind_ = kind;
  struct stat old;
  const bool exists = stat(path, &old) == 0;
  // A folder named with a slash at its end ("out/", as a shell completes
  // it, or a link to "dir/") is renamed by its name without it: the
  // temporary folder goes beside it, not inside.
  std::string named = path;
  for (int names = 0;; ++names) {
    while (kind == Kind::kFolder && named.size() > 1 && named.back() == '/') named.pop_back();
    if (!FinalName(named.c_str(), exists, &target_) || names == 40)
      return Status::Failure("can't follow the links of the %s '%s'", role, path);
    if (kind == Kind::kFile || target_.size() <= 1 || target_.back() != '/') break;
    named = target_;
  }
  const size_t slash = target_.rfind('/');
  const std::string directory = slash == std::string::npos ? "./" : target_.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target_ : target_.substr(slash + 1);
  std::string name = directory + "." + base + ".XXXXXX";
  mode_t mode;
  if (kind == Kind::kFolder) {
    if (mkdtemp(name.data()) == nullptr)
      return Status::SystemFailure(errno, "can't write the %s '%s' in '%s'", role, path,
                                   directory.c_str());
    mode = exists ? old.st_mode & 07777 : NewMode(0777);
  } else {
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
      return Status::SystemFailure(errno, "can't write the %s '%s' in '%s'", role, path,
                                   directory.c_str());
    close(fd);
    mode = exists ? old.st_mode & 07777 : NewMode(0666);
  }
  temporary_ = name;
  if (chmod(name.c_str(), mode) != 0)
    return Status::SystemFailure(errno, "can't set the mode of the %s '%s'", role, path);
  return Status();
}

Status ReplacedPath::Commit() {
  assert(!temporary_.empty());
  if (InterruptRequested()) return Status::Interrupted();
  if (kind_ == Kind::kFile) {
    // The bytes are on disk before the name moves: a crash then leaves the
    // old file or the whole new one.
    VEXMOR_RETURN_IF_ERROR(SyncFile(temporary_));
    if (InterruptRequested()) return Status::Interrupted();
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0)
      return Status::SystemFailure(errno, "can't put the %s '%s' in place", role_, path_);
    temporary_.clear();
  } else {
    VEXMOR_RETURN_IF_ERROR(PutFolderInPlace());
  }
  KeepStatusThroughInterrupts();  // in place: a signal comes too late to stop the run
  return Status();
}

std::string ReplacedPath::Abandon(const std::string& activity, bool interrupted) {
  assert(path_ != nullptr);
  return interrupted ? LeftAsItWas(activity, path_) : std::string();
}

// A folder is renamed over nothing, or exchanged with the old folder in one
// step, so that the path never names a half of either; the old one then
// goes.
Status ReplacedPath::PutFolderInPlace() {
  struct stat old;
  if (lstat(target_.c_str(), &old) != 0) {
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0)
      return Status::SystemFailure(errno, "can't put the %s '%s' in place", role_, path_);
    temporary_.clear();
    return Status();
  }
  if (renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) != 0)
    return Status::SystemFailure(errno, "can't put the %s '%s' in place", role_, path_);
  // temporary_ now names the old folder, which the destructor removes.
  RemoveFolder(temporary_);
  temporary_.clear();
  return Status();
}

}  // namespace vexmor

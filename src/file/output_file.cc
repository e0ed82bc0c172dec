#include "file/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/log.h"
#include "base/number_text.h"

OutputFile::OutputFile()
    : fd_(-1), created_(false), start_(-1), buffer_(new char[kCapacity]), used_(0), failed_(false) {}

OutputFile::~OutputFile() { Close(); }

bool OutputFile::OpenForAppend(const std::string& path) {
  Close();
  failed_ = false;
  path_ = path;
  created_ = false;
  start_ = -1;
  // A device or pipe is written to as it is; only a regular file has an end
  // to move to. A directory of that name makes the exclusive create fail.
  struct stat info;
  if (stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) {
    fd_ = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd_ < 0) {
      LogSystemError(errno, "can't open file '%s'", path.c_str());
      return false;
    }
    if (!S_ISREG(info.st_mode)) return true;
    start_ = lseek(fd_, 0, SEEK_END);
    if (start_ < 0) {
      LogSystemError(errno, "can't seek on file descriptor %d", fd_);
      failed_ = true;
      return false;
    }
    return true;
  }
  fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    LogSystemError(errno, "can't create file '%s'", path.c_str());
    return false;
  }
  created_ = true;
  start_ = 0;
  return true;
}

bool OutputFile::Rewind() {
  used_ = 0;
  if (ftruncate(fd_, start_) != 0 || lseek(fd_, start_, SEEK_SET) < 0) {
    LogSystemError(errno, "can't seek on file descriptor %d", fd_);
    failed_ = true;
  }
  return ok();
}

void OutputFile::Discard() {
  used_ = 0;
  if (created_) {
    unlink(path_.c_str());
  } else if (start_ >= 0) {
    const int cut = fd_ >= 0 ? ftruncate(fd_, start_) : truncate(path_.c_str(), start_);
    if (cut != 0) LogSystemError(errno, "can't cut '%s' back to its old length", path_.c_str());
  }
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  created_ = false;
  start_ = -1;
}

void OutputFile::Adopt(int descriptor) {
  Close();
  fd_ = descriptor;
  path_.clear();
  created_ = false;
  start_ = -1;
  failed_ = false;
}

void OutputFile::WriteDecimal(int64_t value) {
  char digits[kMaxDecimalLength];
  Write(std::string_view(digits, FormatDecimal(value, digits)));
}

void OutputFile::WriteThrough(std::string_view bytes) {
  while (!bytes.empty()) {
    if (used_ == kCapacity) Drain();
    const size_t n = std::min(bytes.size(), kCapacity - used_);
    std::memcpy(buffer_.get() + used_, bytes.data(), n);
    used_ += n;
    bytes.remove_prefix(n);
  }
}

void OutputFile::Drain() {
  const char* data = buffer_.get();
  size_t left = used_;
  used_ = 0;
  if (fd_ < 0 || failed_) return;
  while (left > 0) {
    const ssize_t n = write(fd_, data, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      LogSystemError(n < 0 ? errno : ENOSPC, "can't write to file descriptor %d", fd_);
      failed_ = true;
      return;
    }
    data += n;
    left -= static_cast<size_t>(n);
  }
}

bool OutputFile::Close() {
  if (fd_ < 0) {
    used_ = 0;
    return !failed_;
  }
  Drain();
  if (close(fd_) != 0) {
    LogSystemError(errno, "can't close file descriptor %d", fd_);
    failed_ = true;
  }
  fd_ = -1;
  return !failed_;
}

#include "file/output_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cinttypes>
#include <utility>

#include "base/interrupt.h"
#include "base/log.h"
#include "base/number_text.h"
#include "base/status_line.h"
#include "file/temp_file.h"

namespace vexmor {

namespace {

// How often a FIFO without a reader is tried again: opening it without
// waiting is the only way to wait for a reader that an interrupt can end.
constexpr int kReaderRetryMs = 100;

}  // namespace

OutputFile::OutputFile()
    : fd_(-1), created_(false), start_(-1), buffer_(new char[kCapacity]), used_(0), failed_(false) {
}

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
    if (!S_ISREG(info.st_mode)) return OpenStream(path, S_ISFIFO(info.st_mode));
    fd_ = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd_ < 0) {
      LogSystemError(errno, "can't open file '%s'", path.c_str());
      return false;
    }
    start_ = lseek(fd_, 0, SEEK_END);
    if (start_ < 0) {
      LogSystemError(errno, "can't seek on file descriptor %d", fd_);
      failed_ = true;
      return false;
    }
    return true;
  }
  // Read access too, so that InsertAtLineEnds can move written bytes.
  fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    LogSystemError(errno, "can't create file '%s'", path.c_str());
    return false;
  }
  created_ = true;
  start_ = 0;
  return true;
}

// A pipe, FIFO or device, written to as it is. The descriptor does not
// block: a write that finds the reader behind waits in
// WaitUnlessInterrupted, which an interrupt always ends.
bool OutputFile::OpenStream(const std::string& path, bool fifo) {
  const int flags = O_WRONLY | O_NONBLOCK | O_CLOEXEC;
  fd_ = open(path.c_str(), flags);
  if (fd_ < 0 && errno == ENXIO && fifo) {
    const std::string waiting = "Waiting for a reader of '" + path + "'...\n";
    PrintStatus(waiting.c_str());
    do {
      if (!WaitUnlessInterrupted(-1, 0, kReaderRetryMs)) return false;
      fd_ = open(path.c_str(), flags);
    } while (fd_ < 0 && errno == ENXIO);
  }
  if (fd_ < 0) {
    LogSystemError(errno, "can't open file '%s'", path.c_str());
    return false;
  }
  return true;
}

bool OutputFile::CreateUnnamed(const std::string& directory, const std::string& prefix) {
  Close();
  failed_ = false;
  created_ = false;
  start_ = -1;
  fd_ = CreateTempFile(directory, prefix, &path_);
  if (fd_ < 0) return false;
  unlink(path_.c_str());
  start_ = 0;
  return true;
}

bool OutputFile::Rewind() {
  assert(CanRewind());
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

void OutputFile::Adopt(int descriptor, std::string name) {
  Close();
  fd_ = descriptor;
  name_ = std::move(name);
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
  const size_t size = used_;
  used_ = 0;
  if (fd_ >= 0 && !failed_) Send(buffer_.get(), size);
}

void OutputFile::ReportFailure(int err, const char* action) const {
  if (name_.empty())
    LogSystemError(err, "can't %s file descriptor %d", action, fd_);
  else
    LogSystemError(err, "can't %s '%s'", action, name_.c_str());
}

// Writes data[0, size) to the descriptor; returns how many bytes it took.
// Fewer when a write failed (reported) or the interrupt flag was raised (not
// reported: the command says it stopped); the file then counts as failed.
size_t OutputFile::Send(const char* data, size_t size) {
  size_t sent = 0;
  while (sent < size) {
    const ssize_t n = write(fd_, data + sent, size - sent);
    if (n > 0) {
      sent += static_cast<size_t>(n);
      continue;
    }
    const int err = n < 0 ? errno : ENOSPC;
    if (err == EINTR && !InterruptRequested()) continue;
    if (err == EAGAIN && WaitUnlessInterrupted(fd_, POLLOUT)) continue;
    if (err != EINTR && err != EAGAIN) ReportFailure(err, "write to");
    failed_ = true;
    return sent;
  }
  return sent;
}

bool OutputFile::CopyTo(OutputFile* destination, int64_t* lines) {
  // Made by CreateUnnamed: a file of its own from offset 0, not created
  // under a name that Discard would remove.
  assert(fd_ >= 0 && start_ == 0 && !created_);
  Drain();
  for (off_t offset = 0; ok() && destination->ok() && !InterruptRequested();) {
    const ssize_t got = pread(fd_, buffer_.get(), kCapacity, offset);
    if (got == 0) return true;
    if (got < 0) {
      if (errno == EINTR) continue;
      LogSystemError(errno, "can't read from file descriptor %d", fd_);
      failed_ = true;
      return false;
    }
    const char* data = buffer_.get();
    const size_t sent = destination->Send(data, static_cast<size_t>(got));
    *lines += std::count(data, data + sent, kLineEnd.back());
    offset += got;
  }
  return false;
}

bool OutputFile::InsertAtLineEnds(const std::vector<LineInsertion>& insertions) {
  assert(CanRewind());
  Drain();
  if (!ok()) return false;
  LineEditor editor(fd_, start_, buffer_.get(), kCapacity);
  if (!editor.InsertAtLineEnds(insertions)) {
    failed_ = true;
    return false;
  }
  return SeekToEnd() >= 0;
}

// Where the file ends, and where the next write goes; -1 when the seek
// failed (reported).
int64_t OutputFile::SeekToEnd() {
  const int64_t end = lseek(fd_, 0, SEEK_END);
  if (end < 0) {
    LogSystemError(errno, "can't seek on file descriptor %d", fd_);
    failed_ = true;
  }
  return end;
}

bool OutputFile::Sync() {
  Drain();
  if (fd_ >= 0 && !failed_ && fsync(fd_) != 0) {
    ReportFailure(errno, "sync");
    failed_ = true;
  }
  return ok();
}

bool OutputFile::Close() {
  if (fd_ < 0) {
    used_ = 0;
    return !failed_;
  }
  Drain();
  if (close(fd_) != 0) {
    ReportFailure(errno, "close");
    failed_ = true;
  }
  fd_ = -1;
  return !failed_;
}

}  // namespace vexmor

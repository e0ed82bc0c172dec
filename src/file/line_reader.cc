#include "file/line_reader.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "base/interrupt.h"
#include "base/log.h"

namespace vexmor {

namespace {

bool IsLineEnd(char c) { return c == '\n' || c == '\r' || c == '\x04'; }

// True when one of the eight bytes of `word` equals `byte` (the classic
// zero-byte test on word ^ byte-pattern).
bool HasByte(uint64_t word, unsigned char byte) {
  const uint64_t x = word ^ (0x0101010101010101ULL * byte);
  return ((x - 0x0101010101010101ULL) & ~x & 0x8080808080808080ULL) != 0;
}

// The position of the first line-end byte in data[from, to), or `to`. Eight
// bytes at a time while none of them ends a line: result files have long
// lines, and this loop reads every byte of them.
size_t FindLineEnd(const char* data, size_t from, size_t to) {
  while (to - from >= 8) {
    uint64_t word;
    std::memcpy(&word, data + from, 8);
    if (HasByte(word, '\n') || HasByte(word, '\r') || HasByte(word, '\x04')) break;
    from += 8;
  }
  while (from < to && !IsLineEnd(data[from])) ++from;
  return from;
}

}  // namespace

LineReader::LineReader(size_t capacity)
    : fd_(-1), waits_(false), buffer_(capacity > 0 ? capacity : 1), begin_(0), end_(0),
      at_eof_(false), skip_lf_(false), failed_(false), ended_(true) {}

LineReader::~LineReader() {
  if (fd_ >= 0) close(fd_);
}

bool LineReader::Open(const std::string& path) {
  // Without O_NONBLOCK, opening a FIFO would wait for a writer where no
  // interrupt can end the wait; reads wait in WaitUnlessInterrupted instead.
  fd_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) {
    LogSystemError(errno, "can't open file '%s'", path.c_str());
    failed_ = true;
    return false;
  }
  struct stat info;
  waits_ = fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode);
  fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  return true;
}

// Moves the unread bytes to the front, grows the buffer when they fill it,
// and reads more. Returns false when nothing more can be read.
bool LineReader::Fill() {
  if (at_eof_ || fd_ < 0) return false;
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
  for (;;) {
    // Until a writer comes, a FIFO polls as not ready, not as ended.
    if (waits_ && !WaitUnlessInterrupted(fd_, POLLIN)) {
      failed_ = true;
      at_eof_ = true;
      return false;
    }
    const ssize_t n = read(fd_, buffer_.data() + end_, buffer_.size() - end_);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      LogSystemError(errno, "can't read from file descriptor %d", fd_);
      failed_ = true;
    }
    if (n <= 0) {
      at_eof_ = true;
      return false;
    }
    end_ += static_cast<size_t>(n);
    return true;
  }
}

bool LineReader::ReadLine(std::string_view* line) {
  size_t scanned = begin_;
  for (;;) {
    if (skip_lf_ && begin_ < end_) {
      skip_lf_ = false;
      if (buffer_[begin_] == '\n') scanned = ++begin_;
    }
    scanned = FindLineEnd(buffer_.data(), scanned, end_);
    if (scanned < end_) break;
    const size_t offset = scanned - begin_;
    if (!Fill()) {
      if (begin_ == end_ || failed_) return false;
      *line = std::string_view(buffer_.data() + begin_, end_ - begin_);
      begin_ = end_;
      ended_ = false;
      return true;
    }
    scanned = begin_ + offset;
  }
  *line = std::string_view(buffer_.data() + begin_, scanned - begin_);
  skip_lf_ = buffer_[scanned] == '\r';
  begin_ = scanned + 1;
  ended_ = true;
  return true;
}

}  // namespace vexmor

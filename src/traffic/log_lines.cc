#include "traffic/log_lines.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <utility>

#include "base/interrupt.h"

namespace vexmor {

namespace {

constexpr size_t kFirstCapacity = 1 << 16;

}  // namespace

LogLines::LogLines(FILE* stream, std::string name, size_t max_line)
    : stream_(stream), name_(std::move(name)), max_line_(max_line),
      buffer_(std::min(kFirstCapacity, max_line + 1)) {
  assert(max_line > 0);
}

LogLines::~LogLines() {
  if (stream_ != nullptr) fclose(stream_);
}

// Reads more after the unread bytes, which it moves to the front first; the
// buffer doubles while the unread bytes fill it, up to one byte more than
// the longest line taken. False at the end or on a failure.
bool LogLines::Fill(Status* status) {
  if (at_end_) return false;
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == buffer_.size()) buffer_.resize(std::min(buffer_.size() * 2, max_line_ + 1));
  errno = 0;
  const size_t n = fread(buffer_.data() + end_, 1, buffer_.size() - end_, stream_);
  end_ += n;
  if (n > 0) return true;
  at_end_ = true;
  if (ferror(stream_)) {
    *status = InterruptRequested() ? Status::Interrupted()
                                   : Status::SystemFailure(errno, "can't read %s", name_.c_str());
  }
  return false;
}

bool LogLines::Next(std::string_view* line, bool* too_long, Status* status) {
  *too_long = false;
  size_t scanned = begin_;
  for (;;) {
    const void* found = std::memchr(buffer_.data() + scanned, '\n', end_ - scanned);
    if (found != nullptr) {
      const size_t lf = static_cast<size_t>(static_cast<const char*>(found) - buffer_.data());
      size_t cut = lf;
      if (cut > begin_ && buffer_[cut - 1] == '\r') --cut;
      *line =
          *too_long ? std::string_view() : std::string_view(buffer_.data() + begin_, cut - begin_);
      begin_ = lf + 1;
      return true;
    }
    if (end_ - begin_ > max_line_) *too_long = true;
    if (*too_long) begin_ = end_;  // the long line's bytes so far are dropped
    const size_t offset = end_ - begin_;
    if (!Fill(status)) break;
    scanned = begin_ + offset;
  }
  if (!status->ok()) return false;
  if (*too_long) {
    *line = std::string_view();
    return true;
  }
  if (begin_ == end_) return false;
  // The last line, without a line end.
  *line = std::string_view(buffer_.data() + begin_, end_ - begin_);
  begin_ = end_;
  return true;
}

}  // namespace vexmor

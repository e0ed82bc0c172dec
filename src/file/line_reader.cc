#include "file/line_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "file/log.h"

namespace {

constexpr size_t kInitialCapacity = 256 * 1024;

bool IsLineEnd(char c) { return c == '\n' || c == '\r' || c == '\x04'; }

}  // namespace

LineReader::LineReader()
    : fd(-1), buffer(kInitialCapacity), begin(0), end(0), at_eof(false),
      skip_lf(false), failed(false) {}

LineReader::~LineReader() {
  if (fd >= 0) close(fd);
}

bool LineReader::Open(const std::string& path) {
  fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    LogSystemError(errno, "can't open file '%s'", path.c_str());
    failed = true;
    return false;
  }
  return true;
}

// Moves the unread bytes to the front, grows the buffer when they fill it,
// and reads more. Returns false when nothing more can be read.
bool LineReader::Fill() {
  if (at_eof || fd < 0) return false;
  if (begin > 0) {
    std::memmove(buffer.data(), buffer.data() + begin, end - begin);
    end -= begin;
    begin = 0;
  }
  if (end == buffer.size()) buffer.resize(buffer.size() * 2);
  for (;;) {
    const ssize_t n = read(fd, buffer.data() + end, buffer.size() - end);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      LogSystemError(errno, "can't read from file descriptor %d", fd);
      failed = true;
    }
    if (n <= 0) {
      at_eof = true;
      return false;
    }
    end += static_cast<size_t>(n);
    return true;
  }
}

bool LineReader::ReadLine(std::string_view* line) {
  size_t scanned = begin;
  for (;;) {
    if (skip_lf && begin < end) {
      skip_lf = false;
      if (buffer[begin] == '\n') scanned = ++begin;
    }
    while (scanned < end && !IsLineEnd(buffer[scanned])) ++scanned;
    if (scanned < end) break;
    const size_t offset = scanned - begin;
    if (!Fill()) {
      if (begin == end) return false;
      *line = std::string_view(buffer.data() + begin, end - begin);
      begin = end;
      return true;
    }
    scanned = begin + offset;
  }
  *line = std::string_view(buffer.data() + begin, scanned - begin);
  skip_lf = buffer[scanned] == '\r';
  begin = scanned + 1;
  return true;
}

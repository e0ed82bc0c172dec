#include "file/line_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "file/log.h"

namespace {

constexpr size_t kInitialCapacity = 1024 * 1024;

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
    scanned = FindLineEnd(buffer.data(), scanned, end);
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

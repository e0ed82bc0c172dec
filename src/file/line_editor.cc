#include "file/line_editor.h"

#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cinttypes>
#include <cstring>

#include "base/interrupt.h"
#include "base/log.h"
#include "file/output_file.h"

namespace vexmor {

LineEditor::LineEditor(int fd, int64_t start, char* buffer, size_t size)
    : fd_(fd), start_(start), buffer_(buffer), size_(size) {
  assert(fd >= 0 && start >= 0 && size > 0);
}

bool LineEditor::InsertAtLineEnds(const std::vector<LineInsertion>& insertions) {
  assert(std::adjacent_find(insertions.begin(), insertions.end(),
                            [](const LineInsertion& a, const LineInsertion& b) {
                              return a.line >= b.line;
                            }) == insertions.end());
  std::vector<int64_t> offsets;
  offsets.reserve(insertions.size());
  if (!FindLineEnds(insertions, &offsets)) return false;
  int64_t end = lseek(fd_, 0, SEEK_END);
  if (end < 0) {
    LogSystemError(errno, "can't seek on file descriptor %d", fd_);
    return false;
  }
  int64_t shift = 0;  // the bytes inserted before the one at hand
  for (const LineInsertion& insertion : insertions) shift += insertion.bytes.size();
  // From the last insertion back, so that every byte moves once, to where
  // nothing unmoved lies any more.
  for (size_t i = insertions.size(); i-- > 0;) {
    const int64_t after = shift;
    shift -= insertions[i].bytes.size();
    if (!MoveUp(offsets[i], end, after) || !WriteAt(insertions[i].bytes, offsets[i] + shift))
      return false;
    end = offsets[i];
  }
  return true;
}

// Finds the offsets of the line ends of `insertions`' lines.
bool LineEditor::FindLineEnds(const std::vector<LineInsertion>& insertions,
                              std::vector<int64_t>* offsets) {
  auto next = insertions.begin();
  int64_t line = 0;
  for (int64_t offset = start_; next != insertions.end();) {
    size_t got = 0;
    if (!ReadAt(offset, size_, &got)) return false;
    if (got == 0) {
      LogError("file descriptor %d holds no line %" PRId64, fd_, next->line);
      return false;
    }
    for (const char* from = buffer_; next != insertions.end(); ++line) {
      const char* found =
          static_cast<const char*>(std::memchr(from, kLineEnd.back(), buffer_ + got - from));
      if (found == nullptr) break;
      if (line == next->line) {
        offsets->push_back(offset + (found + 1 - buffer_) - static_cast<int64_t>(kLineEnd.size()));
        ++next;
      }
      from = found + 1;
    }
    offset += static_cast<int64_t>(got);
  }
  return true;
}

// Moves the bytes at [from, to) up by `by`, the last ones first.
bool LineEditor::MoveUp(int64_t from, int64_t to, int64_t by) {
  while (to > from) {
    const size_t size = static_cast<size_t>(std::min<int64_t>(size_, to - from));
    to -= static_cast<int64_t>(size);
    size_t got = 0;
    if (!ReadAt(to, size, &got)) return false;
    if (got < size) {
      LogError("file descriptor %d ended at %" PRId64 " while its bytes were moved", fd_,
               to + static_cast<int64_t>(got));
      return false;
    }
    if (!WriteAt(std::string_view(buffer_, size), to + by)) return false;
  }
  return true;
}

// Reads up to `size` bytes at `offset` into the buffer (fewer at the end);
// false when the read failed (reported) or an interrupt is requested.
bool LineEditor::ReadAt(int64_t offset, size_t size, size_t* got) {
  while (!InterruptRequested()) {
    const ssize_t n = pread(fd_, buffer_, size, offset);
    if (n >= 0) {
      *got = static_cast<size_t>(n);
      return true;
    }
    if (errno == EINTR) continue;
    LogSystemError(errno, "can't read from file descriptor %d", fd_);
    break;
  }
  return false;
}

// Writes `bytes` at `offset`; false when a write failed (reported) or an
// interrupt is requested (not reported).
bool LineEditor::WriteAt(std::string_view bytes, int64_t offset) {
  while (!bytes.empty()) {
    const ssize_t n = pwrite(fd_, bytes.data(), bytes.size(), offset);
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
      offset += n;
      continue;
    }
    const int err = n < 0 ? errno : ENOSPC;
    if (err == EINTR && !InterruptRequested()) continue;
    if (err != EINTR) LogSystemError(err, "can't write to file descriptor %d", fd_);
    return false;
  }
  return true;
}

}  // namespace vexmor

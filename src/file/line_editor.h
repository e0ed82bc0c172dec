// Inserts bytes into the lines of a file in place: each insertion goes
// before the line end of its line, and the bytes after it move up. The file
// is edited through a descriptor open for reading and writing, with a buffer
// the caller lends: every read and every move goes through it, in pieces of
// its size.
#ifndef VEXMOR_FILE_LINE_EDITOR_H_
#define VEXMOR_FILE_LINE_EDITOR_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vexmor {

// Bytes that go before the line end of the line numbered `line`, counting
// from 0 the lines after the editor's start.
struct LineInsertion {
  int64_t line;
  std::string_view bytes;
};

class LineEditor {
 public:
  // Edits the file open for reading and writing on `fd`, whose lines are
  // counted from byte `start`, through `buffer` of `size` bytes. Bytes
  // before `start` are never read or written.
  // REQUIRES: fd >= 0, start >= 0, size > 0.
  LineEditor(int fd, int64_t start, char* buffer, size_t size);

  // Inserts the bytes of each of `insertions` before its line's end, moving
  // up the bytes that follow it; the bytes before the first insertion's
  // place stay where they are, and every later byte moves once. False when
  // the file fails or holds fewer lines (both reported, naming the
  // descriptor) or an interrupt is requested (not reported); the file then
  // holds any mixture of old and moved bytes after the first insertion's
  // place.
  // REQUIRES: `insertions` in rising order of lines, one for each.
  bool InsertAtLineEnds(const std::vector<LineInsertion>& insertions);

 private:
  bool FindLineEnds(const std::vector<LineInsertion>& insertions, std::vector<int64_t>* offsets);
  bool MoveUp(int64_t from, int64_t to, int64_t by);
  bool ReadAt(int64_t offset, size_t size, size_t* got);
  bool WriteAt(std::string_view bytes, int64_t offset);

  const int fd_;
  const int64_t start_;
  char* const buffer_;
  const size_t size_;
};

}  // namespace vexmor

#endif  // VEXMOR_FILE_LINE_EDITOR_H_

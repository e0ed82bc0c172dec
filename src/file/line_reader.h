// Reads a text file line by line without copying lines out of its buffer.
//
// A line ends at LF, at CR, at CR LF (one line end) or at a byte 0x04, which
// is dropped like a line end; the last line needs no line end. Bytes inside
// a line, NUL included, pass through unchanged.
#ifndef VEXMOR_FILE_LINE_READER_H_
#define VEXMOR_FILE_LINE_READER_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vexmor {

class LineReader {
 public:
  static constexpr size_t kDefaultCapacity = 1024 * 1024;

  // The buffer starts at `capacity` bytes and doubles whenever one line
  // does not fit; tests pass tiny capacities to hit every read boundary.
  explicit LineReader(size_t capacity = kDefaultCapacity);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // Reports "can't open file" and returns false when `path` cannot be read.
  // A FIFO is opened without waiting for a writer; the first read waits.
  bool Open(const std::string& path);

  // Sets *line to the next line, valid until the next call. Returns false at
  // the end of the file, after a read error (reported, and ok() false) or
  // when an interrupt ended a wait for input (not reported, ok() false).
  bool ReadLine(std::string_view* line);

  bool ok() const { return !failed_; }

  // True when the line last read ended with a line end; false for a last
  // line without one, which a file cut short can end with.
  bool ended() const { return ended_; }

 private:
  bool Fill();

  int fd_;
  bool waits_;  // a pipe, FIFO or terminal: wait for input before reading
  std::vector<char> buffer_;
  size_t begin_;  // first unread byte
  size_t end_;    // one past the last byte read
  bool at_eof_;
  bool skip_lf_;  // the last line ended with CR: a following LF belongs to it
  bool failed_;
  bool ended_;
};

}  // namespace vexmor

#endif  // VEXMOR_FILE_LINE_READER_H_

// A scratch file in the temporary directory for what does not fit in
// memory: bytes appended at its end through a buffer, or written at given
// places, and read back by range. Its name goes as soon as it is made, so
// nothing is left behind however the run ends. A failure comes back as a
// Status whose message names the file by what it holds and its directory.
#ifndef VEXMOR_FILE_SPILL_FILE_H_
#define VEXMOR_FILE_SPILL_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/status.h"

namespace vexmor {

class SpillFile {
 public:
  // `what` names the contents in messages ("the examples' spill file"),
  // `prefix` begins the file's name while it has one; both must outlive the
  // object.
  SpillFile(const char* what, const char* prefix) : what_(what), prefix_(prefix) {}
  ~SpillFile() { Close(); }
  SpillFile(const SpillFile&) = delete;
  SpillFile& operator=(const SpillFile&) = delete;

  // Makes an empty file in `directory`, closing the one held before.
  Status Create(const std::string& directory);
  void Close();
  bool is_open() const { return fd_ >= 0; }

  // Adds `size` bytes at the end. Buffered: they reach the file at the
  // latest with Flush. REQUIRES: is_open().
  Status Append(const void* bytes, size_t size);
  // Writes out what Append holds; the bytes appended can be read after it.
  Status Flush();
  // The bytes appended so far, flushed or not.
  uint64_t size() const { return size_; }

  // Writes `size` bytes at `offset`, unbuffered.
  Status WriteAt(uint64_t offset, const void* bytes, size_t size) const;
  // Reads at most `size` bytes at `offset` into `out`, *got of them; 0 at
  // the file's end.
  Status ReadAt(uint64_t offset, void* out, size_t size, size_t* got) const;
  // Reads exactly `size` bytes at `offset`; a failure when the file holds
  // fewer.
  Status ReadAll(uint64_t offset, void* out, size_t size) const;

  // The failure of `verb` ("reading", "writing") on this file for reason `err`.
  Status Failed(const char* verb, int err) const;

 private:
  static constexpr size_t kBufferBytes = 256 << 10;

  const char* what_;
  const char* prefix_;
  std::string directory_;
  int fd_ = -1;
  std::vector<char> buffer_;  // appended bytes not yet written
  uint64_t size_ = 0;
};

// Reads the bytes [begin, end) of a spill file front to back through a
// buffer of its own.
class SpillReader {
 public:
  // `file` must outlive the reader.
  SpillReader(const SpillFile* file, uint64_t begin, uint64_t end, size_t buffer_bytes = 64 << 10)
      : file_(file), at_(begin), end_(end), buffer_(buffer_bytes) {}

  // False once every byte of the range was read.
  bool more() const { return pos_ < len_ || at_ < end_; }

  // Copies the next `n` bytes to `out`; a failure when the file fails or
  // the range holds fewer.
  Status Read(void* out, size_t n);
  // Passes over the next `n` bytes; a failure when the range holds fewer.
  Status Skip(uint64_t n);
  // The place in the file of the next byte to read.
  uint64_t position() const { return at_ - (len_ - pos_); }

 private:
  Status Refill();

  const SpillFile* file_;
  uint64_t at_;
  uint64_t end_;
  std::vector<char> buffer_;
  size_t pos_ = 0;
  size_t len_ = 0;
};

}  // namespace vexmor

#endif  // VEXMOR_FILE_SPILL_FILE_H_

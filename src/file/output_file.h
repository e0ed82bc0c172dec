// A buffered byte writer over a file descriptor. Bytes pass through
// unchanged; the only line end written is kLineEnd, and only where the
// caller asks for one.
//
// Every failure is reported through the log as the file layer's error line;
// after a failed write the file counts as failed and later writes are
// dropped, so a caller checks ok() once at the end instead of after each row.
#ifndef VEXMOR_FILE_OUTPUT_FILE_H_
#define VEXMOR_FILE_OUTPUT_FILE_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "file/line_editor.h"

namespace vexmor {

#ifdef _WIN32
constexpr std::string_view kLineEnd = "\r\n";
#else
constexpr std::string_view kLineEnd = "\n";
#endif

class OutputFile {
 public:
  OutputFile();
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Opens the file at `path` for appending after its last byte, or, when no
  // file of that name exists, creates it exclusively with mode 0666 less the
  // umask. Existing bytes are never overwritten. A regular file is opened
  // with read and write access: a file that is read-only to the user is
  // refused, not appended to. Anything else (a pipe, a FIFO, a device) is
  // opened write-only, so that a pipe whose reader is gone fails the write
  // with EPIPE. A FIFO that nobody reads yet is waited for, as any writer
  // waits, after the status line "Waiting for a reader of '<path>'..."; an
  // interrupt ends the wait (false, not reported: the command says it
  // stopped).
  bool OpenForAppend(const std::string& path);

  // The file's length when OpenForAppend opened it, which is where the new
  // bytes go: 0 for a new file, -1 for one that is not a regular file.
  int64_t old_length() const { return start_; }

  // Creates an empty file under a unique name made from `prefix` in
  // `directory` and removes the name at once, so that nothing is
  // left there however the run ends. Rewind cuts it back like a regular
  // file; CopyTo hands its bytes on.
  bool CreateUnnamed(const std::string& directory, const std::string& prefix);

  // True when what was written since OpenForAppend can be taken back: the
  // file is a regular file (not a pipe or a device).
  bool CanRewind() const { return fd_ >= 0 && start_ >= 0; }

  // Drops the buffered bytes and cuts the file back to the length it had
  // when it was opened, ready for writing again. REQUIRES: CanRewind().
  bool Rewind();

  // Takes back everything written since OpenForAppend, as far as the file
  // allows: a file this object created is removed, a regular file cut back
  // to its old length, closed or not. For a failed or interrupted command,
  // so that it leaves no half-written file behind.
  void Discard();

  // Takes over a descriptor that is already open for writing. A failure to
  // write or close it names `name` when one is given, else the descriptor.
  void Adopt(int fd, std::string name = "");

  void Write(std::string_view bytes) {
    if (bytes.size() <= kCapacity - used_) {
      std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
      used_ += bytes.size();
    } else {
      WriteThrough(bytes);
    }
  }
  void Put(char c) {
    if (used_ == kCapacity) Drain();
    buffer_[used_++] = c;
  }
  void WriteDecimal(int64_t value);
  void WriteLineEnd() { Write(kLineEnd); }

  // Flushes, then copies every byte written to this file since it was
  // opened to `destination`, straight to its descriptor, adding the line
  // ends delivered to *lines. Stops early, false, when either file fails
  // (reported by the file at fault) or an interrupt is requested (not
  // reported). REQUIRES: a file made by CreateUnnamed.
  bool CopyTo(OutputFile* destination, int64_t* lines);

  // Flushes, then inserts the bytes of each of `insertions` (in rising
  // order of lines, one each, the lines counted from 0 since opening)
  // before its line's end, moving up the bytes that follow it (see
  // LineEditor); the bytes before the first insertion stay where they
  // are. False when the file fails or holds fewer lines (both reported) or
  // an interrupt is requested (not reported); the file then counts as
  // failed and holds any mixture of old and moved bytes after the first
  // insertion's place, for Discard or Rewind to cut back.
  // REQUIRES: CanRewind().
  bool InsertAtLineEnds(const std::vector<LineInsertion>& insertions);

  // Flushes and asks the system to keep the bytes on disk (fsync), so that
  // a file renamed into place afterwards survives a crash whole; true when
  // nothing failed since opening.
  bool Sync();

  // Flushes and closes; true when nothing failed since opening.
  bool Close();

  bool ok() const { return fd_ >= 0 && !failed_; }
  // True once a write, sync or close failed since opening (or an interrupt
  // cut a write short), open or closed.
  bool failed() const { return failed_; }

 private:
  static constexpr size_t kCapacity = 1024 * 1024;

  bool OpenStream(const std::string& path, bool fifo);
  void WriteThrough(std::string_view bytes);
  void Drain();
  // Reports a failed `action` ("write to", "close") on the file.
  void ReportFailure(int err, const char* action) const;
  size_t Send(const char* data, size_t size);
  int64_t SeekToEnd();

  int fd_;
  std::string name_;  // for the reports of Adopt's file
  std::string path_;
  bool created_;   // by this object: Discard removes it
  int64_t start_;  // length when opened; -1 when it cannot be cut
  std::unique_ptr<char[]> buffer_;
  size_t used_;
  bool failed_;
};

}  // namespace vexmor

#endif  // VEXMOR_FILE_OUTPUT_FILE_H_

/*
 * Appends through an in-memory buffer and reads back at explicit offsets, so the two never share a
 * file position. size_ counts appended bytes as soon as Append accepts them, but ReadAt and
 * ReadAll see them only after Flush. SpillReader walks one range with ReadAt, refilling its own
 * buffer whenever that runs empty.
 */
#include "file/spill_file.h"

#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>

#include "file/temp_file.h"

namespace vexmor {

Status SpillFile::Create(const std::string& directory) {
  Close();
  directory_ = directory;
  std::string path;
  VEXMOR_RETURN_IF_ERROR(MakeTempFile(directory, prefix_, &fd_, &path));
  unlink(path.c_str());
  buffer_.reserve(kBufferBytes);
  return Status();
}

void SpillFile::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  buffer_.clear();
  size_ = 0;
}

Status SpillFile::Append(const void* bytes, size_t size) {
  assert(is_open());
  // Held bytes go out first to keep the order: with 200 KiB held, another 100 KiB would pass 256
  // KiB, so the 200 are written and the 100 start the buffer anew.
  if (buffer_.size() + size > kBufferBytes) VEXMOR_RETURN_IF_ERROR(Flush());
  if (size >= kBufferBytes) {
    // The buffer is empty here, so size_ is exactly where the written bytes end.
    VEXMOR_RETURN_IF_ERROR(WriteAt(size_, bytes, size));
  } else {
    const char* from = static_cast<const char*>(bytes);
    buffer_.insert(buffer_.end(), from, from + size);
  }
  size_ += size;
  return Status();
}

Status SpillFile::Flush() {
  if (buffer_.empty()) return Status();
  // size_ already counts the held bytes: at size_ 1000 with 300 held, they belong at 700.
  const Status written = WriteAt(size_ - buffer_.size(), buffer_.data(), buffer_.size());
  buffer_.clear();
  return written;
}

Status SpillFile::WriteAt(uint64_t offset, const void* bytes, size_t size) const {
  const char* from = static_cast<const char*>(bytes);
  while (size > 0) {
    const ssize_t put = pwrite(fd_, from, size, static_cast<off_t>(offset));
    if (put < 0 && errno == EINTR) continue;
    // A write that puts nothing sets no errno, so it is reported as a full disk rather than
    // retried forever.
    if (put <= 0) return Failed("writing", put == 0 ? ENOSPC : errno);
    from += put;
    size -= static_cast<size_t>(put);
    offset += static_cast<uint64_t>(put);
  }
  return Status();
}

Status SpillFile::ReadAt(uint64_t offset, void* out, size_t size, size_t* got) const {
  ssize_t read;
  do {
    read = pread(fd_, out, size, static_cast<off_t>(offset));
  } while (read < 0 && errno == EINTR);
  if (read < 0) return Failed("reading", errno);
  *got = static_cast<size_t>(read);
  return Status();
}

Status SpillFile::Failed(const char* verb, int err) const {
  return Status::SystemFailure(err, "%s %s in '%s' failed", verb, what_, directory_.c_str());
}

Status SpillReader::Read(void* out, size_t n) {
  char* to = static_cast<char*>(out);
  while (n > 0) {
    if (pos_ == len_) VEXMOR_RETURN_IF_ERROR(Refill());
    const size_t take = std::min(n, len_ - pos_);
    std::memcpy(to, buffer_.data() + pos_, take);
    pos_ += take;
    to += take;
    n -= take;
  }
  return Status();
}

Status SpillReader::Skip(uint64_t n) {
  const size_t buffered = len_ - pos_;
  if (n <= buffered) {
    pos_ += static_cast<size_t>(n);
    return Status();
  }
  n -= buffered;
  pos_ = len_;
  // Compared by subtraction because at_ + n could overflow. With 100 bytes buffered, skipping 250
  // drops those and moves at_ by 150 without reading.
  if (n > end_ - at_) return file_->Failed("reading", EIO);
  at_ += n;
  return Status();
}

Status SpillFile::ReadAll(uint64_t offset, void* out, size_t size) const {
  char* to = static_cast<char*>(out);
  while (size > 0) {
    size_t got = 0;
    VEXMOR_RETURN_IF_ERROR(ReadAt(offset, to, size, &got));
    if (got == 0) return Failed("reading", EIO);
    to += got;
    offset += got;
    size -= got;
  }
  return Status();
}

// A range that ends before its bytes do is a file that lost some.
Status SpillReader::Refill() {
  const size_t want = static_cast<size_t>(std::min<uint64_t>(buffer_.size(), end_ - at_));
  size_t got = 0;
  if (want > 0) VEXMOR_RETURN_IF_ERROR(file_->ReadAt(at_, buffer_.data(), want, &got));
  // Also reached with `want` 0, when Read asks for more than the range holds.
  if (got == 0) return file_->Failed("reading", EIO);
  at_ += got;
  pos_ = 0;
  len_ = got;
  return Status();
}

}  // namespace vexmor

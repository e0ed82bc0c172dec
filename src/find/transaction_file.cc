#include "find/transaction_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "base/interrupt.h"
#include "find/transaction_base.h"

namespace vexmor {

namespace {

// What each thread reads of a block, and the most threads that read: the
// block's buffer is their product.
constexpr size_t kPieceSize = 2 << 20;
constexpr unsigned kMostReaders = 32;

// Reads a file block by block; the whole lines of a block are split into
// one piece per thread, each read into its own TransactionBase, and the
// pieces joined in file order, which numbers the items as one thread
// reading the lines in turn would.
class BlockReader {
 public:
  BlockReader(unsigned threads, TransactionBase* base)
      : base_(base), parts_(std::min(threads, kMostReaders) - 1),
        buffer_((parts_.size() + 1) * kPieceSize) {}

  Status Read(int fd, const char* path) {
    size_t held = 0;  // the unfinished last line of the block before
    for (;;) {
      if (buffer_.size() - held < buffer_.size() / 2) buffer_.resize(2 * buffer_.size());
      const ssize_t got = read(fd, buffer_.data() + held, buffer_.size() - held);
      if (got < 0) {
        if (errno == EINTR && !InterruptRequested()) continue;
        if (errno != EINTR) return Status::SystemFailure(errno, "can't read file '%s'", path);
        return Status::Interrupted();
      }
      if (InterruptRequested()) return Status::Interrupted();
      if (got == 0) break;
      const size_t filled = held + static_cast<size_t>(got);
      const char* const last_end = static_cast<const char*>(memrchr(buffer_.data(), '\n', filled));
      const size_t whole = last_end == nullptr ? 0 : last_end + 1 - buffer_.data();
      AddBlock(std::string_view(buffer_.data(), whole));
      held = filled - whole;
      std::memmove(buffer_.data(), buffer_.data() + whole, held);
    }
    base_->AddLines(std::string_view(buffer_.data(), held));
    return Status();
  }

 private:
  // Adds `lines` (whole lines only).
  void AddBlock(std::string_view lines) {
    if (lines.size() < kPieceSize) {
      base_->AddLines(lines);
      return;
    }
    std::vector<std::string_view> pieces = Split(lines, parts_.size() + 1);
    for (size_t i = 1; i < pieces.size(); ++i) parts_[i - 1].Clear();
    std::vector<std::thread> readers;
    {
      const StopSignalsBlocked blocked;  // a signal must reach this thread
      for (size_t i = 1; i < pieces.size(); ++i) {
        try {
          readers.emplace_back([this, &pieces, i] { parts_[i - 1].AddLines(pieces[i]); });
        } catch (const std::system_error&) {
          break;  // the pieces no thread took are read here
        }
      }
    }
    base_->AddLines(pieces[0]);
    for (size_t i = readers.size() + 1; i < pieces.size(); ++i) parts_[i - 1].AddLines(pieces[i]);
    for (std::thread& reader : readers) reader.join();
    for (size_t i = 1; i < pieces.size(); ++i) base_->Append(parts_[i - 1]);
  }

  // `count` pieces of about equal size, each of whole lines.
  static std::vector<std::string_view> Split(std::string_view lines, size_t count) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    for (size_t i = 1; i <= count; ++i) {
      size_t end = lines.size() * i / count;
      if (i < count && end > start) {
        const size_t line_end = lines.find('\n', end - 1);
        end = line_end == std::string_view::npos ? lines.size() : line_end + 1;
      }
      end = std::max(end, start);
      if (i == count) end = lines.size();
      pieces.push_back(lines.substr(start, end - start));
      start = end;
    }
    return pieces;
  }

  TransactionBase* base_;
  std::vector<TransactionBase> parts_;  // one per thread but the calling one
  std::vector<char> buffer_;
};

}  // namespace

Status ReadTransactionFile(const char* path, unsigned threads, TransactionBase* base) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Status::SystemFailure(errno, "can't open file '%s'", path);
  BlockReader reader(threads, base);
  const Status read = reader.Read(fd, path);
  close(fd);
  return read;
}

}  // namespace vexmor

#include "find/transaction_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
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

// Reads a file block by block. On one thread each block's whole lines go
// straight into the base. On more, they are split into one piece per
// thread, each read into a TransactionBase of its own, and the pieces
// appended in file order, which numbers the items as one thread reading
// the lines in turn would; the calling thread appends a block's pieces
// while the threads read the next block's, so that the appending, which
// only it can do, costs no time of theirs.
class BlockReader {
 public:
  BlockReader(unsigned threads, TransactionBase* base)
      : base_(base), readers_(std::min(threads, kMostReaders)) {
    for (Block& block : blocks_) {
      block.buffer.resize(readers_ * kPieceSize);
      block.parts.resize(readers_ > 1 ? readers_ : 0);
    }
  }

  Status Read(int fd, const char* path) {
    Block* block = &blocks_[0];   // the block being read
    Block* before = &blocks_[1];  // the block read before, its pieces maybe not yet appended
    size_t held = 0;              // the unfinished last line of the block before
    for (;;) {
      std::vector<char>& buffer = block->buffer;
      if (buffer.size() - held < buffer.size() / 2) buffer.resize(2 * buffer.size());
      const ssize_t got = read(fd, buffer.data() + held, buffer.size() - held);
      if (got < 0) {
        if (errno == EINTR && !InterruptRequested()) continue;
        if (errno != EINTR) return Status::SystemFailure(errno, "can't read file '%s'", path);
        return Status::Interrupted();
      }
      if (InterruptRequested()) return Status::Interrupted();
      if (got == 0) break;
      const size_t filled = held + static_cast<size_t>(got);
      const char* const last_end = static_cast<const char*>(memrchr(buffer.data(), '\n', filled));
      const size_t whole = last_end == nullptr ? 0 : last_end + 1 - buffer.data();
      AddBlock(std::string_view(buffer.data(), whole), block, before);
      held = filled - whole;
      // A line longer than the block goes on filling it where it is: copied
      // to the other block at every read, it would cost its size each time.
      if (whole == 0) continue;
      if (before->buffer.size() < held) before->buffer.resize(held);
      std::memcpy(before->buffer.data(), buffer.data() + whole, held);
      std::swap(block, before);
    }
    AppendPieces(before);
    base_->AddLines(std::string_view(block->buffer.data(), held));
    return Status();
  }

 private:
  struct Block {
    std::vector<char> buffer;
    std::vector<TransactionBase> parts;  // by piece
    size_t pieces = 0;                   // the parts read and not yet appended
  };

  // Adds `lines` (whole lines only, in `block`'s buffer) after the pieces
  // of `before`; `block`'s pieces may be left to append (AppendPieces).
  void AddBlock(std::string_view lines, Block* block, Block* before) {
    if (readers_ == 1 || lines.size() < kPieceSize) {
      AppendPieces(before);
      base_->AddLines(lines);
      return;
    }
    const std::vector<std::string_view> pieces = Split(lines, readers_);
    block->pieces = pieces.size();
    // Every part is cleared, also those that no thread takes: each still
    // holds the block's before the one before.
    for (size_t i = 0; i < pieces.size(); ++i) block->parts[i].Clear();
    // A thread that runs out of memory leaves it here, to be thrown once
    // every thread is joined.
    std::vector<std::exception_ptr> failures(pieces.size());
    Readers readers;
    readers.threads.reserve(pieces.size());
    {
      const StopSignalsBlocked blocked;  // a signal must reach this thread
      for (size_t i = 0; i < pieces.size(); ++i) {
        TransactionBase& part = block->parts[i];
        std::exception_ptr& failure = failures[i];
        try {
          readers.threads.emplace_back([&part, &pieces, &failure, i] {
            try {
              part.AddLines(pieces[i]);
            } catch (...) {
              failure = std::current_exception();
            }
          });
        } catch (const std::system_error&) {
          break;  // the pieces no thread took are read here
        }
      }
    }
    AppendPieces(before);
    for (size_t i = readers.threads.size(); i < pieces.size(); ++i)
      block->parts[i].AddLines(pieces[i]);
    readers.Join();
    for (const std::exception_ptr& failure : failures)
      if (failure) std::rethrow_exception(failure);
  }

  // The threads reading a block, joined when it is read, and also when
  // running out of memory here unwinds the reading: a thread destroyed
  // unjoined would end the process.
  struct Readers {
    ~Readers() { Join(); }
    void Join() {
      for (std::thread& thread : threads) thread.join();
      threads.clear();
    }
    std::vector<std::thread> threads;
  };

  void AppendPieces(Block* block) {
    for (size_t i = 0; i < block->pieces; ++i) base_->Append(block->parts[i]);
    block->pieces = 0;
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
  const unsigned readers_;
  Block blocks_[2];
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

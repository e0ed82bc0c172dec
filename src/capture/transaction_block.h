// A block of transaction rows copied out of the transaction cursor, with
// the element rows that the export has placed with them so far.
//
// The export steps the transaction cursor for a whole block before it reads
// the element rows of that block: stepping two engine cursors in strict
// turn costs more than stepping each in runs, because each step evicts the
// other cursor's pages and code from the caches (bench/README.md). And
// holding the rows of a block lets element rows of concurrent transactions
// arrive mixed together, as a live capture stores them.
#ifndef VEXMOR_CAPTURE_TRANSACTION_BLOCK_H_
#define VEXMOR_CAPTURE_TRANSACTION_BLOCK_H_

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace vexmor {

class Query;

class TransactionBlock {
 public:
  // Transactions per block: enough to amortise the switch between the
  // cursors and to hold the transactions that a capture's element rows mix
  // (two blocks are held), few enough that two blocks' texts and items stay
  // in the cache (bench/README.md has the figures).
  static constexpr size_t kCapacity = 256;
  // Columns of a transaction row: 0 ID, 1 det, 2 Bytes_Count, 3 Packets_Count.
  static constexpr int kColumns = 4;

  TransactionBlock();

  // Replaces the block with the next rows of `transactions` (the export's
  // transaction statement), up to kCapacity of them, and steps past them;
  // the block holds no element row then. Returns the number of rows taken,
  // 0 at the end of the cursor. Reuses its storage, so a run of blocks
  // allocates nothing once the largest block has been seen.
  size_t Fill(Query* transactions);

  size_t size() const { return rows_; }

  // Bytes held for the element items placed with the block's rows: their
  // text and the runs that chain it to the rows (short items mixed over
  // several rows make one run each, larger than the item itself).
  size_t item_bytes() const { return items_.size() + runs_.size() * sizeof(Run); }

  // Column `column` of row `row`, NUL-terminated, or null for SQL NULL.
  // Valid until the next Fill. REQUIRES: row < size(), column < kColumns.
  const char* Cell(size_t row, int column) const {
    assert(row < rows_ && column >= 0 && column < kColumns);
    const int64_t offset = cell_offsets_[row * kColumns + column];
    return offset < 0 ? nullptr : cells_.data() + offset;
  }

  // The first row whose ID equals `id` byte for byte, or -1.
  int Find(const char* id) const;

  // Places an element item with row `row`, after those placed before it:
  // format(sink) writes the item's bytes, through a sink with
  // Write(std::string_view) and Put(char). REQUIRES: row < size().
  template <typename Format>
  void AddItem(size_t row, Format format) {
    assert(row < rows_);
    const size_t start = items_.size();
    format(&items_);
    Place(row, start);
  }

  // Calls write(bytes) for each run of item bytes placed with row `row`,
  // in the order they were placed.
  template <typename Write>
  void ForEachItemRun(size_t row, Write write) const {
    for (int32_t run = first_run_[row]; run >= 0; run = runs_[run].next)
      write(std::string_view(items_.data() + runs_[run].begin, runs_[run].end - runs_[run].begin));
  }

 private:
  // A growing byte buffer; the sink that item formats write to.
  class Bytes {
   public:
    void Write(std::string_view bytes) {
      Reserve(bytes.size());
      std::memcpy(data_.data() + size_, bytes.data(), bytes.size());
      size_ += bytes.size();
    }
    void Put(char c) {
      Reserve(1);
      data_[size_++] = c;
    }
    const char* data() const { return data_.data(); }
    size_t size() const { return size_; }
    void clear() { size_ = 0; }

   private:
    void Reserve(size_t more) {
      if (data_.size() - size_ < more) data_.resize(2 * (size_ + more));
    }
    std::vector<char> data_;
    size_t size_ = 0;
  };

  // Bytes items_[begin, end) of one row; consecutive items of one row, as a
  // grouped capture delivers them, make one run.
  struct Run {
    size_t begin;
    size_t end;
    int32_t next;  // the row's next run, or -1
  };

  void Place(size_t row, size_t start);
  void IndexIds();

  std::string cells_;                  // every cell's text with its NUL
  std::vector<int64_t> cell_offsets_;  // kColumns per row; -1 for NULL
  size_t rows_;
  std::vector<int32_t> id_slots_;  // open addressing: row of an ID, or -1
  Bytes items_;
  std::vector<Run> runs_;
  std::vector<int32_t> first_run_;  // per row, or -1
  std::vector<int32_t> last_run_;
};

}  // namespace vexmor

#endif  // VEXMOR_CAPTURE_TRANSACTION_BLOCK_H_

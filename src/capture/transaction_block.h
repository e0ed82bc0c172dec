// A block of transaction rows copied out of the transaction cursor.
//
// The export steps the transaction cursor for a whole block before it reads
// the element rows of that block: stepping two engine cursors in strict
// turn costs about a third more time than stepping each in runs, because
// each step evicts the other cursor's pages and code from the caches.
#ifndef VEXMOR_CAPTURE_TRANSACTION_BLOCK_H_
#define VEXMOR_CAPTURE_TRANSACTION_BLOCK_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class Query;

class TransactionBlock {
 public:
  // Transactions per block: enough to amortise the switch between the
  // cursors, few enough that the block's texts stay in the cache.
  static constexpr size_t kCapacity = 1024;

  TransactionBlock();

  // Replaces the block with the next rows of `transactions` (the export's
  // transaction statement, columns ID, det, Bytes_Count, Packets_Count), up
  // to kCapacity of them, and steps past them. Returns the number of rows
  // taken; 0 when the cursor is at its end. Reuses its storage, so a run of
  // blocks allocates nothing once the largest block has been seen.
  size_t Fill(Query* transactions);

  size_t size() const { return rows_; }

  // Column `column` (0 ID, 1 det, 2 Bytes_Count, 3 Packets_Count) of row
  // `row`, NUL-terminated, or null for SQL NULL. Valid until the next Fill.
  // REQUIRES: row < size() and column < kColumns.
  const char* Cell(size_t row, int column) const {
    const int64_t offset = offsets_[row * kColumns + column];
    return offset < 0 ? nullptr : bytes_.data() + offset;
  }

  static constexpr int kColumns = 4;

  // True when some row of the block has the ID `id`, byte for byte.
  bool HoldsId(const char* id) const;

 private:
  std::string bytes_;            // every cell's text with its NUL
  std::vector<int64_t> offsets_; // kColumns per row; -1 for NULL
  size_t rows_;
};

#endif  // VEXMOR_CAPTURE_TRANSACTION_BLOCK_H_

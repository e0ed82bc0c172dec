#include "capture/transaction_block.h"

#include <cstring>

#include "db/query.h"

TransactionBlock::TransactionBlock() : offsets_(kCapacity * kColumns), rows_(0) {}

size_t TransactionBlock::Fill(Query* transactions) {
  bytes_.clear();
  rows_ = 0;
  for (; rows_ < kCapacity && !transactions->Eof(); transactions->Next(), ++rows_) {
    for (int column = 0; column < kColumns; ++column) {
      const char* text = transactions->Value(column);
      int64_t& offset = offsets_[rows_ * kColumns + column];
      if (text == nullptr) {
        offset = -1;
        continue;
      }
      offset = static_cast<int64_t>(bytes_.size());
      bytes_.append(text, std::strlen(text) + 1);
    }
  }
  return rows_;
}

bool TransactionBlock::HoldsId(const char* id) const {
  if (id == nullptr) return false;
  for (size_t row = 0; row < rows_; ++row) {
    const char* own = Cell(row, 0);
    if (own != nullptr && std::strcmp(own, id) == 0) return true;
  }
  return false;
}

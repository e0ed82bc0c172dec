/*
 * Copies cursor rows into flat, reused buffers and finds a row by its ID through a hash table with
 * linear probing. Fill drops the previous block's texts, items and runs and rebuilds the table, so
 * row numbers and item chains hold for the current block only. Place links the bytes just appended
 * to items_ to their row.
 */
#include "capture/transaction_block.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>

#include "db/query.h"

namespace vexmor {

namespace {

// Four slots per row keep the probe sequences short.
constexpr size_t kSlots = 4 * TransactionBlock::kCapacity;
static_assert((kSlots & (kSlots - 1)) == 0, "a power of two, for the mask");

size_t SlotOf(const char* id) {
  return std::hash<std::string_view>()(std::string_view(id)) & (kSlots - 1);
}

}  // namespace

TransactionBlock::TransactionBlock()
    : cell_offsets_(kCapacity * kColumns), rows_(0), id_slots_(kSlots, -1),
      first_run_(kCapacity, -1), last_run_(kCapacity, -1) {}

size_t TransactionBlock::Fill(Query* transactions) {
  cells_.clear();
  items_.clear();
  runs_.clear();
  rows_ = 0;
  for (; rows_ < kCapacity && !transactions->Eof(); transactions->Next(), ++rows_) {
    for (int column = 0; column < kColumns; ++column) {
      const char* text = transactions->Value(column);
      int64_t& offset = cell_offsets_[rows_ * kColumns + column];
      // An offset rather than a pointer, because a later append may move the buffer. An empty text
      // still stores its NUL, so it stays distinct from NULL.
      offset = text == nullptr ? -1 : static_cast<int64_t>(cells_.size());
      if (text != nullptr) cells_.append(text, std::strlen(text) + 1);
    }
    first_run_[rows_] = -1;
    last_run_[rows_] = -1;
  }
  IndexIds();
  return rows_;
}

void TransactionBlock::IndexIds() {
  std::fill(id_slots_.begin(), id_slots_.end(), -1);
  for (size_t row = 0; row < rows_; ++row) {
    const char* id = Cell(row, 0);
    if (id == nullptr) continue;
    size_t slot = SlotOf(id);
    for (; id_slots_[slot] >= 0; slot = (slot + 1) & (kSlots - 1)) {
      if (std::strcmp(Cell(id_slots_[slot], 0), id) == 0) break;  // keep the first
    }
    if (id_slots_[slot] < 0) id_slots_[slot] = static_cast<int32_t>(row);
  }
}

int TransactionBlock::Find(const char* id) const {
  if (id == nullptr) return -1;
  // The probe ends at a free slot at the latest: at most 256 of the 1,024 slots are taken.
  for (size_t slot = SlotOf(id); id_slots_[slot] >= 0; slot = (slot + 1) & (kSlots - 1)) {
    if (std::strcmp(Cell(id_slots_[slot], 0), id) == 0) return id_slots_[slot];
  }
  return -1;
}

void TransactionBlock::Place(size_t row, size_t start) {
  const int32_t last = last_run_[row];
  // Items placed for rows A, A, B, A make three runs: the second A extends the first run, the last
  // A starts a new one chained behind it.
  if (last >= 0 && runs_[last].end == start) {
    runs_[last].end = items_.size();
    return;
  }
  const int32_t run = static_cast<int32_t>(runs_.size());
  runs_.push_back(Run{start, items_.size(), -1});
  if (last >= 0)
    runs_[last].next = run;
  else
    first_run_[row] = run;
  last_run_[row] = run;
}

}  // namespace vexmor

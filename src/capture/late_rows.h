// Element rows that the merge meets after it has written every line: rows
// stored after their transaction's place (a live capture's late
// observations of a long flow), and rows that name no transaction. They are
// held in memory, within a budget, so that each goes to the end of its
// transaction's line (they come after the line's other rows in stored
// order), inserted into the written line or placed by a second merge,
// instead of the sorted way spilling every element row.
#ifndef VEXMOR_CAPTURE_LATE_ROWS_H_
#define VEXMOR_CAPTURE_LATE_ROWS_H_

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "capture/transaction_line.h"

namespace vexmor {

class LineSink;

class LateRows {
 public:
  // Bytes the held rows may take, their owners and bookkeeping included.
  static constexpr size_t kBudget = 2 * 1024 * 1024;

  // Holds the next late row: its owner (null for SQL NULL) and the texts of
  // its item. False when the held rows outgrow the budget.
  bool Add(const char* owner, const char* protocol, const char* field, const char* value);

  // Ends the collection: `rows_before` element rows come before the first
  // late one, and the merge's second pass reads only those.
  void Close(int64_t rows_before) { rows_before_ = rows_before; }
  // REQUIRES: Close was called.
  int64_t rows_before() const {
    assert(rows_before_ >= 0);
    return rows_before_;
  }

  // The items of the late rows owned by `id` (null for SQL NULL), in their
  // stored order, counted in `counts`; empty when it owns none.
  std::string_view ItemsFor(const char* id, ItemCounts* counts);

  // Writes ItemsFor(id, counts) to `sink`.
  void WriteFor(const char* id, LineSink* sink, ItemCounts* counts);

  // Late rows that no WriteFor placed: they name no transaction.
  int64_t unplaced() const;

 private:
  struct Owned {
    std::string items;
    int64_t rows = 0;
    ItemCounts counts;
    bool placed = false;
  };

  std::unordered_map<std::string, Owned> owners_;
  int64_t unowned_ = 0;  // rows whose owner is NULL
  size_t bytes_ = 0;
  int64_t rows_before_ = -1;  // until Close
  std::string key_;           // reused for lookups
};

}  // namespace vexmor

#endif  // VEXMOR_CAPTURE_LATE_ROWS_H_

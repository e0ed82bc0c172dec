// One side of command d's comparison read into memory: the transactions of
// a capture database (those in its window, when one is given) or of a
// transaction file, and their IDs, which name the examples.
#ifndef VEXMOR_CHANGE_SIDE_READING_H_
#define VEXMOR_CHANGE_SIDE_READING_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "capture/transaction_window.h"

namespace vexmor {

class InterruptWatch;
class TransactionBase;

// The IDs of a side's transactions, in their order, end to end.
class TransactionIds {
 public:
  // Adds the next ID; null for SQL NULL.
  void Add(const char* id);
  void Clear();
  size_t size() const { return null_.size(); }
  // The ID of transaction `t`; null for SQL NULL. Valid until the next Add.
  const char* At(size_t t) const { return null_[t] ? nullptr : bytes_.data() + starts_[t]; }

 private:
  std::string bytes_;  // each ID followed by a NUL
  std::vector<size_t> starts_;
  std::vector<bool> null_;
};

struct Side {
  const char* role;  // "baseline", "incident"
  const char* path;
  std::optional<TimeWindow> window;
  char window_option;  // 'b', 'i'
};

// Reads `side` into *base (emptied first) and its transactions' IDs into
// *ids: a capture's own, or a transaction file's line numbers from 1 (its
// comment lines not counted). A window on a transaction file, which holds
// no times, is refused. A failure reported by a lower layer comes back
// with an empty message.
Status ReadSide(const Side& side, unsigned threads, const InterruptWatch& watch,
                TransactionBase* base, TransactionIds* ids);

}  // namespace vexmor

#endif  // VEXMOR_CHANGE_SIDE_READING_H_

// What one read of the capture's transactions (by the merge or the sorted
// join) returns, for command e that writes the lines and command m that
// counts them: how the read ended, and what it counted for the end-of-run
// report.
#ifndef VEXMOR_CAPTURE_CAPTURE_READ_H_
#define VEXMOR_CAPTURE_CAPTURE_READ_H_

#include <cstdint>

#include "capture/transaction_line.h"

namespace vexmor {

enum class ReadOutcome {
  kDelivered,   // every line delivered to the sink
  kNotGrouped,  // the layout defeats the merge: the sorted way reads it
  kLate,        // element rows lie after their transaction's place: placed later
  kStopped,     // interrupted, a statement failed, or the sink takes no more
};

// What one read leaves for the end-of-run report.
struct ReadCounts {
  int64_t lines = 0;
  int64_t orphans = 0;  // element rows that name no transaction
  ItemCounts items;
};

}  // namespace vexmor

#endif  // VEXMOR_CAPTURE_CAPTURE_READ_H_

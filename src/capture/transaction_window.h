// A window of first-packet times, and which of a capture's transactions it
// holds: the transactions whose First_Seen_s and First_Seen_us fall in
// [from, to), counted in microseconds since 1970, in the stored order that
// every reading of the capture delivers them in.
#ifndef VEXMOR_CAPTURE_TRANSACTION_WINDOW_H_
#define VEXMOR_CAPTURE_TRANSACTION_WINDOW_H_

#include <cstdint>
#include <vector>

#include "base/status.h"

namespace vexmor {

class InterruptWatch;

struct TimeWindow {
  int64_t from_us;  // held
  int64_t to_us;    // not held
  bool Holds(int64_t time_us) const { return time_us >= from_us && time_us < to_us; }
};

// Sets (*held)[t] for the t-th transaction of the capture database at
// `path`: whether its first packet falls in `window`. A transaction whose
// time is NULL or not a whole number falls in no window.
Status ReadWindow(const char* path, const TimeWindow& window, const InterruptWatch& watch,
                  std::vector<bool>* held);

}  // namespace vexmor

#endif  // VEXMOR_CAPTURE_TRANSACTION_WINDOW_H_

// The flow's size as items an analyst can mine: packets, bytes and the
// duration in milliseconds put in fixed power-of-two bins ('1', '2-3',
// '4-7', ...), since exact counts are hardly ever frequent.
#ifndef VEXMOR_TRAFFIC_SIZE_BINS_H_
#define VEXMOR_TRAFFIC_SIZE_BINS_H_

#include <cstdint>
#include <string_view>

namespace vexmor {

// The name of the bin that holds `value`: "0" for 0, else "2^k-(2^(k+1)-1)"
// for the k with 2^k <= value < 2^(k+1) ("1" alone for k = 0). The text
// lives as long as the program.
std::string_view SizeBin(uint64_t value);

// A duration of `microseconds` in the bins of whole milliseconds (the
// fraction dropped); a negative duration is binned as 0.
std::string_view DurationBin(int64_t microseconds);

}  // namespace vexmor

#endif  // VEXMOR_TRAFFIC_SIZE_BINS_H_

// The one percentage of every figure: f prints it in the result file, and m
// checks the stored figures against its own with the same rounding.
#ifndef VEXMOR_BASE_PERCENTAGE_H_
#define VEXMOR_BASE_PERCENTAGE_H_

#include <cassert>
#include <cstdint>

namespace vexmor {

// 100 x part / whole, rounded once. REQUIRES: whole != 0.
inline double Percentage(int64_t part, int64_t whole) {
  assert(whole != 0);
  return 100.0 * static_cast<double>(part) / static_cast<double>(whole);
}

}  // namespace vexmor

#endif  // VEXMOR_BASE_PERCENTAGE_H_

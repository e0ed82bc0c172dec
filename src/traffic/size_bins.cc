/*
 * Names the power-of-two bin of a number from a table built once, on first use; durations are cut
 * to milliseconds and share that table.
 */
#include "traffic/size_bins.h"

#include <array>
#include <string>

namespace vexmor {

namespace {

// Bin 0 holds 0; bin k + 1 holds [2^k, 2^(k+1) - 1].
using BinNames = std::array<std::string, 65>;

BinNames MakeBinNames() {
  BinNames names;
  names[0] = "0";
  names[1] = "1";
  for (int k = 1; k < 64; ++k) {
    const uint64_t low = uint64_t{1} << k;
    names[k + 1] = std::to_string(low) + "-" + std::to_string(low + (low - 1));
  }
  return names;
}

}  // namespace

std::string_view SizeBin(uint64_t value) {
  static const BinNames names = MakeBinNames();
  // The builtin is undefined for 0. For 5 it gives 61, so bin 3, "4-7".
  const int bin = value == 0 ? 0 : 64 - __builtin_clzll(value);
  return names[bin];
}

std::string_view DurationBin(int64_t microseconds) {
  return SizeBin(microseconds > 0 ? static_cast<uint64_t>(microseconds / 1000) : 0);
}

}  // namespace vexmor

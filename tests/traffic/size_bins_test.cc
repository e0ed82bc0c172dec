/*
 * Pins the bin labels: 0 and 1 stand alone, then each bin runs from a power of two to just below
 * the next.
 */
#include "traffic/size_bins.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace vexmor {

namespace {

TEST(SizeBinsTest, PowerOfTwoBins) {
  const struct {
    uint64_t value;
    const char* bin;
  } cases[] = {
      {0, "0"},
      {1, "1"},
      {2, "2-3"},
      {3, "2-3"},
      {4, "4-7"},
      {1023, "512-1023"},
      {1024, "1024-2047"},
      {UINT64_MAX, "9223372036854775808-18446744073709551615"},
  };
  for (const auto& c : cases) EXPECT_EQ(SizeBin(c.value), c.bin) << c.value;
}

TEST(SizeBinsTest, DurationInWholeMilliseconds) {
  // Arguments are microseconds: 3999 is 3 whole milliseconds, hence "2-3"; a negative duration
  // gives "0".
  EXPECT_EQ(DurationBin(999), "0");
  EXPECT_EQ(DurationBin(1000), "1");
  EXPECT_EQ(DurationBin(3999), "2-3");
  EXPECT_EQ(DurationBin(-5000), "0");
}

}  // namespace

}  // namespace vexmor

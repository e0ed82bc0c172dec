/*
 * Checks that decimal seconds and ISO times are read as whole microseconds. Digits past the sixth
 * place are dropped, INT64_MAX is the upper bound, and anything before or after the number causes
 * a refusal.
 */
#include "base/decimal_time.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace vexmor {

namespace {

TEST(DecimalTimeTest, DecimalSecondsExactly) {
  // Exponents shift the point before the cut: 2.996e-06 seconds are 2.996 microseconds, read as 2.
  // A zero stays zero however large its exponent.
  const struct {
    const char* text;
    int64_t microseconds;
  } cases[] = {
      {"1591367999.305988", 1591367999305988},
      {"0.000001", 1},
      {"0.0000019", 1},  // past the microsecond: dropped, not rounded
      {"12", 12000000},
      {"12.", 12000000},
      {".5", 500000},
      {"1.5e-3", 1500},
      {"1.591367999305988E9", 1591367999305988},
      {"2.996e-06", 2},
      {"0e999999999", 0},
      {"9223372036854.775807", INT64_MAX},
  };
  for (const auto& c : cases) {
    int64_t us = -1;
    EXPECT_TRUE(ReadDecimalMicroseconds(c.text, &us)) << c.text;
    EXPECT_EQ(us, c.microseconds) << c.text;
  }
}

TEST(DecimalTimeTest, RefusesWhatIsNoNumberOrTooLarge) {
  // The text ending in 775808 is one microsecond above INT64_MAX, the largest value the test above
  // accepts.
  for (const char* text : {"", ".", "-1", "+1", "1x", "1e", "1e+", "0x10", " 1", "1 ",
                           "9223372036854.775808", "99999999999999999999", "1e300", "-"}) {
    int64_t us;
    EXPECT_FALSE(ReadDecimalMicroseconds(text, &us)) << text;
  }
}

TEST(DecimalTimeTest, IsoTimes) {
  // An offset is subtracted: 16:39:59 at +02:00 is 14:39:59 in UTC. A time with no zone is read as
  // UTC, and one before 1970 is refused.
  const struct {
    const char* text;
    int64_t microseconds;  // -1: refused
  } cases[] = {
      {"2020-06-05T14:39:59.305988Z", 1591367999305988},
      {"2020-06-05T14:39:59Z", 1591367999000000},
      {"2020-06-05T16:39:59.305988+02:00", 1591367999305988},
      {"2020-06-05T14:39:59", 1591367999000000},
      {"1970-01-01T00:00:00.0000015Z", 1},
      {"2020-13-05T14:39:59Z", -1},
      {"2020-06-05 14:39:59Z", -1},
      {"2020-06-05T14:39:59.Z", -1},
      {"2020-06-05T14:39:59Zx", -1},
      {"1969-12-31T23:59:59Z", -1},
  };
  for (const auto& c : cases) {
    int64_t us = -1;
    const bool read = ReadTimeMicroseconds(c.text, &us);
    EXPECT_EQ(read, c.microseconds >= 0) << c.text;
    if (read) {
      EXPECT_EQ(us, c.microseconds) << c.text;
    }
  }
}

}  // namespace

}  // namespace vexmor

// Times and durations written as text, read exactly into microseconds:
// from the decimal digits themselves, never through a double, so that
// "1591367999.305988" is 1591367999 s and 305988 us whatever a double holds.
#ifndef VEXMOR_BASE_DECIMAL_TIME_H_
#define VEXMOR_BASE_DECIMAL_TIME_H_

#include <cstdint>
#include <string_view>

namespace vexmor {

// A non-negative decimal number of seconds ("12", "0.000123", "1.5e-3",
// "1.591367999305988E9") in microseconds, digits past the microsecond
// dropped. False for other text and for more microseconds than int64 holds.
bool ReadDecimalMicroseconds(std::string_view text, int64_t* microseconds);

// A time in microseconds since 1970-01-01 UTC: a decimal number of seconds,
// as above, or a date and time in ISO 8601 ("2020-06-05T14:39:59.305988Z",
// with "Z", "+HH:MM", "-HH:MM" or no zone, which is UTC).
bool ReadTimeMicroseconds(std::string_view text, int64_t* microseconds);

}  // namespace vexmor

#endif  // VEXMOR_BASE_DECIMAL_TIME_H_

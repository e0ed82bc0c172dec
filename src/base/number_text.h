// Decimal numbers read from and written as bytes.
#ifndef VEXMOR_BASE_NUMBER_TEXT_H_
#define VEXMOR_BASE_NUMBER_TEXT_H_

#include <cstddef>
#include <cstdint>

namespace vexmor {

// The leading decimal integer of `text`, read the way C's atoi reads it:
// leading white space skipped, one optional sign, then digits up to the first
// other byte; no digits gives 0. A null text reads as 0. Values beyond the
// 64-bit range saturate instead of overflowing.
int64_t LeadingInteger(const char* text);

// The value of one hexadecimal digit (0-9, a-f, A-F), or -1 for any other
// byte.
int HexDigit(char c);

// Writes `value` in plain decimal (a '-' for negatives, no leading zeros)
// into `out`, which must hold kMaxDecimalLength bytes; returns the length.
constexpr size_t kMaxDecimalLength = 20;
size_t FormatDecimal(int64_t value, char* out);

}  // namespace vexmor

#endif  // VEXMOR_BASE_NUMBER_TEXT_H_

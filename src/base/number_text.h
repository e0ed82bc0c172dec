// Decimal numbers read from and written as bytes.
#ifndef VEXMOR_BASE_NUMBER_TEXT_H_
#define VEXMOR_BASE_NUMBER_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vexmor {

// The leading decimal integer of `text`, read the way C's atoi reads it:
// leading white space skipped, one optional sign, then digits up to the first
// other byte; no digits gives 0. A null text reads as 0. Values beyond the
// 64-bit range saturate instead of overflowing.
int64_t LeadingInteger(const char* text);

// Reads `text` whole as a finite number, as strtod reads it (leading white
// space, a sign, decimal or hexadecimal digits, an exponent), into *value.
// False for an empty text, text after the number, and a number beyond a
// double or not one ("inf", "nan"): such text is no figure (*value is then
// unspecified).
bool ReadNumber(std::string_view text, double* value);

// The value of one hexadecimal digit (0-9, a-f, A-F), or -1 for any other
// byte.
int HexDigit(char c);

// Writes `value` in plain decimal (a '-' for negatives, no leading zeros)
// into `out`, which must hold kMaxDecimalLength bytes; returns the length.
constexpr size_t kMaxDecimalLength = 20;
size_t FormatDecimal(int64_t value, char* out);

}  // namespace vexmor

#endif  // VEXMOR_BASE_NUMBER_TEXT_H_

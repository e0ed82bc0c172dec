#include "base/number_text.h"

#include <charconv>
#include <cstdlib>

namespace vexmor {

int64_t LeadingInteger(const char* text) {
  if (text == nullptr) return 0;
  // strtoll reads exactly what atoi reads (white space, a sign, digits) and
  // saturates where atoi would overflow.
  static_assert(sizeof(long long) == sizeof(int64_t), "64-bit long long");
  return std::strtoll(text, nullptr, 10);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

size_t FormatDecimal(int64_t value, char* out) {
  return static_cast<size_t>(std::to_chars(out, out + kMaxDecimalLength, value).ptr - out);
}

}  // namespace vexmor

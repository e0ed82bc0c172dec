#include "base/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace vexmor {

int64_t LeadingInteger(const char* text) {
  if (text == nullptr) return 0;
  // strtoll reads exactly what atoi reads (white space, a sign, digits) and
  // saturates where atoi would overflow.
  static_assert(sizeof(long long) == sizeof(int64_t), "64-bit long long");
  return std::strtoll(text, nullptr, 10);
}

bool ReadNumber(std::string_view text, double* value) {
  // strtod needs the text to end in a NUL: a figure's text is copied onto
  // the stack, a longer one (no figure is) into the heap.
  if (text.empty()) return false;
  char small[64];
  std::string large;
  const char* start = small;
  if (text.size() < sizeof small) {
    std::memcpy(small, text.data(), text.size());
    small[text.size()] = '\0';
  } else {
    large.assign(text);
    start = large.c_str();
  }
  char* end = nullptr;
  *value = std::strtod(start, &end);
  return end != start && end == start + text.size() && std::isfinite(*value);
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

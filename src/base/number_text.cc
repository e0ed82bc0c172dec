#include "base/number_text.h"

#include <charconv>
#include <cstdlib>
#include <limits>

int64_t LeadingInteger(const char* text) {
  if (text == nullptr) return 0;
  // strtoll reads exactly what atoi reads (white space, a sign, digits) and
  // saturates where atoi would overflow.
  static_assert(sizeof(long long) == sizeof(int64_t), "64-bit long long");
  return std::strtoll(text, nullptr, 10);
}

bool ParseWholeInteger(std::string_view text, int64_t* value) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, *value);
  if (stop != end) return false;
  if (error == std::errc::result_out_of_range)
    *value = text.front() == '-' ? std::numeric_limits<int64_t>::min()
                                 : std::numeric_limits<int64_t>::max();
  return error == std::errc() || error == std::errc::result_out_of_range;
}

size_t FormatDecimal(int64_t value, char* out) {
  return static_cast<size_t>(std::to_chars(out, out + kMaxDecimalLength, value).ptr - out);
}

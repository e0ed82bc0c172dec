/*
 * Converts between int64_t and decimal text. Both parsers collect an unsigned magnitude in
 * ReadDigits and let Signed apply the sign, so numbers out of range clamp to the nearest limit
 * instead of failing. LeadingInteger skips leading space and ignores whatever follows the digits;
 * ParseWholeInteger accepts neither.
 */
#include "file/number_text.h"

#include <limits>

namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads digits from text[*pos] on, accumulating a saturated magnitude.
uint64_t ReadDigits(std::string_view text, size_t* pos) {
  const uint64_t limit = uint64_t{1} << 63;
  uint64_t magnitude = 0;
  for (; *pos < text.size() && IsDigit(text[*pos]); ++*pos) {
    const uint64_t digit = static_cast<uint64_t>(text[*pos] - '0');
    // Tests before multiplying, so nothing wraps: after 922337203685477580, an 8 gives exactly
    // 2^63, while a 9 exceeds the bound and saturates. Once at the limit, further digits keep it
    // there.
    magnitude = magnitude > (limit - digit) / 10 ? limit : magnitude * 10 + digit;
  }
  return magnitude;
}

int64_t Signed(uint64_t magnitude, bool negative) {
  // 2^63 has no positive int64_t to negate, so the minimum is returned directly.
  if (negative) return magnitude >= (uint64_t{1} << 63)
                           ? std::numeric_limits<int64_t>::min()
                           : -static_cast<int64_t>(magnitude);
  return magnitude > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
             ? std::numeric_limits<int64_t>::max()
             : static_cast<int64_t>(magnitude);
}

}  // namespace

int64_t LeadingInteger(const char* text) {
  if (text == nullptr) return 0;
  std::string_view view(text);
  size_t pos = 0;
  while (pos < view.size() && IsSpace(view[pos])) ++pos;
  bool negative = false;
  if (pos < view.size() && (view[pos] == '+' || view[pos] == '-'))
    negative = view[pos++] == '-';
  return Signed(ReadDigits(view, &pos), negative);
}

bool ParseWholeInteger(std::string_view text, int64_t* value) {
  size_t pos = 0;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
    negative = text[pos++] == '-';
  const size_t first_digit = pos;
  const uint64_t magnitude = ReadDigits(text, &pos);
  // Fails on "", "-" and "12 ", leaving *value untouched.
  if (pos == first_digit || pos != text.size()) return false;
  *value = Signed(magnitude, negative);
  return true;
}

size_t FormatDecimal(int64_t value, char* out) {
  char digits[kMaxDecimalLength];
  size_t count = 0;
  // Negating as unsigned is defined even for the minimum, giving 2^63.
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value)
                                 : static_cast<uint64_t>(value);
  // Runs at least once, so 0 yields "0".
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  size_t length = 0;
  if (value < 0) out[length++] = '-';
  while (count > 0) out[length++] = digits[--count];
  return length;
}

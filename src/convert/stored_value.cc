/*
 * Sorts stored texts into integers, reals and plain texts, and folds those kinds into one kind for
 * a column. KindOf tries the integer first, then the real, and each reader accepts only the
 * spelling that its number would be written back with. ColumnKind::Add takes one value at a time
 * and its result does not depend on their order. The UTF-8 check stands apart from this.
 */
#include "convert/stored_value.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace vexmor {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Plain decimal, as the engine writes an integer back.
bool ReadInteger(std::string_view text, int64_t* integer) {
  // Index of the first digit: 1 after a minus sign, otherwise 0.
  const size_t digits = !text.empty() && text[0] == '-' ? 1 : 0;
  if (text.size() == digits || !IsDigit(text[digits])) return false;
  // A leading zero passes only as the whole text "0"; "07", "-0" and "-05" are refused.
  if (text[digits] == '0' && (text.size() > digits + 1 || digits == 1)) return false;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), *integer);
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

bool ReadReal(std::string_view text, double* real) {
  // Keeps an integer too large for 64 bits, such as "9223372036854775808", from being taken as a
  // rounded real.
  if (text.find_first_of(".eE") == std::string_view::npos) return false;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), *real);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size() || !std::isfinite(*real))
    return false;
  char shortest[kMaxRealLength];
  const size_t length = FormatReal(*real, shortest);
  // "1.50" reads as 1.5, which is written "1.5", so the texts differ and the value stays a text.
  return text == std::string_view(shortest, length);
}

// The bytes after a lead byte that a well-formed sequence needs, and the
// range its second byte must fall in; -1 for a byte that cannot lead.
int SequenceLength(unsigned char lead, unsigned char* low, unsigned char* high) {
  *low = 0x80;
  *high = 0xBF;
  if (lead < 0x80) return 0;
  if (lead >= 0xC2 && lead <= 0xDF) return 1;
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (lead == 0xE0) *low = 0xA0;   // no overlong form
    if (lead == 0xED) *high = 0x9F;  // no surrogate
    return 2;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (lead == 0xF0) *low = 0x90;   // no overlong form
    if (lead == 0xF4) *high = 0x8F;  // nothing past U+10FFFF
    return 3;
  }
  return -1;
}

}  // namespace

ValueKind KindOf(std::string_view text, int64_t* integer, double* real) {
  if (ReadInteger(text, integer)) return ValueKind::kInteger;
  if (ReadReal(text, real)) return ValueKind::kReal;
  return ValueKind::kText;
}

// No terminating zero is written, so callers need the length. The longest shortest form of a
// double, such as "-2.2250738585072014e-308", has 24 characters and fits.
size_t FormatReal(double value, char* out) {
  return static_cast<size_t>(std::to_chars(out, out + kMaxRealLength, value).ptr - out);
}

bool IsValidUtf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  while (p < end) {
    unsigned char low;
    unsigned char high;
    const int more = SequenceLength(*p++, &low, &high);
    // `p` is already past the lead byte, so a sequence cut off by the end of the text is refused
    // before it is read.
    if (more < 0 || end - p < more) return false;
    for (int i = 0; i < more; ++i, ++p) {
      if (*p < low || *p > high) return false;
      // Only the second byte can have a narrowed range: E0 80 80 fails at its second byte, below
      // A0, while later bytes may be anything from 80 to BF.
      low = 0x80;
      high = 0xBF;
    }
  }
  return true;
}

void ColumnKind::Add(std::string_view text) {
  if (kind_ == kText) return;
  int64_t integer;
  double real;
  switch (KindOf(text, &integer, &real)) {
    case ValueKind::kInteger:
      // Up to 2^53 (9007199254740992) a double holds every integer; 2^53 + 1 would already round.
      integers_exact_ =
          integers_exact_ && integer >= -(int64_t{1} << 53) && integer <= (int64_t{1} << 53);
      if (kind_ == kEmpty) kind_ = kInteger;
      break;
    case ValueKind::kReal:
      kind_ = kReal;
      break;
    case ValueKind::kText:
      kind_ = kText;
      return;
  }
  // Checked after either kind, so 9007199254740993 and 0.5 give kText in both orders, while large
  // integers alone stay kInteger.
  if (kind_ == kReal && !integers_exact_) kind_ = kText;
}

}  // namespace vexmor

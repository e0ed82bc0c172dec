// What a value stored in an SQLite 2 file (always a text, or NULL) is when
// it is written out typed: an integer or a real only when the number's own
// text, written back, is the stored text byte for byte, so that nothing a
// reader sees changes but the type.
#ifndef VEXMOR_CONVERT_STORED_VALUE_H_
#define VEXMOR_CONVERT_STORED_VALUE_H_

#include <cstdint>
#include <string_view>

namespace vexmor {

enum class ValueKind {
  kInteger,  // plain decimal in the 64-bit range: an optional '-', no leading zero, not "-0"
  kReal,     // has a '.' or an exponent, and is the shortest text of its double
  kText,     // anything else: "07", "+1", " 1", "1e5", "1.50", "nan"
};

// The kind of `text`, and its number when it has one (*integer for an
// integer, *real for a real).
ValueKind KindOf(std::string_view text, int64_t* integer, double* real);

// The shortest text that reads back as `value`, as the tool writes its
// figures (and as Python's repr prints a float that is not whole).
// `out` holds kMaxRealLength bytes; returns the length.
constexpr size_t kMaxRealLength = 32;
size_t FormatReal(double value, char* out);

// True when `bytes` are well-formed UTF-8 (no overlong forms, surrogates or
// code points past U+10FFFF), as a strict decoder requires.
bool IsValidUtf8(std::string_view bytes);

// What a column's values have been so far; starts with no values (kEmpty)
// and ends at the first text (kText).
class ColumnKind {
 public:
  enum Kind { kEmpty, kInteger, kReal, kText };

  // Adds one non-NULL value.
  void Add(std::string_view text);
  // The column's kind: integers alone are kInteger; integers and reals
  // together are kReal when every integer is exact as a double.
  Kind kind() const { return kind_; }
  // True when every integer so far is exact as a double.
  bool integers_exact() const { return integers_exact_; }

 private:
  Kind kind_ = kEmpty;
  bool integers_exact_ = true;  // every integer so far is exact as a double
};

}  // namespace vexmor

#endif  // VEXMOR_CONVERT_STORED_VALUE_H_

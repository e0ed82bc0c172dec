/*
 * Reads one JSON object from a line by recursive descent and hands its members to a JsonMembers
 * callback as they are met, nested objects flattened into dotted keys. The parse steps share the
 * cursor at_ and, on success, leave it just past what they read. key_ holds the path to the
 * current member, while values are views of either the line or values_, so the line's buffer must
 * outlive their use. On a fault, Fail records the reason and false travels up the calls to Parse.
 */
#include "traffic/json_line.h"

#include <cassert>

#include "base/number_text.h"

namespace vexmor {

namespace {

// Deeper objects than Zeek's nested form (two levels) are refused before
// they can exhaust the stack.
constexpr int kMaxDepth = 8;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// ParseEscape passes no surrogates and nothing above 0x10FFFF. U+00E9 takes the two-byte form:
// 0xC0 | 3 and 0x80 | 0x29, the bytes C3 A9.
void AppendUtf8(unsigned code, std::string* out) {
  if (code < 0x80) {
    out->push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (code >> 6)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (code >> 12)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (code >> 18)));
    out->push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

}  // namespace

bool JsonLine::Parse(std::string_view line, JsonMembers* members) {
  at_ = line.data();
  end_ = line.data() + line.size();
  error_ = "";
  // A parse that failed leaves part of its key behind.
  key_.clear();
  values_.clear();
  if (values_.capacity() < line.size()) values_.reserve(line.size());
  const char* const values_data = values_.data();
  SkipSpace();
  if (!ParseObject(members, 0)) return false;
  SkipSpace();
  if (at_ != end_) return Fail("bytes after the object");
  assert(values_.data() == values_data);
  (void)values_data;
  return true;
}

bool JsonLine::Fail(const char* reason) {
  error_ = reason;
  return false;
}

void JsonLine::SkipSpace() {
  while (at_ < end_ && IsSpace(*at_)) ++at_;
}

bool JsonLine::Expect(char c) {
  if (at_ == end_ || *at_ != c) return Fail("not a JSON object");
  ++at_;
  return true;
}

bool JsonLine::ParseObject(JsonMembers* members, int depth) {
  if (!Expect('{')) return false;
  SkipSpace();
  if (at_ < end_ && *at_ == '}') {
    ++at_;
    return true;
  }
  for (;;) {
    // After a comma a member must follow, so {"a":1,} fails on the missing key.
    if (!ParseMember(members, depth)) return false;
    SkipSpace();
    if (at_ == end_) return Fail("an object without its closing brace");
    const char c = *at_++;
    if (c == '}') return true;
    if (c != ',') return Fail("members not separated by commas");
  }
}

bool JsonLine::ParseMember(JsonMembers* members, int depth) {
  SkipSpace();
  if (at_ == end_ || *at_ != '"') return Fail("a member without a quoted key");
  // key_ works as a stack. For {"id":{"orig_h":"x"}} it grows to "id", then with prefix 2 to
  // "id.orig_h"; the resize at the end cuts it back to "id" and then to nothing, ready for the
  // next sibling.
  const size_t prefix = key_.size();
  if (prefix > 0) key_.push_back('.');
  if (!ParseString(&key_, nullptr)) return false;
  SkipSpace();
  // Replaces the more general reason that Expect has just set.
  if (!Expect(':')) return Fail("a key without its colon");
  SkipSpace();
  if (at_ == end_) return Fail("a member without its value");
  std::string_view value;
  if (*at_ == '{') {
    // The outermost object has depth 0, so eight levels pass and the ninth is refused.
    if (depth + 1 >= kMaxDepth) return Fail("objects nested too deep");
    if (!ParseObject(members, depth + 1)) return false;
  } else if (*at_ == '[') {
    if (!ParseArray(&value)) return false;
    members->Member(key_, value, JsonKind::kArray);
  } else {
    JsonKind kind;
    if (!ParseScalar(&value, &kind)) return false;
    members->Member(key_, value, kind);
  }
  key_.resize(prefix);
  return true;
}

// The elements, joined with ',' in values_; null elements are left out.
bool JsonLine::ParseArray(std::string_view* value) {
  ++at_;  // '['
  const size_t begin = values_.size();
  SkipSpace();
  // A flag and not a test for emptiness, since an empty string is an element too: ["","a"] gives
  // ",a".
  bool first = true;
  if (at_ < end_ && *at_ == ']')
    ++at_;
  else
    for (;;) {
      SkipSpace();
      if (at_ == end_) return Fail("an array without its closing bracket");
      if (*at_ == '[' || *at_ == '{') return Fail("an array of arrays or objects");
      // The comma goes in before the element is known, and mark takes it out again for a null:
      // [1,null,"a"] goes from "1" to "1,", back to "1", then to "1,a".
      const size_t mark = values_.size();
      if (!first) values_.push_back(',');
      if (*at_ == '"') {
        if (!ParseString(&values_, nullptr)) return false;
        first = false;
      } else {
        std::string_view element;
        JsonKind kind;
        if (!ParseScalar(&element, &kind)) return false;
        if (kind == JsonKind::kNull) {
          values_.resize(mark);
        } else {
          // Strings took the other branch, so element views the line and not values_ itself.
          values_.append(element.data(), element.size());
          first = false;
        }
      }
      SkipSpace();
      if (at_ == end_) return Fail("an array without its closing bracket");
      const char c = *at_++;
      if (c == ']') break;
      if (c != ',') return Fail("elements not separated by commas");
    }
  *value = std::string_view(values_.data() + begin, values_.size() - begin);
  return true;
}

// Both callers have checked that at_ is before end_, so the first character can be read.
bool JsonLine::ParseScalar(std::string_view* value, JsonKind* kind) {
  const char c = *at_;
  if (c == '"') {
    *kind = JsonKind::kString;
    return ParseString(nullptr, value);
  }
  if (c == '-' || IsDigit(c)) {
    *kind = JsonKind::kNumber;
    return ParseNumber(value);
  }
  static const struct {
    std::string_view text;
    JsonKind kind;
  } kWords[] = {{"true", JsonKind::kTrue}, {"false", JsonKind::kFalse}, {"null", JsonKind::kNull}};
  const std::string_view rest(at_, static_cast<size_t>(end_ - at_));
  for (const auto& word : kWords) {
    // Only the start is matched: for truex the word is taken, and the caller then fails on the x
    // where it wants a comma or an end.
    if (rest.substr(0, word.text.size()) == word.text) {
      *value = rest.substr(0, word.text.size());
      *kind = word.kind;
      at_ += word.text.size();
      return true;
    }
  }
  return Fail("a value that is not JSON");
}

// At the opening quote. Appends the decoded bytes to *out; or, for a value,
// sets *value to them: a view of the line itself when the string holds no
// escape, else of values_.
bool JsonLine::ParseString(std::string* out, std::string_view* value) {
  const char* start = ++at_;
  while (at_ < end_ && *at_ != '"' && *at_ != '\\') ++at_;
  if (at_ < end_ && *at_ == '"' && out == nullptr) {
    *value = std::string_view(start, static_cast<size_t>(at_ - start));
    ++at_;
    return true;
  }
  // Keys and array strings are copied even without escapes, as are values with an escape or no
  // closing quote. begin keeps earlier text of the target out of the view.
  std::string* target = out != nullptr ? out : &values_;
  const size_t begin = target->size();
  target->append(start, static_cast<size_t>(at_ - start));
  for (;;) {
    if (at_ == end_) return Fail("a string without its closing quote");
    if (*at_ == '"') break;
    if (*at_ != '\\') {
      target->push_back(*at_++);
    } else if (!ParseEscape(target)) {
      return false;
    }
  }
  ++at_;
  if (out == nullptr) *value = std::string_view(values_.data() + begin, values_.size() - begin);
  return true;
}

// At the backslash of an escape; appends the bytes it stands for.
bool JsonLine::ParseEscape(std::string* out) {
  if (++at_ == end_) return Fail("a string without its closing quote");
  const char c = *at_++;
  switch (c) {
    case '"':
    case '\\':
    case '/':
      out->push_back(c);
      return true;
    case 'b':
      out->push_back('\b');
      return true;
    case 'f':
      out->push_back('\f');
      return true;
    case 'n':
      out->push_back('\n');
      return true;
    case 'r':
      out->push_back('\r');
      return true;
    case 't':
      out->push_back('\t');
      return true;
    case 'u':
      break;
    default:
      return Fail("an unknown escape in a string");
  }
  unsigned code;
  if (!ParseHex4(&code)) return false;
  if (code >= 0xDC00 && code <= 0xDFFF) return Fail("a lone low surrogate");
  if (code >= 0xD800 && code <= 0xDBFF) {
    unsigned low;
    // The length is tested first, so that neither character is read past the end of the line.
    if (end_ - at_ < 2 || at_[0] != '\\' || at_[1] != 'u') return Fail("a lone high surrogate");
    at_ += 2;
    if (!ParseHex4(&low)) return false;
    if (low < 0xDC00 || low > 0xDFFF) return Fail("a lone high surrogate");
    // Each half carries ten bits: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
  }
  AppendUtf8(code, out);
  return true;
}

bool JsonLine::ParseHex4(unsigned* code) {
  if (end_ - at_ < 4) return Fail("a \\u escape without four hex digits");
  *code = 0;
  for (int i = 0; i < 4; ++i) {
    const int digit = HexDigit(*at_++);
    if (digit < 0) return Fail("a \\u escape without four hex digits");
    *code = *code * 16 + static_cast<unsigned>(digit);
  }
  return true;
}

// -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?, as its text.
bool JsonLine::ParseNumber(std::string_view* value) {
  const char* start = at_;
  auto digits = [this] {
    const char* from = at_;
    while (at_ < end_ && IsDigit(*at_)) ++at_;
    return at_ > from;
  };
  if (*at_ == '-') ++at_;
  if (at_ < end_ && *at_ == '0') {
    // A leading zero ends the integer part, so 012 yields 0 and the caller then refuses the 1 for
    // want of a comma.
    ++at_;
  } else if (!digits()) {
    return Fail("a number without digits");
  }
  // The comma operator steps over the point before digits() runs, so "1." fails for lack of a
  // fraction.
  if (at_ < end_ && *at_ == '.' && (++at_, !digits())) return Fail("a number without digits");
  if (at_ < end_ && (*at_ == 'e' || *at_ == 'E')) {
    ++at_;
    if (at_ < end_ && (*at_ == '+' || *at_ == '-')) ++at_;
    if (!digits()) return Fail("a number without digits");
  }
  *value = std::string_view(start, static_cast<size_t>(at_ - start));
  return true;
}

}  // namespace vexmor

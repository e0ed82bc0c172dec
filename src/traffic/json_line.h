// One JSON object on one line, read member by member without allocating per
// member: the lines of a JSON-lines log.
#ifndef VEXMOR_TRAFFIC_JSON_LINE_H_
#define VEXMOR_TRAFFIC_JSON_LINE_H_

#include <string>
#include <string_view>

namespace vexmor {

enum class JsonKind { kString, kNumber, kTrue, kFalse, kNull, kArray };

class JsonMembers {
 public:
  virtual ~JsonMembers() = default;
  // One member of the object. The keys of nested objects are joined with
  // '.' ({"id": {"orig_h": ...}} gives "id.orig_h"), as the flat form of
  // the same log names them. A string is decoded to its bytes (escapes,
  // \uXXXX and surrogate pairs as UTF-8; other bytes as they came); a number,
  // true and false are their text; an array of strings and numbers is its
  // elements joined with ','. `key` is valid during the call only, `value`
  // until the next Parse.
  virtual void Member(std::string_view key, std::string_view value, JsonKind kind) = 0;
};

class JsonLine {
 public:
  // Hands every member of the object `line` holds to `members`, in order.
  // Returns false, with the reason in error(), when the line is not one
  // JSON object (members handed over before the fault stay handed over).
  bool Parse(std::string_view line, JsonMembers* members);

  const char* error() const { return error_; }

 private:
  bool Fail(const char* reason);
  void SkipSpace();
  bool Expect(char c);
  bool ParseObject(JsonMembers* members, int depth);
  bool ParseMember(JsonMembers* members, int depth);
  bool ParseArray(std::string_view* value);
  bool ParseScalar(std::string_view* value, JsonKind* kind);
  bool ParseString(std::string* out, std::string_view* value);
  bool ParseEscape(std::string* out);
  bool ParseHex4(unsigned* code);
  bool ParseNumber(std::string_view* value);

  const char* at_ = nullptr;
  const char* end_ = nullptr;
  const char* error_ = "";
  std::string key_;
  // Decoded strings and joined arrays; reserved to the line's length before
  // a line is read (no value decodes longer than its text), so that no
  // value handed over moves while the line is read.
  std::string values_;
};

}  // namespace vexmor

#endif  // VEXMOR_TRAFFIC_JSON_LINE_H_

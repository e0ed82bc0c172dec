// The page's data written as one JSON value, call by call in the order of
// its text: objects of named keys, arrays, and the values of json_text.h.
// The writer puts the commas and colons; nothing is held in memory, so a
// plot of millions of points goes straight to the file.
#ifndef VEXMOR_VIEW_JSON_WRITER_H_
#define VEXMOR_VIEW_JSON_WRITER_H_

#include <array>
#include <cstdint>
#include <string_view>

namespace vexmor {

class OutputFile;

class JsonWriter {
 public:
  explicit JsonWriter(OutputFile* out) : out_(out) {}
  JsonWriter(const JsonWriter&) = delete;
  JsonWriter& operator=(const JsonWriter&) = delete;

  // REQUIRES: fewer than kMaxDepth objects and arrays open, for Begin*;
  // the matching one open, for End*.
  void BeginObject() { Begin('{', kObject); }
  void EndObject() { End('}', kObject); }
  void BeginArray() { Begin('[', kArray); }
  void EndArray() { End(']', kArray); }

  // The name of the next value of an object. REQUIRES: an object open and
  // its last key given a value; `key` is plain ASCII that JSON and the
  // script element take as it is (letters, digits, '_').
  void Key(std::string_view key);

  // Values, each the next element of an open array, the value of the last
  // Key, or the whole of the text.
  void Text(std::string_view bytes);      // see WriteJsonText
  void Cell(const char* cell);            // null for SQL NULL
  void Number(double value, int digits);  // see WriteJsonNumber
  void Integer(int64_t value);
  void Bool(bool value);
  void Null();

  static constexpr int kMaxDepth = 8;

 private:
  enum Container : char { kObject, kArray };

  void Begin(char bracket, Container container);
  void End(char bracket, Container container);
  // Writes the comma before every element of an array but the first.
  // REQUIRES: a value may come here.
  void BeforeValue();

  OutputFile* out_;
  int depth_ = 0;
  std::array<Container, kMaxDepth> open_{};
  std::array<bool, kMaxDepth> empty_{};  // no element or key yet
  bool after_key_ = false;
};

}  // namespace vexmor

#endif  // VEXMOR_VIEW_JSON_WRITER_H_

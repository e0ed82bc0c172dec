/*
 * Feeds single lines to JsonLine::Parse and compares strings. Members() folds both outcomes into
 * one text, either the members handed to the recorder or "error: " and the parser's message. The
 * first test pins how members are flattened and decoded, the second only that parsing fails, not
 * with which message.
 */
#include "traffic/json_line.h"

#include <gtest/gtest.h>

#include <string>

namespace vexmor {

namespace {

// Every member as "key=value;", the kind as a letter after the value.
class RecordedMembers : public JsonMembers {
 public:
  void Member(std::string_view key, std::string_view value, JsonKind kind) override {
    // Indexed by the integer value of JsonKind, so reordering that enum changes the letters and
    // breaks the expected texts.
    static const char kKinds[] = "snTFNa";
    text += std::string(key) + "=" + std::string(value) + kKinds[static_cast<int>(kind)] + ";";
  }
  std::string text;
};

std::string Members(std::string_view line) {
  JsonLine json;
  RecordedMembers members;
  // Members recorded before the error are dropped from the result.
  if (!json.Parse(line, &members)) return std::string("error: ") + json.error();
  return members.text;
}

TEST(JsonLineTest, MembersDecoded) {
  using namespace std::string_literals;
  const struct {
    std::string line;
    std::string members;
  } cases[] = {
      {R"({})", ""},
      {R"( {"a" : "x" , "b":-1.5e+3,"c":true,"d":false,"e":null} )",
       "a=xs;b=-1.5e+3n;c=trueT;d=falseF;e=nullN;"},
      {R"({"s":"tab\there \"q\" \\ \/ \b\f\n\r"})", "s=tab\there \"q\" \\ / \b\f\n\rs;"},
      {R"({"u":"\u00e9\u20AC\ud83d\ude00\u0000!"})",
       "u=\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\0!s;"s},
      {"{\"raw\":\"\x01\xff\xfe\"}", "raw=\x01\xff\xfes;"},
      {R"({"k\u0041":"v"})", "kA=vs;"},
      {R"({"id":{"orig_h":"10.0.0.1","x":{"y":1}},"z":2})", "id.orig_h=10.0.0.1s;id.x.y=1n;z=2n;"},
      {R"({"t":["a","b\n",3,null],"e":[]})", "t=a,b\n,3a;e=a;"},
      {R"({"a":1,"a":2})", "a=1n;a=2n;"},
  };
  for (const auto& c : cases) EXPECT_EQ(Members(c.line), c.members) << c.line;
}

TEST(JsonLineTest, NotOneObject) {
  const char* const lines[] = {
      "",
      "[1]",
      R"({"a":1)",
      R"({"a":1}x)",
      R"({"a":1}{})",
      R"({"a" 1})",
      R"({a:1})",
      R"({"a":01})",
      R"({"a":1.})",
      R"({"a":-})",
      R"({"a":tru})",
      R"({"a":"x)",
      R"({"a":"x\)",
      R"({"a":"\q"})",
      R"({"a":"\u12"})",
      R"({"a":"\u12g4"})",
      R"({"a":"\ud83d"})",
      R"({"a":"\ud83dx"})",
      R"({"a":"\ud83d\u0041"})",
      R"({"a":"\ude00"})",
      R"({"a":[[1]]})",
      R"({"a":[1 2]})",
      R"({"a":1 "b":2})",
      R"({"a":{"b":{"c":{"d":{"e":{"f":{"g":{"h":{"i":1}}}}}}}}})",
  };
  for (const char* line : lines) EXPECT_EQ(Members(line).substr(0, 6), "error:") << line;
}

}  // namespace

}  // namespace vexmor

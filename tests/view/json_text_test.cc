// The page's data is the one place where stored bytes meet a browser: every
// text must come out as JSON that cannot end its script element and that
// keeps each byte visible for what it is.
#include "view/json_text.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include "file/output_file.h"
#include "test_util.h"

namespace vexmor {
namespace {

std::string JsonOf(std::string_view bytes) {
  TempDir dir;
  const std::string path = dir.File("out");
  {
    OutputFile out;
    out.Adopt(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    WriteJsonText(bytes, &out);
    EXPECT_TRUE(out.Close());
  }
  return ReadFile(path);
}

TEST(JsonTextTest, WritesEveryTextSafelyAndVisibly) {
  const struct {
    std::string bytes;
    std::string json;
  } cases[] = {
      {"TCP.dport", "\"TCP.dport\""},
      {"", "\"\""},
      {"</script><!--", "\"\\u003c/script\\u003e\\u003c!--\""},
      {"a&b \"q\" \\x41", "\"a\\u0026b \\\"q\\\" \\\\x41\""},
      {"line\xE2\x80\xA8sep\xE2\x80\xA9", "\"line\\u2028sep\\u2029\""},
      {"caf\xC3\xA9 \xF0\x9F\x98\x80", "\"caf\xC3\xA9 \xF0\x9F\x98\x80\""},
      {"a\xFF"
       "b",
       "[\"a\",255,\"b\"]"},
      {std::string("\x01\n\x7F", 3), "[1,10,127]"},
      {std::string("nul\0<", 5), "[\"nul\",0,\"\\u003c\"]"},
      {"\xC0\xAF", "[192,175]"},                  // overlong '/'
      {"\xE0\x80\xAF", "[224,128,175]"},          // overlong '/' in three bytes
      {"\xF0\x8F\xBF\xBF", "[240,143,191,191]"},  // overlong U+FFFF in four
      {"\xED\xA0\x80", "[237,160,128]"},          // a surrogate
      {"\xF4\x90\x80\x80", "[244,144,128,128]"},  // beyond U+10FFFF
      {"cut \xC3", "[\"cut \",195]"},             // a character cut short
      {"\xE2\x82"
       "x",
       "[226,130,\"x\"]"},  // Characters a browser hides or that turn the row around are bytes.
      {"evil\xE2\x80\xAE", "[\"evil\",226,128,174]"},  // right-to-left override
      {"\xE2\x81\xA6x\xE2\x80\x8F", "[226,129,166,\"x\",226,128,143]"},
      {"a\xC2\x85\xC2\xA0", "[\"a\",194,133,\"\xC2\xA0\"]"},  // NEL; no-break space shown
  };
  for (const auto& c : cases) EXPECT_EQ(JsonOf(c.bytes), c.json) << c.bytes;
}

}  // namespace
}  // namespace vexmor

/*
 * Checks that text written for staging has its backslashes, semicolons and line breaks escaped,
 * collecting the output in a string.
 */
#include "db/staging_file.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace vexmor {

namespace {

struct StringSink {
  void Write(std::string_view bytes) { text.append(bytes); }
  void Put(char c) { text += c; }
  std::string text;
};

TEST(StagingFileTest, StagingTextEscapesBackslashAndDelimiter) {
  // The literals double each backslash themselves: the value \N is staged as \\N, and a line break
  // becomes a backslash and a letter.
  const struct {
    const char* value;
    const char* staged;
  } cases[] = {
      {"text/html;charset=utf-8", "text/html\\;charset=utf-8"},
      {"\\\\server\\share\\new", "\\\\\\\\server\\\\share\\\\new"},
      {"\\N", "\\\\N"},
      {"a\r\nb", "a\\r\\nb"},
      {"plain", "plain"},
      {"", ""},
  };
  for (const auto& c : cases) {
    StringSink sink;
    WriteStagingText(c.value, &sink);
    EXPECT_EQ(sink.text, c.staged) << c.value;
  }
}

}  // namespace

}  // namespace vexmor

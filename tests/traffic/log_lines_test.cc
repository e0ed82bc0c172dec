#include "traffic/log_lines.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace vexmor {

namespace {

// Every line read with the longest one `max_line`, a skipped one as "<long>".
std::string Lines(const std::string& text, size_t max_line) {
  std::string copy = text;
  FILE* stream = fmemopen(copy.data(), copy.size(), "r");
  LogLines lines(stream, "the text", max_line);
  std::string out;
  std::string_view line;
  bool too_long;
  Status status;
  while (lines.Next(&line, &too_long, &status))
    out += (too_long ? std::string("<long>") : std::string(line)) + "|";
  EXPECT_TRUE(status.ok());
  return out;
}

TEST(LogLinesTest, LinesAndTheirEnds) {
  const struct {
    std::string text;
    size_t max_line;
    std::string lines;
  } cases[] = {
      {"", 8, ""},
      {"a\nb\r\n\nc", 8, "a|b||c|"},
      {"a\rb\n", 8, "a\rb|"},
      {std::string("\0x\n", 3), 8, std::string("\0x|", 3)},
      // Exactly the longest line (its CR counts), and one byte more.
      {"12345678\n1234567\r\n12345678", 8, "12345678|1234567|12345678|"},
      {"12345678\r\nab", 8, "<long>|ab|"},
      {"123456789\nab\n123456789", 8, "<long>|ab|<long>|"},
      {"a\n" + std::string(100000, 'x') + "\nb\n", 9, "a|<long>|b|"},
      {std::string(70000, 'y') + "\n", 1 << 20, std::string(70000, 'y') + "|"},
  };
  for (const auto& c : cases) EXPECT_EQ(Lines(c.text, c.max_line), c.lines) << c.text.size();
}

}  // namespace

}  // namespace vexmor

#include "file/line_reader.h"

#include <gtest/gtest.h>

#include "test_util.h"

namespace {

std::vector<std::string> ReadAll(const std::string& bytes) {
  TempDir dir;
  WriteFile(dir.File("in"), bytes);
  LineReader reader;
  EXPECT_TRUE(reader.Open(dir.File("in")));
  std::vector<std::string> lines;
  std::string_view line;
  while (reader.ReadLine(&line)) lines.emplace_back(line);
  EXPECT_TRUE(reader.ok());
  return lines;
}

TEST(LineReaderTest, LineEnds) {
  using Lines = std::vector<std::string>;
  const struct {
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"a\nb\n", {"a", "b"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\r\rb", {"a", "", "b"}},
      {"a\n\nb\n", {"a", "", "b"}},
      {"a\x04" "b\n", {"a", "b"}},
      {"", {}},
      {std::string("a\0b\tc\n", 6), {std::string("a\0b\tc", 5)}},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadAll(c.bytes), c.lines) << c.bytes;
}

TEST(LineReaderTest, LinesLongerThanTheBufferAndCrLfAcrossReads) {
  const std::string big(3 * 1024 * 1024, 'x');
  const std::string split(256 * 1024 - 1, 'y');
  EXPECT_EQ(ReadAll(big + "\n" + split + "\r\nz"),
            (std::vector<std::string>{big, split, "z"}));
}

TEST(LineReaderTest, MissingFileIsReported) {
  TempDir dir;
  testing::internal::CaptureStderr();
  LineReader reader;
  EXPECT_FALSE(reader.Open(dir.File("none.txt")));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(HasErrorLine(err, "can't open file '" + dir.File("none.txt") +
                                    "' (error 2: no such file or directory)"))
      << err;
  std::string_view line;
  EXPECT_FALSE(reader.ReadLine(&line));
}

}  // namespace

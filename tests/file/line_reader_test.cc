#include "file/line_reader.h"

#include <gtest/gtest.h>

#include "test_util.h"

namespace vexmor {

namespace {

std::vector<std::string> ReadLines(const std::string& path,
                                   size_t capacity = LineReader::kDefaultCapacity) {
  LineReader reader(capacity);
  EXPECT_TRUE(reader.Open(path));
  std::vector<std::string> lines;
  std::string_view line;
  while (reader.ReadLine(&line)) lines.emplace_back(line);
  EXPECT_TRUE(reader.ok());
  return lines;
}

std::vector<std::string> ReadAll(const std::string& bytes) {
  TempDir dir;
  WriteFile(dir.File("in"), bytes);
  return ReadLines(dir.File("in"));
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
      {"a\x04"
       "b\n",
       {"a", "b"}},
      {"", {}},
      {std::string("a\0b\tc\n", 6), {std::string("a\0b\tc", 5)}},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadAll(c.bytes), c.lines) << c.bytes;
}

// The reader scans eight bytes at a time; a plain byte-by-byte split of
// the same bytes must give the same lines, wherever the line ends fall.
std::vector<std::string> SplitByteByByte(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string line;
  bool pending = false;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\n' || c == '\r' || c == '\x04') {
      lines.push_back(line);
      line.clear();
      pending = false;
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      line += c;
      pending = true;
    }
  }
  if (pending) lines.push_back(line);
  return lines;
}

// Every buffer capacity from 1 to 17 bytes puts the ends of reads at every
// position of a line and of a word, a CR LF split between two reads
// included.
TEST(LineReaderTest, WordScanAgreesWithAPlainSplitAtEveryReadBoundary) {
  const char alphabet[] = {'a', 'b', ' ', '\t', '\n', '\r', '\x04', '\0', '\xff'};
  TempDir dir;
  const std::string path = dir.File("in");
  unsigned state = 1;
  for (int round = 0; round < 200; ++round) {
    std::string bytes;
    const int length = round * 7 % 301;
    for (int i = 0; i < length; ++i) {
      state = state * 1103515245 + 12345;
      // Mostly plain bytes, so that whole words without a line end occur.
      const unsigned pick = (state >> 16) % 40;
      bytes += alphabet[pick < 32 ? pick % 4 : pick - 32 + 1];
    }
    if (round % 4 == 0) bytes += "x\r\ny\r\n\r\nz\r";
    WriteFile(path, bytes);
    const std::vector<std::string> expected = SplitByteByByte(bytes);
    for (size_t capacity = 1; capacity <= 17; ++capacity)
      ASSERT_EQ(ReadLines(path, capacity), expected) << round << " " << capacity;
  }
}

TEST(LineReaderTest, LinesLongerThanTheBufferAndCrLfAcrossReads) {
  const std::string big(3 * 1024 * 1024, 'x');
  const std::string split(1024 * 1024 - 1, 'y');
  EXPECT_EQ(ReadAll(big + "\n" + split + "\r\nz"), (std::vector<std::string>{big, split, "z"}));
}

TEST(LineReaderTest, MissingFileIsReported) {
  TempDir dir;
  StderrCapture capture;
  LineReader reader;
  EXPECT_FALSE(reader.Open(dir.File("none.txt")));
  const std::string err = capture.Finish();
  EXPECT_TRUE(HasErrorLine(
      err, "can't open file '" + dir.File("none.txt") + "' (error 2: no such file or directory)"))
      << err;
  std::string_view line;
  EXPECT_FALSE(reader.ReadLine(&line));
}

}  // namespace

}  // namespace vexmor

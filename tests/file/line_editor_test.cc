// The in-place line editor against a model: std::string::insert at each
// insertion's line end, over files, insertions and buffer sizes that put
// line ends and moved bytes on the buffer's boundaries.
#include "file/line_editor.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "test_util.h"

namespace vexmor {

namespace {

// The model: the same insertions made with std::string::insert, the lines
// counted after `start`; false when the file holds fewer lines.
bool ModelInsert(std::string* file, size_t start, const std::vector<LineInsertion>& insertions) {
  std::vector<size_t> line_ends;
  for (size_t at = start; (at = file->find('\n', at)) != std::string::npos; ++at)
    line_ends.push_back(at);
  for (const LineInsertion& insertion : insertions)
    if (insertion.line >= static_cast<int64_t>(line_ends.size())) return false;
  for (auto i = insertions.rbegin(); i != insertions.rend(); ++i)
    file->insert(line_ends[i->line], i->bytes.data(), i->bytes.size());
  return true;
}

class LineEditorTest : public ::testing::Test {
 protected:
  // Writes `file`, edits it from `start` through a buffer of `size` bytes,
  // and expects what the model makes of it (the file as it was, and
  // false, when the model finds a line missing).
  void ExpectModel(const std::string& file, size_t start,
                   const std::vector<LineInsertion>& insertions, size_t size,
                   const std::string& name) {
    std::string want = file;
    const bool found = ModelInsert(&want, start, insertions);
    const std::string path = dir_.File("lines.txt");
    WriteFile(path, file);
    const int fd = open(path.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    std::vector<char> buffer(size);
    StderrCapture err;
    const bool edited = LineEditor(fd, start, buffer.data(), size).InsertAtLineEnds(insertions);
    const std::string said = err.Finish();
    close(fd);
    EXPECT_EQ(edited, found) << name << ", buffer " << size;
    if (found) {
      EXPECT_EQ(ReadFile(path), want) << name << ", buffer " << size;
      EXPECT_EQ(said, "") << name;
    } else {
      EXPECT_NE(said.find("holds no line"), std::string::npos) << name << ": " << said;
      EXPECT_EQ(ReadFile(path).substr(0, start), file.substr(0, start)) << name;
    }
  }

  TempDir dir_;
};

TEST_F(LineEditorTest, InsertsAsTheModelDoes) {
  const struct {
    const char* name;
    std::string file;
    size_t start;
    std::vector<LineInsertion> insertions;
    size_t buffer;
  } cases[] = {
      {"first and last line", "a\nbb\nccc\n", 0, {{0, "X"}, {2, "YY"}}, 4},
      {"every line", "a\nbb\nccc\n", 0, {{0, "1"}, {1, "22"}, {2, "333"}}, 1024},
      {"a line end last in the buffer", "abc\ndefg\nhi\n", 0, {{0, "X"}, {1, "Y"}}, 4},
      {"a line end first in the next buffer", "abc\ndefg\nhi\n", 0, {{0, "X"}, {2, "Y"}}, 3},
      {"an insertion longer than the buffer", "ab\ncd\n", 0, {{0, "0123456789"}}, 4},
      {"a 1-byte buffer", "ab\n\ncd\nef\n", 0, {{1, "XY"}, {3, "Z"}}, 1},
      {"empty lines", "\n\n\n", 0, {{0, "a"}, {1, "b"}, {2, "c"}}, 2},
      {"lines counted from the start",
       "old\nbytes\n"
       "a\nb\n",
       10,
       {{0, "X"}, {1, "Y"}},
       3},
      {"no insertions", "a\nb\n", 0, {}, 1},
      {"fewer lines than insertions", "a\nb\n", 0, {{1, "x"}, {2, "y"}}, 4},
      {"a last line without its end", "a\nb", 0, {{1, "x"}}, 1},
      {"lines only before the start", "old\nold\n", 8, {{0, "x"}}, 4},
  };
  for (const auto& c : cases) ExpectModel(c.file, c.start, c.insertions, c.buffer, c.name);
}

TEST_F(LineEditorTest, RandomFilesAndInsertions) {
  std::mt19937 random(20231);
  std::vector<std::string> texts;  // the insertions' bytes, held while in use
  for (int round = 0; round < 40; ++round) {
    std::string file;
    const int lines = 1 + static_cast<int>(random() % 40);
    for (int line = 0; line < lines; ++line)
      file += std::string(random() % 12, static_cast<char>('a' + line % 26)) + "\n";
    const size_t start = random() % 2 == 0 ? 0 : file.find('\n') + 1;
    texts.clear();
    texts.reserve(lines + 1);  // no reallocation: the insertions view them
    std::vector<LineInsertion> insertions;
    for (int line = 0; line < lines + 1; ++line) {
      if (random() % 3 != 0) continue;
      texts.push_back(std::string(1 + random() % 9, static_cast<char>('A' + line % 26)));
      insertions.push_back({line, texts.back()});
    }
    for (const size_t buffer : {1, 2, 5, 16, 4096})
      ExpectModel(file, start, insertions, buffer, "round " + std::to_string(round));
  }
}

}  // namespace

}  // namespace vexmor

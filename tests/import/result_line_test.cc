#include "import/result_line.h"

#include <gtest/gtest.h>

#include <string>

#include "import/staging_file.h"

namespace {

using Tokens = std::vector<std::string_view>;

TEST(ResultLineTest, TokensAreSeparatedBySpacesOnly) {
  const struct {
    std::string line;
    Tokens tokens;
  } cases[] = {
      {"a  b", {"a", "b"}},
      {"  a b  ", {"a", "b"}},
      {"a\tb c", {"a\tb", "c"}},
      {"   ", {}},
      {"", {}},
  };
  Tokens tokens;
  for (const auto& c : cases) {
    TokenizeLine(c.line, &tokens);
    EXPECT_EQ(tokens, c.tokens) << c.line;
  }
}

TEST(ResultLineTest, TokensAgreeWithAPlainSplit) {
  unsigned state = 7;
  Tokens tokens;
  for (int round = 0; round < 300; ++round) {
    std::string line;
    for (int i = 0; i < round % 97; ++i) {
      state = state * 1103515245 + 12345;
      line += "ab \t:"[(state >> 16) % 5];
    }
    std::vector<std::string> plain;
    std::string token;
    for (char c : line + " ") {
      if (c != ' ') {
        token += c;
      } else if (!token.empty()) {
        plain.push_back(token);
        token.clear();
      }
    }
    TokenizeLine(line, &tokens);
    EXPECT_EQ(std::vector<std::string>(tokens.begin(), tokens.end()), plain) << line;
  }
}

TEST(ResultLineTest, ItemTokenSplitsAtTheFirstColon) {
  const struct {
    const char* token;
    const char* key;
    const char* value;
  } cases[] = {
      {"TCP.port:80", "TCP.port", "80"},
      {"Packet.det:0:5", "Packet.det", "0:5"},
      {"abc", "abc", "abc"},
      {"TCP.port:", "TCP.port", ""},
      {":x", "", "x"},
  };
  for (const auto& c : cases) {
    const ItemToken item = SplitItemToken(c.token);
    EXPECT_EQ(item.key, c.key) << c.token;
    EXPECT_EQ(item.value, c.value) << c.token;
  }
}

// The shapes of every release are read in the end-to-end tests; here, the
// lines whose end is not a figure group, only partly one, or one cut short.
TEST(ResultLineTest, FigureGroupsAreFoundByContent) {
  constexpr FigureGroup kFound = FigureGroup::kFound;
  constexpr FigureGroup kMissing = FigureGroup::kMissing;
  constexpr FigureGroup kCutShort = FigureGroup::kCutShort;
  const struct {
    std::string line;
    size_t needed;
    FigureGroup group;
    size_t first_token;
    const char* support;
    const char* confidence;
  } cases[] = {
      {"A:1 B:2 (12.5%, abc)", 2, kMissing, 0, "", ""},
      {"A:1 B:2", 1, kMissing, 0, "", ""},
      {"A:1 (12.5%)", 2, kMissing, 0, "", ""},
      {"A:1 <- 5 (7%, 80%)", 2, kFound, 3, "7", "80"},
      {"A:1 <- B:2 3 4", 2, kFound, 3, "3", "4"},
      {"A:1 (1.%, .5%)", 2, kFound, 1, "1.", ".5"},
      {"A:1 (1..2%, 3%)", 1, kFound, 2, "3", ""},
      {"A:1 (12.5%/x)", 1, kMissing, 0, "", ""},
      {"A:1 12.5%)", 1, kFound, 1, "12.5", ""},
      {"A:1 (50.0%, 9", 2, kCutShort, 0, "", ""},
      {"A:1 (5", 1, kCutShort, 0, "", ""},
      {"A:1 (21.8%/1", 1, kCutShort, 0, "", ""},
      {"A:1 12.5%,", 1, kCutShort, 0, "", ""},
  };
  LineTokens tokens;
  for (const auto& c : cases) {
    TokenizeLine(c.line, &tokens);
    Figures figures;
    ASSERT_EQ(FindFigures(tokens, 0, c.needed, &figures), c.group) << c.line;
    if (c.group != kFound) continue;
    EXPECT_EQ(figures.first_token, c.first_token) << c.line;
    EXPECT_EQ(figures.figure[0], c.support) << c.line;
    EXPECT_EQ(figures.figure[1], c.confidence) << c.line;
  }
}

struct StringSink {
  void Write(std::string_view bytes) { text.append(bytes); }
  void Put(char c) { text += c; }
  std::string text;
};

TEST(ResultLineTest, StagingTextEscapesBackslashAndDelimiter) {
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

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

TEST(ResultLineTest, CutsKeepEveryDigitInBothForms) {
  const struct {
    const char* token;
    char closer;  // 0: a confidence token
    const char* figure;
  } cases[] = {
      {"(12.5%,", ',', "12.5"}, {"(12.5,", ',', "12.5"}, {"(3.0%)", ')', "3.0"},
      {"(12.5)", ')', "12.5"},  {"7%", ')', ""},         {"x", ')', ""},
      {"(", ',', ""},           {"", ',', ""},           {"(a,b", ',', "a,b"},
      {"80.0%)", 0, "80.0"},    {"80.0)", 0, "80.0"},    {"83.3333%", 0, "83.3333"},
      {")", 0, ""},             {"%)", 0, ""},           {"5", 0, "5"},
  };
  for (const auto& c : cases) {
    const std::string_view figure =
        c.closer != 0 ? CutSupport(c.token, c.closer) : CutConfidence(c.token);
    EXPECT_EQ(figure, c.figure) << c.token;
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

#include "base/item_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Tokens = std::vector<std::string_view>;

TEST(ItemTextTest, TokensAreSeparatedBySpacesOnly) {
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

TEST(ItemTextTest, TokensAgreeWithAPlainSplit) {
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


TEST(ItemTextTest, ItemTokenSplitsAtTheFirstColon) {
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

}  // namespace

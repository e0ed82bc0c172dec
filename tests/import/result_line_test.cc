#include "import/result_line.h"

#include <gtest/gtest.h>

#include <string>

namespace vexmor {

namespace {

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
    LineFigures figures;
    ASSERT_EQ(FindFigures(tokens, 0, c.needed, &figures), c.group) << c.line;
    if (c.group != kFound) continue;
    EXPECT_EQ(figures.first_token, c.first_token) << c.line;
    EXPECT_EQ(figures.figure[0], c.support) << c.line;
    EXPECT_EQ(figures.figure[1], c.confidence) << c.line;
  }
}

}  // namespace

}  // namespace vexmor

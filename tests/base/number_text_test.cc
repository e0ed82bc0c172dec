/*
 * Checks reading an integer from the start of a text and writing one in decimal, both up to the
 * limits of int64_t.
 */
#include "base/number_text.h"

#include <gtest/gtest.h>

#include <string>

namespace vexmor {

namespace {

TEST(NumberTextTest, LeadingIntegerReadsLikeAtoi) {
  const struct {
    const char* text;
    int64_t value;
  } cases[] = {
      {"1", 1},
      {"01", 1},
      {"+1", 1},
      {" 1", 1},
      {"\t-15x", -15},
      {"0", 0},
      {"x", 0},
      {"", 0},
      {"- 1", 0},
      {"12.9", 12},
      {"10", 10},
      {nullptr, 0},
      {"99999999999999999999", INT64_MAX},
      {"-99999999999999999999", INT64_MIN},
  };
  // A null text is a case too, and must not be streamed as a C string.
  for (const auto& c : cases)
    EXPECT_EQ(LeadingInteger(c.text), c.value) << (c.text ? c.text : "null");
}

TEST(NumberTextTest, FormatDecimal) {
  char out[kMaxDecimalLength];
  // The returned length bounds the string, so no closing NUL is relied on.
  for (int64_t value : {int64_t{0}, int64_t{-10}, int64_t{170}, INT64_MIN, INT64_MAX})
    EXPECT_EQ(std::string(out, FormatDecimal(value, out)), std::to_string(value));
}

}  // namespace

}  // namespace vexmor

/*
 * Checks two readers of numbers and one writer: LeadingInteger takes what it can from the front of
 * a text, ReadNumber takes the whole text or nothing, and FormatDecimal must agree with
 * std::to_string.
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
  // The last two cases lie outside int64_t and give its nearest limit. A null text reads as 0, but
  // must not be streamed as a char pointer, hence "null" in the message.
  for (const auto& c : cases)
    EXPECT_EQ(LeadingInteger(c.text), c.value) << (c.text ? c.text : "null");
}

// The reader of stored figures (m's agreement check, v's page): the whole
// text one finite number, or no figure.
TEST(NumberTextTest, ReadNumberTakesOnlyAWholeFiniteNumber) {
  // Leading space is accepted, trailing space is not. The literal "1\0" "2" is split so that \02
  // is not read as one octal escape.
  const struct {
    std::string text;
    bool read;
    double value;
  } cases[] = {
      {"12.5", true, 12.5},
      {"-0.01", true, -0.01},
      {"+3", true, 3},
      {" 7", true, 7},
      {"1e3", true, 1000},
      {"0x10", true, 16},
      {"", false, 0},
      {" ", false, 0},
      {"1.5x", false, 0},
      {"7 ", false, 0},
      {"1e999", false, 0},
      {"-1e999", false, 0},
      {"inf", false, 0},
      {"nan", false, 0},
      {std::string("1\0"
                   "2",
                   3),
       false, 0},
      {std::string(70, '1'), true, 1.1111111111111111e69},
  };
  for (const auto& c : cases) {
    double value = -1;
    EXPECT_EQ(ReadNumber(c.text, &value), c.read) << c.text;
    if (c.read) {
      EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
  }
}

// INT64_MIN takes 20 characters with its sign, the longest text the buffer must hold.
TEST(NumberTextTest, FormatDecimal) {
  char out[kMaxDecimalLength];
  for (int64_t value : {int64_t{0}, int64_t{-10}, int64_t{170}, INT64_MIN, INT64_MAX})
    EXPECT_EQ(std::string(out, FormatDecimal(value, out)), std::to_string(value));
}

}  // namespace

}  // namespace vexmor

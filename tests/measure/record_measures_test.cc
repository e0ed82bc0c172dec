/*
 * Checks how a computed measure is matched against a figure printed as text, how a rule's two
 * figures are matched together, and how a measure is written as text that reads back to the same
 * double.
 */
#include "measure/record_measures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace vexmor {

namespace {

TEST(RecordMeasuresTest, AgreementIsToThePrecisionPrinted) {
  // Half a unit of the last printed digit is allowed on either side, ends included: 12.5 covers
  // 12.45 to 12.55, and 83 takes 83.4 but not 83.6.
  const struct {
    const char* printed;
    Measure value;
    bool agrees;
  } cases[] = {
      {"83.3", 250.0 / 3, true},
      {"83.33", 250.0 / 3, true},
      {"83.4", 250.0 / 3, false},
      {"83.333333", 250.0 / 3, true},
      {"83", 83.4, true},
      {"83", 83.6, false},
      {"0.0", 0.0, true},
      {"0.1", 0.0, false},
      {"12.5", 12.55, true},
      {"12.5", 12.45, true},
      {"12.5", 12.56, false},
      {"100.0", 100.0, true},
      {"", 0.0, false},
      {"abc", 0.0, false},
      {"12.5%", 12.5, false},
      {"50.0", std::nullopt, false},
      // A figure beyond a double is none: it agrees with no value.
      {"inf", 12.5, false},
      {"1e999", 100.0, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AgreesWithPrinted(c.printed, c.value), c.agrees)
        << c.printed << " vs " << c.value.value_or(-1);
}

TEST(RecordMeasuresTest, RuleSupportMayBeTheBodysOrTheRules) {
  const RuleMeasures measures = MeasureRule({8, 4, 4, 2});  // support 25, body 50
  // The first figure may be 25 (2 of 8) or 50 (4 of 8) but nothing between, hence 37.5 fails.
  EXPECT_TRUE(RuleAgrees("25.0", "50.0", measures));
  EXPECT_TRUE(RuleAgrees("50.0", "50.0", measures));
  EXPECT_FALSE(RuleAgrees("37.5", "50.0", measures));
  EXPECT_FALSE(RuleAgrees("25.0", "25.0", measures));
}

TEST(RecordMeasuresTest, ShortestRoundTripText) {
  char text[kMaxMeasureLength];
  for (double value : {0.1, 1.0 / 3, 100.0, -0.0625, 1e-300, 123456789012345680.0}) {
    // The returned length bounds the string, so the buffer needs no terminator.
    const std::string written(text, FormatMeasure(value, text));
    EXPECT_EQ(std::strtod(written.c_str(), nullptr), value) << written;
  }
  EXPECT_EQ(std::string(text, FormatMeasure(0.1, text)), "0.1");
}

}  // namespace

}  // namespace vexmor

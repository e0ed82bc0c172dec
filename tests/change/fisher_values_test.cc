// Fisher's exact test and Holm's adjustment against values computed
// independently: exact sums of hypergeometric terms over every table of the
// margins (Python's fractions and math.comb) for the small tables, and a
// sum of every term from Python's math.lgamma with math.fsum for the tables
// of millions.
#include <gtest/gtest.h>

#include <vector>

#include "change/fisher_test.h"

namespace vexmor {

namespace {

TEST(FisherTwoSidedTest, AgreesWithIndependentSums) {
  struct Case {
    int64_t a, b, c, d;
    double p;
  };
  const Case cases[] = {
      {1, 9, 11, 3, 0.0027594561852200836},  // the textbook tea-tasting-like table
      {3, 1, 1, 3, 0.4857142857142857},
      {0, 10, 10, 0, 1.082508822446903e-05},
      {5, 5, 5, 5, 1.0},
      {12, 1000, 40, 1000, 0.00011311178058465961},
      {0, 200, 7, 193, 0.014812962642872846},
      {1000, 999000, 1100, 998900, 0.03063307784776793},
      {5000, 1995000, 5200, 1994800, 0.04850045370727327},
      {30, 2000000, 10, 2000000, 0.0022213239311689214},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(FisherTwoSided(c.a, c.b, c.c, c.d), c.p, c.p * 1e-6)
        << c.a << " " << c.b << " " << c.c << " " << c.d;
    // The test does not depend on which side is called the baseline.
    EXPECT_NEAR(FisherTwoSided(c.c, c.d, c.a, c.b), c.p, c.p * 1e-6);
  }
}

TEST(HolmAdjustTest, MultipliesStepDownKeepsOrderAndCapsAtOne) {
  std::vector<double> p = {0.04, 0.01, 0.03, 0.5, 0.02};
  HolmAdjust(&p);
  // Sorted: 0.01*5, 0.02*4, 0.03*3, 0.04*2, 0.5*1, each at least the one before.
  const std::vector<double> expected = {0.09, 0.05, 0.09, 0.5, 0.08};
  for (size_t i = 0; i < p.size(); ++i) EXPECT_NEAR(p[i], expected[i], 1e-12) << i;
  std::vector<double> high = {0.3, 0.6};
  HolmAdjust(&high);
  EXPECT_EQ(high, (std::vector<double>{0.6, 0.6}));
  std::vector<double> capped = {0.7, 0.9, 0.2};
  HolmAdjust(&capped);
  EXPECT_EQ(capped, (std::vector<double>{1, 1, 0.6000000000000001}));
}

// The terms are summed in doubles, and for a table at the mode their sum
// can pass 1 by a rounding step or two; the value is a probability all the
// same.
TEST(FisherTwoSidedTest, IsAProbabilityForEverySmallTable) {
  for (int64_t a = 0; a <= 20; ++a)
    for (int64_t b = 0; b <= 20; ++b)
      for (int64_t c = 0; c <= 20; c += 2)
        for (int64_t d = 0; d <= 20; d += 3) {
          const double p = FisherTwoSided(a, b, c, d);
          ASSERT_TRUE(p > 0 && p <= 1) << a << " " << b << " " << c << " " << d << ": " << p;
        }
}

}  // namespace

}  // namespace vexmor

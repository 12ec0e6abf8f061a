// The yield's 95 % interval against Wilson's score interval as published
// (Newcombe 1998, Table I: 0/10, 1/29, 15/148, 81/263 and the like) and its
// edge cases.
#include "analysis/yield_interval.h"

#include <gtest/gtest.h>

namespace zl {
namespace {

// The expected ends are rounded to four decimals, so 5e-5, half a unit of the last one, is the
// whole allowance: 0.2553 for 81/263 takes 0.25525 to 0.25535.
TEST(YieldInterval, WilsonsScoreIntervalAsPublished) {
  struct Case {
    long passed, trials;
    double low, high;  // to four decimals
  };
  const Case cases[] = {
      {81, 263, 0.2553, 0.3662}, {15, 148, 0.0624, 0.1605}, {0, 20, 0.0000, 0.1611},
      {1, 29, 0.0061, 0.1718},   {29, 29, 0.8830, 1.0000},  {0, 10, 0.0000, 0.2775},
  };
  for (const Case& c : cases) {
    const YieldInterval y = yield_interval(c.passed, c.trials);
    EXPECT_NEAR(y.low, c.low, 5e-5) << c.passed << "/" << c.trials;
    EXPECT_NEAR(y.high, c.high, 5e-5) << c.passed << "/" << c.trials;
    const double p = static_cast<double>(c.passed) / static_cast<double>(c.trials);
    // Not strict, because at 0/20 and 29/29 the share p is itself an end of the range.
    EXPECT_LE(y.low, p);
    EXPECT_GE(y.high, p);
  }
}

TEST(YieldInterval, NarrowsWithTheTrialsAndStaysInsideZeroToOne) {
  const YieldInterval few = yield_interval(34, 100), many = yield_interval(3400, 10000);
  // A hundred times the trials at the same share of 0.34 narrows the interval about tenfold, by
  // the square root; asking for a fifth leaves room.
  EXPECT_LT(many.high - many.low, (few.high - few.low) / 5);
  // No trials tell nothing about the share, so the interval is all of 0 to 1.
  const YieldInterval none = yield_interval(0, 0);
  EXPECT_EQ(none.low, 0);
  EXPECT_EQ(none.high, 1);
  for (long n : {1L, 2L, 1000L}) {
    for (long k : {0L, n}) {
      const YieldInterval y = yield_interval(k, n);
      EXPECT_GE(y.low, 0);
      EXPECT_LE(y.high, 1);
    }
  }
}

}  // namespace
}  // namespace zl

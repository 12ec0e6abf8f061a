// bisect_bracket against the plain halving loop it stands for: the same
// ends after every number of steps, where the predicate changes between
// midpoints and where it changes exactly at one (Boost's finder, handed a
// function that is 0 there, would stop at that midpoint instead).
#include "approx/bisection.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace zl {
namespace {

std::pair<double, double> halving_loop(const std::function<bool(double)>& below, double lo,
                                       double hi, double width, int max_steps) {
  for (int i = 0; i < max_steps && hi - lo > width; ++i) {
    const double mid = (lo + hi) / 2;
    (below(mid) ? lo : hi) = mid;
  }
  return {lo, hi};
}

TEST(BisectBracketTest, EndsEqualThoseOfThePlainHalvingLoop) {
  struct Case {
    const char* name;
    std::function<bool(double)> below;
    double lo, hi;
  };
  const Case cases[] = {
      {"square root of 2", [](double x) { return x * x < 2; }, 0, 2},
      {"change at the first midpoint", [](double x) { return x < 1; }, 0, 2},
      {"change at a later midpoint", [](double x) { return x < 0.375; }, 0, 1},
      {"change at the upper end", [](double x) { return x < 3; }, 1, 3},
  };
  for (const Case& c : cases) {
    for (int steps : {0, 1, 2, 7, 60, 200}) {
      for (double width : {0.0, 1e-3}) {
        const std::pair<double, double> want = halving_loop(c.below, c.lo, c.hi, width, steps);
        const std::pair<double, double> got = bisect_bracket(
            c.below, c.lo, c.hi, [&](double a, double b) { return !(b - a > width); }, steps);
        EXPECT_EQ(got.first, want.first) << c.name << ", " << steps << " steps, width " << width;
        EXPECT_EQ(got.second, want.second) << c.name << ", " << steps << " steps, width " << width;
      }
    }
  }
}

TEST(BisectBracketTest, APredicateThatDoesNotChangeIsRefused) {
  EXPECT_ANY_THROW(bisect_bracket([](double) { return true; }, 0.0, 1.0,
                                  [](double, double) { return false; }, 10));
}

}  // namespace
}  // namespace zl

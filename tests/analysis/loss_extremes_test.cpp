#include "analysis/loss_extremes.h"

#include <gtest/gtest.h>

#include <boost/math/tools/minima.hpp>
#include <cmath>

#include "analysis/frequency_grid.h"
#include "analysis/response.h"
#include "common/failure.h"
#include "tests/support/elliptic_design.h"
#include "tests/support/prototype.h"
#include "tests/support/realized_ladder.h"

namespace zl {
namespace {

// The greatest pass-band loss of an equal-ripple ladder is AMAX exactly (at
// the edge and at every ripple peak, w = 0 for even doubly terminated
// orders), and an all-pole stop band is least at its lower end.
TEST(LossExtremes, ChebyshevPassBandPeakIsTheRipple) {
  for (int n : {3, 4, 9, 16, 19}) {
    for (long double amax : {0.01L, 0.5L, 3.0L}) {
      const auto dp = test::doubly_terminated_prototype(n, amax);
      Network net = test::prototype_network(dp.g, n, true);
      net.load_ohms = static_cast<double>(dp.load_r);
      // Inside the pass band the peak is a ripple, not an end.
      const LossExtreme inner = greatest_loss(net, 0.05, 0.97);
      EXPECT_NEAR(inner.loss_db, static_cast<double>(amax), 1e-9) << n;
      EXPECT_NEAR(greatest_loss(net, 0, 1).loss_db, static_cast<double>(amax), 1e-9) << n;
      // The least loss in the pass band is 0 at a loss zero.
      EXPECT_NEAR(least_loss(net, 0.05, 0.97).loss_db, 0, 1e-9) << n;
      const LossExtreme stop = least_loss(net, 1.5, HUGE_VAL);
      EXPECT_EQ(stop.w, 1.5);
      EXPECT_NEAR(stop.loss_db, static_cast<double>(test::equal_ripple_loss_db(n, amax, 1.5)),
                  1e-9 * stop.loss_db);
    }
  }
}

// The elliptic stop band dips between and beyond its notches; its least
// loss is that of the closed form, minimized apart in long double.
TEST(LossExtremes, EllipticStopBandMinimumMatchesTheClosedForm) {
  const test::EqualRippleDesign d = test::elliptic5();
  const Network net = test::realize_design(d);
  // Beyond the lower notch (1.400) the closed form has one minimum before
  // the upper notch (2.294) and rises past it.
  auto f = [&](long double w) { return test::design_loss_db(d, w); };
  std::uintmax_t iterations = 200;
  const auto want = boost::math::tools::brent_find_minima(f, 1.41L, 2.29L, 60, iterations);
  const LossExtreme got = least_loss(net, 1.3, HUGE_VAL);
  // From 1.3 the lower end is below the dip: the least is there.
  EXPECT_NEAR(got.loss_db, static_cast<double>(f(1.3L)), 1e-9);
  const LossExtreme dip = least_loss(net, 1.45, HUGE_VAL);
  EXPECT_NEAR(dip.loss_db, static_cast<double>(want.second), 1e-9);
  EXPECT_NEAR(dip.w, static_cast<double>(want.first), 1e-5);
  // The pass band of the elliptic design peaks at AMAX.
  EXPECT_NEAR(greatest_loss(net, 0, 1).loss_db, 0.1, 1e-9);
}

TEST(LossExtremes, RefusesBadIntervalsAndSearches) {
  const Network net = test::realize_design(test::elliptic5());
  EXPECT_THROW(greatest_loss(net, 1, 1), Failure);
  EXPECT_THROW(greatest_loss(net, -1, 1), Failure);
  EXPECT_THROW(least_loss(net, HUGE_VAL, HUGE_VAL), Failure);
  EXPECT_THROW(least_loss(net, NAN, 2), Failure);
  for (ExtremeSearch s : {ExtremeSearch{1, 26, 100, 6}, ExtremeSearch{100, 0, 100, 6},
                          ExtremeSearch{100, 27, 100, 6}, ExtremeSearch{100, 26, 0, 6},
                          ExtremeSearch{100, 26, 100, 0}, ExtremeSearch{100, 26, 100, 13}}) {
    EXPECT_THROW(least_loss(net, 1.3, 3, s), Failure);
  }
  // The crowded grid: an end at 0 or at infinity cannot crowd, and its size
  // is bounded.
  ExtremeSearch crowded;
  crowded.edge_samples = 50;
  crowded.crowd_low = true;
  EXPECT_THROW(least_loss(net, 0, 3, crowded), Failure);
  EXPECT_NO_THROW(least_loss(net, 1.3, HUGE_VAL, crowded));
  crowded.crowd_low = false;
  crowded.crowd_high = true;
  EXPECT_THROW(least_loss(net, 1.3, HUGE_VAL, crowded), Failure);
  EXPECT_NO_THROW(greatest_loss(net, 0, 1, crowded));
  crowded.edge_samples = 1000001;
  EXPECT_THROW(greatest_loss(net, 0, 1, crowded), Failure);
}

TEST(FrequencyGrid, EndsExactAndIncreasing) {
  const std::vector<double> g = log_grid(0.3, 3e4, 17);
  ASSERT_EQ(g.size(), 17u);
  EXPECT_EQ(g.front(), 0.3);
  EXPECT_EQ(g.back(), 3e4);
  for (std::size_t k = 1; k < g.size(); ++k) {
    EXPECT_NEAR(g[k] / g[k - 1], std::pow(1e5, 1.0 / 16), 1e-12);
  }
  const std::vector<double> l = linear_grid(0, 2, 5);
  EXPECT_EQ(l, (std::vector<double>{0, 0.5, 1, 1.5, 2}));
  EXPECT_EQ(log_grid(2, 2, 2), (std::vector<double>{2, 2}));
  EXPECT_THROW(log_grid(0, 1, 10), Failure);
  EXPECT_THROW(log_grid(2, 1, 10), Failure);
  EXPECT_THROW(log_grid(1, 2, 1), Failure);
  EXPECT_THROW(log_grid(1, HUGE_VAL, 3), Failure);
  EXPECT_THROW(linear_grid(-1, 1, 3), Failure);
}

}  // namespace
}  // namespace zl

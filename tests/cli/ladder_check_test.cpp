// The loss check of a realized ladder: the closed-form equal-ripple
// prototypes pass it at every order (so its sampling finds the ripple peaks
// that crowd towards the edge, to within its tolerance), and a ladder with
// one element off is caught.
#include "cli/ladder_check.h"

#include <gtest/gtest.h>

#include <boost/math/constants/constants.hpp>
#include <limits>

#include "tests/support/prototype.h"
#include "tests/support/realized_ladder.h"

namespace zl {
namespace {

// The pass band of a prototype normalized to 1 rad/s, in hertz.
FilterMasks prototype_masks(double amax) {
  FilterMasks m;
  m.pass_bands = {{0, 0.5 / boost::math::constants::pi<double>()}};
  m.amax_db = amax;
  return m;
}

TEST(LadderCheck, ExactPrototypesAgreeAndAPerturbedElementDoesNot) {
  for (int n = 2; n <= 25; ++n) {
    for (double amax : {0.01, 0.5, 3.0}) {
      const auto p = test::doubly_terminated_prototype(n, static_cast<long double>(amax));
      Network net = test::prototype_network(p.g, n, true);
      net.load_ohms = static_cast<double>(p.load_r);
      const FilterMasks m = prototype_masks(amax);
      const LossCheck good = check_ladder(net, m, std::nullopt, n);
      EXPECT_TRUE(good.agrees) << "n " << n << " amax " << amax << ": "
                               << check_line(good);
      // The element next to the load a part in a thousand off: the ripples
      // move by far more than the tolerance, even at 0.01 dB.
      Network off = net;
      off.elements.back().value *= 1 + 1e-3;
      const LossCheck bad = check_ladder(off, m, std::nullopt, n);
      EXPECT_FALSE(bad.agrees) << "n " << n << " amax " << amax;
    }
  }
}

TEST(LadderCheck, TheStopBandIsMeasuredFromItsEdge) {
  const int n = 5;
  const double amax = 0.5;
  const auto p = test::doubly_terminated_prototype(n, static_cast<long double>(amax));
  Network net = test::prototype_network(p.g, n, true);
  net.load_ohms = static_cast<double>(p.load_r);
  FilterMasks m = prototype_masks(amax);
  const double ws = 2;  // rad/s
  m.stop_bands = {{ws * 0.5 / boost::math::constants::pi<double>(),
                   std::numeric_limits<double>::infinity()}};
  const double ideal =
      static_cast<double>(test::equal_ripple_loss_db(n, static_cast<long double>(amax), ws));
  EXPECT_TRUE(check_ladder(net, m, ideal, n).agrees);
  const LossCheck wrong = check_ladder(net, m, ideal + 1e-4, n);
  EXPECT_FALSE(wrong.agrees);
  EXPECT_NEAR(*wrong.stop_min_db, ideal, 1e-9);
}

}  // namespace
}  // namespace zl

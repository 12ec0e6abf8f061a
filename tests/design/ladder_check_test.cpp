// The loss check of a realized ladder: the closed-form equal-ripple
// prototypes pass it at every order (so its sampling finds the ripple peaks
// that crowd towards the edge, to within its tolerance), a ladder with one
// element off is caught, and the figures it reports of such a ladder are
// those that a dense search finds, for steep designs of every type.
#include "design/ladder_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <boost/math/constants/constants.hpp>
#include <cmath>
#include <limits>
#include <string>

#include "analysis/band_plan.h"
#include "analysis/band_transform.h"
#include "analysis/loss_extremes.h"
#include "approx/approximation.h"
#include "approx/data_fil.h"
#include "tests/support/prototype.h"
#include "tests/support/realized_ladder.h"
#include "tests/support/unoptimized.h"
#include "tests/test_util.h"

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
      const LossCheck good = check_ladder(net, m, std::nullopt, RippleLayout{n});
      EXPECT_TRUE(good.agrees) << "n " << n << " amax " << amax << ": "
                               << check_line(good);
      // The element next to the load a part in a thousand off: the ripples
      // move by far more than the tolerance, even at 0.01 dB.
      Network off = net;
      off.elements.back().value *= 1 + 1e-3;
      const LossCheck bad = check_ladder(off, m, std::nullopt, RippleLayout{n});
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
  EXPECT_TRUE(check_ladder(net, m, ideal, RippleLayout{n}).agrees);
  const LossCheck wrong = check_ladder(net, m, ideal + 1e-4, RippleLayout{n});
  EXPECT_FALSE(wrong.agrees);
  EXPECT_NEAR(*wrong.stop_min_db, ideal, 1e-9);
}

// The least and greatest loss over a pass band in hertz on a grid far
// denser than the check's: 40,000 even points over the band (over [a, 4a]
// for one that reaches up, with the default search beyond), each local
// extreme refined.
LossRange dense_range(const Network& net, const FrequencyBand& b) {
  const double two_pi = 2 * boost::math::constants::pi<double>();
  ExtremeSearch dense;
  dense.samples = 40000;
  dense.log_samples = false;
  if (std::isfinite(b.high_hz)) {
    return loss_range(net, two_pi * b.low_hz, two_pi * b.high_hz, dense);
  }
  const double top = 4 * b.low_hz;
  LossRange near = loss_range(net, two_pi * b.low_hz, two_pi * top, dense);
  const LossRange far = loss_range(net, two_pi * top, HUGE_VAL);
  if (far.least.loss_db < near.least.loss_db) near.least = far.least;
  if (far.greatest.loss_db > near.greatest.loss_db) near.greatest = far.greatest;
  return near;
}

// Steep elliptic designs (WS/WP 1.01 and 1.05, order 11), realized at 113
// bits, of every type, with one element a part in 10^4 off (next to the
// load, and in the middle): their ripples near the band edges lie closer
// than an even grid of the check's size can see, yet the check reports the
// pass-band range that the dense search finds. Unoptimized, the steeper only.
TEST(LadderCheck, FiguresOfAnOffLadderAreThoseOfADenseSearch) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    FilterType type;
    std::vector<double> edges;
    std::vector<FrequencyBand> pass;
  };
  const Case cases[] = {
      {"low-pass", FilterType::kLowPass, {1000}, {{0, 1000}}},
      {"high-pass", FilterType::kHighPass, {1000}, {{1000, inf}}},
      {"narrow band-pass", FilterType::kBandPass, {1000, 1100}, {{1000, 1100}}},
      {"wide band-pass", FilterType::kBandPass, {1000, 3000}, {{1000, 3000}}},
      {"band-stop", FilterType::kBandStop, {1000, 1500}, {{0, 1000}, {1500, inf}}},
  };
  const int n = 11;
  const std::vector<const char*> ratios =
      test::kOptimized ? std::vector<const char*>{"1.01", "1.05"} : std::vector<const char*>{"1.01"};
  for (const char* ws : ratios) {
    ApproxRequirements req;
    req.ripple_db = test::real_of<Real113>("0.1");
    req.edge = test::real_of<Real113>("1");
    req.stopband = test::real_of<Real113>(ws);
    req.order = n;
    const ApproxDesign design = approximate(req);
    SynthesisRequest sr;
    sr.data_fil = data_fil_text(design, req);
    sr.precision = Precision::k113;
    sr.unit = "R";
    sr.impedance = "1";
    const Synthesis prototype = synthesize(sr);
    RippleLayout layout{n, 1 / std::stod(ws)};
    for (const Case& c : cases) {
      const BandPlan plan = plan_band(c.type, c.edges, {});
      const Network ladder = transform_prototype(
          prototype_network(prototype), prototype_values(prototype), plan, 50);
      layout.doubled = c.type == FilterType::kBandPass;
      FilterMasks m;
      m.pass_bands = c.pass;
      m.amax_db = 0.1;
      for (std::size_t e : {ladder.elements.size() - 1, ladder.elements.size() / 2}) {
        Network off = ladder;
        off.elements[e].value *= 1 + 1e-4;
        const LossCheck got = check_ladder(off, m, std::nullopt, layout);
        double least = inf, greatest = -inf;
        for (const FrequencyBand& b : c.pass) {
          const LossRange r = dense_range(off, b);
          least = std::min(least, r.least.loss_db);
          greatest = std::max(greatest, r.greatest.loss_db);
        }
        EXPECT_NEAR(got.pass_max_db, greatest, 1e-9)
            << c.name << ", WS/WP " << ws << ", element " << e;
        EXPECT_NEAR(got.pass_min_db, least, 1e-9)
            << c.name << ", WS/WP " << ws << ", element " << e;
      }
    }
  }
}

}  // namespace
}  // namespace zl

// The tuning of an approximate ladder: from a detuned start it comes back
// to the same fit and loss (the fit and the hold converge), its pass band is held to amax at the edges and at every ripple's
// peak (measured by the tests' own chain matrices and a dense search), the
// values stay within their bounds, and bad targets are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/failure.h"
#include "synthesis/coupled_resonator.h"
#include "synthesis/coupled_tuning.h"
#include "tests/support/chain_loss.h"

namespace zl::test {
namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;

// An order-5 capacitively coupled design 5 % wide about 100 MHz (the g
// values of the 0.1 dB Chebyshev prototype), and its target: the
// Chebyshev band-pass loss in closed form over the pass band and beyond.
struct Fixture {
  CoupledNetwork start;
  std::vector<std::size_t> free;
  TuningTarget target;
  double f1 = 0, f2 = 0;
};

Fixture fixture() {
  CoupledPlan p;
  p.kind = CouplingKind::kCapacitive;
  p.g = {1.1468L, 1.3712L, 1.9750L, 1.3712L, 1.1468L};
  p.center_rad_s = kTwoPi * 100e6;
  p.fractional_bandwidth = 0.05L;
  p.resonator_h = 2 * least_resonator_inductance(p);
  Fixture f;
  f.start = coupled_resonators(p);
  for (std::size_t i = 0; i < f.start.network.elements.size(); ++i) {
    if (f.start.network.elements[i].kind == ElementKind::kCapacitor) f.free.push_back(i);
  }
  const double f0 = 100e6, b = 0.05 * f0;
  f.f1 = 0.5 * (std::sqrt(b * b + 4 * f0 * f0) - b);
  f.f2 = f.f1 + b;
  const double eps2 = std::pow(10.0, 0.01) - 1;
  for (int i = 0; i <= 300; ++i) {
    const double omega = -2.0 + 4.0 * i / 300;
    const double x = omega * 0.05 / 2;
    const double f_hz = f0 * (x + std::sqrt(1 + x * x));
    const double t = std::fabs(omega) <= 1 ? std::cos(5 * std::acos(omega))
                                           : std::cosh(5 * std::acosh(std::fabs(omega)));
    f.target.w.push_back(kTwoPi * f_hz);
    f.target.ideal_db.push_back(10 * std::log10(1 + eps2 * t * t));
    f.target.weight.push_back(std::fabs(omega) <= 1 ? 1.0 : 0.01);
  }
  f.target.pass_low_w = kTwoPi * f.f1;
  f.target.pass_high_w = kTwoPi * f.f2;
  f.target.amax_db = 0.1;
  f.target.equal_ripple = true;
  return f;
}

// The pass band's greatest loss by a dense sampling and golden sections.
double pass_max_db(const Network& net, double f1, double f2) {
  return static_cast<double>(dense_greatest_loss_db(net, kTwoPi * f1, kTwoPi * f2));
}

TEST(CoupledTuning, ComesBackToOneTuningAndHoldsThePassBand) {
  const Fixture f = fixture();
  const TuningResult first = tune_ladder(f.start.network, f.free, f.target);
  EXPECT_LT(first.hold_error_db, 1e-10);
  EXPECT_LE(first.fit_steps, kMaxFitSteps);
  EXPECT_NEAR(pass_max_db(first.network, f.f1, f.f2), 0.1, 1e-9);
  EXPECT_NEAR(static_cast<double>(chain_loss_db(first.network, kTwoPi * f.f1)), 0.1, 1e-9);
  EXPECT_NEAR(static_cast<double>(chain_loss_db(first.network, kTwoPi * f.f2)), 0.1, 1e-9);
  // Detuned by a few per cent each way, it comes back.
  Network detuned = first.network;
  for (std::size_t k = 0; k < f.free.size(); ++k) {
    detuned.elements[f.free[k]].value *= 1 + 0.03 * ((k % 3) == 0 ? 1 : (k % 3) == 1 ? -1 : 0.5);
  }
  const TuningResult again = tune_ladder(detuned, f.free, f.target);
  // To the same fit, and the same loss: the values themselves lie in a
  // valley of the fit that is flat to a few per cent along one way (an end
  // coupling traded against its resonator's neighbours), so the loss, not
  // each value, is what comes back.
  EXPECT_NEAR(again.fit_rms_db, first.fit_rms_db, 1e-4 * first.fit_rms_db);  // its stop
  EXPECT_LT(again.hold_error_db, 1e-10);
  for (int i = 0; i <= 400; ++i) {
    const long double w = kTwoPi * (f.f1 - 5e6 + 15e6 * i / 400.0);  // F1 - B to F2 + B
    // A twentieth of the fit's own root-mean-square: where the fit's stop
    // leaves it in the valley.
    EXPECT_NEAR(static_cast<double>(chain_loss_db(again.network, w)),
                static_cast<double>(chain_loss_db(first.network, w)), 5e-4)
        << static_cast<double>(w);
  }
  // The resonators' inductors are not among the free ones: untouched.
  for (std::size_t i : f.start.layout.resonator_l) {
    EXPECT_EQ(again.network.elements[i].value, f.start.network.elements[i].value);
  }
  // Deterministic: the same start gives the same values to the bit.
  const TuningResult twice = tune_ladder(f.start.network, f.free, f.target);
  for (std::size_t i : f.free) {
    EXPECT_EQ(twice.network.elements[i].value, first.network.elements[i].value);
  }
}

// A target no network of the form can reach (a loss of 30 dB all over the
// pass band) drives the values to their bounds, and no further.
TEST(CoupledTuning, ValuesStayWithinTheirBounds) {
  Fixture f = fixture();
  for (double& x : f.target.ideal_db) x = 30;
  const TuningResult r = tune_ladder(f.start.network, f.free, f.target);
  for (std::size_t i : f.free) {
    const double ratio = r.network.elements[i].value / f.start.network.elements[i].value;
    EXPECT_LE(ratio, kMaxTuningFactor * (1 + 1e-12));
    EXPECT_GE(ratio, 1 / kMaxTuningFactor * (1 - 1e-12));
  }
}

TEST(CoupledTuning, RefusesTargetsItCannotTake) {
  const Fixture f = fixture();
  struct Bad {
    const char* name;
    void (*spoil)(std::vector<std::size_t>&, TuningTarget&);
  };
  const Bad cases[] = {
      {"no free element", [](std::vector<std::size_t>& free, TuningTarget&) { free.clear(); }},
      {"an index outside",
       [](std::vector<std::size_t>& free, TuningTarget&) { free.push_back(1000); }},
      {"an index twice",
       [](std::vector<std::size_t>& free, TuningTarget&) { free.push_back(free.front()); }},
      {"unequal lists", [](std::vector<std::size_t>&, TuningTarget& t) { t.weight.pop_back(); }},
      {"empty grid",
       [](std::vector<std::size_t>&, TuningTarget& t) {
         t.w.clear(), t.ideal_db.clear(), t.weight.clear();
       }},
      {"a frequency of 0", [](std::vector<std::size_t>&, TuningTarget& t) { t.w[3] = 0; }},
      {"an ideal NaN", [](std::vector<std::size_t>&, TuningTarget& t) { t.ideal_db[3] = NAN; }},
      {"a negative weight", [](std::vector<std::size_t>&, TuningTarget& t) { t.weight[0] = -1; }},
      {"a band upside down",
       [](std::vector<std::size_t>&, TuningTarget& t) { std::swap(t.pass_low_w, t.pass_high_w); }},
      {"amax 0", [](std::vector<std::size_t>&, TuningTarget& t) { t.amax_db = 0; }},
  };
  for (const Bad& b : cases) {
    std::vector<std::size_t> free = f.free;
    TuningTarget t = f.target;
    b.spoil(free, t);
    EXPECT_THROW(tune_ladder(f.start.network, free, t), Failure) << b.name;
  }
}

}  // namespace
}  // namespace zl::test

// The transfer function of a ladder of real parts with their parasitics
// (an inductor's own capacitance, a capacitor's ESL and ESR) against the
// ladder's chain: its magnitude is the chain's loss and its group delay the
// chain's, so that the time responses and the delay figures of every
// design see the parts as the analysis does.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/response.h"
#include "common/polynomial.h"
#include "common/real_traits.h"
#include "transient/ladder_transfer.h"
#include "tests/support/real_parts_ladder.h"
#include "transient/rational_delay.h"

namespace zl {
namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;

// A 14 MHz pi with a series tank, 50 ohm both ends, its loss fixed at the
// edge (a constant Q has no rational H), with or without ESR.
Network real_pi(double esr) {
  Network net = test::pi_with_tank();
  set_quality(net, 150, 1000, kTwoPi * 14.35e6);
  for (Element& e : net.elements) {
    if (e.kind == ElementKind::kInductor) {
      e.parallel_c = 0.45e-12;
    } else {
      e.series_l = 1e-9;
      e.series_r = esr;
    }
  }
  return net;
}

TEST(ParasiticTransfer, MagnitudeAndDelayAreTheChains) {
  for (double esr : {0.0, 0.05}) {
    const Network net = real_pi(esr);
    const double w_ref = kTwoPi * 14.35e6;
    const LadderTransfer h = ladder_transfer(net, {w_ref, w_ref});
    // Four elements and four parasitic reactances (an own capacitance,
    // three ESLs).
    EXPECT_EQ(h.denominator.degree(), 8) << esr;
    RationalDelay rational(net, w_ref);
    int rational_points = 0;
    for (double hz = 1e5; hz < 3e9; hz *= 1.13) {
      const double w = kTwoPi * hz;
      const Complex<Real113> num = evaluate_jw(h.numerator, RealTraits<Real113>::from_double(w / w_ref));
      const Complex<Real113> den = evaluate_jw(h.denominator, RealTraits<Real113>::from_double(w / w_ref));
      // The transducer loss between equal terminations: -20 log10 |2 H|.
      const double ratio = std::sqrt((num.norm() / den.norm()).to_double());
      const double loss = -20 * std::log10(2 * ratio);
      const double want = insertion_loss_db(net, w);
      EXPECT_NEAR(loss, want, 1e-9 * std::max(1.0, std::fabs(want))) << esr << " " << hz << " Hz";
      if (const std::optional<double> tau = rational.at(w)) {
        ++rational_points;
        EXPECT_NEAR(*tau, group_delay(net, w), 1e-9 * std::fabs(group_delay(net, w)) + 1e-18)
            << esr << " " << hz << " Hz";
      }
    }
    EXPECT_GT(rational_points, 50) << esr;  // of 83: the delay figures' own path
  }
}

}  // namespace
}  // namespace zl

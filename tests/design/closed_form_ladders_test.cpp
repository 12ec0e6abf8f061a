// The ladders of the Butterworth and Chebyshev responses from the
// closed-form modes (synthesis/classical_modes.h) against those of the
// root search they replace, over orders 1 to 25, doubly and singly
// terminated, several edge losses and ripples: every element the same to
// 1e-25 (relative); and the half-power Butterworth ladder against the
// classical g_k = 2 sin((2k - 1) pi/(2n)).
#include <gtest/gtest.h>

#include <boost/math/constants/constants.hpp>
#include <cmath>
#include <string>

#include "approx/response_polynomials.h"
#include "design/general_design.h"
#include "design/option_values.h"
#include "synthesis/classical_modes.h"
#include "synthesis/ladder_extraction.h"
#include "tests/support/unoptimized.h"

namespace zl {
namespace {

// The ladder of c by the root search (closed: none) or from the closed form.
GeneralLadder ladder(const CharacteristicPolynomials& c, ClassicalKind kind, bool closed_form,
                     bool doubly) {
  const Polynomial<Real113> F = Polynomial<Real113>(c.F).trim();
  const Polynomial<Real113> P = Polynomial<Real113>(c.P).trim();
  const std::optional<ClassicalModes> closed = classical_modes(kind, F, P);
  EXPECT_TRUE(closed.has_value());
  GeneralLadderRequest r;
  r.doubly_terminated = doubly;
  r.tf = response_transfer(c, Real113(1), RootChoice::kMinimumPhase,
                           closed_form && closed ? &*closed : nullptr);
  if (closed_form && closed) {
    r.E_work = closed->E;
    r.F_work = closed->F;
  }
  return extract_ladder(r);
}

void expect_same_ladder(const CharacteristicPolynomials& c, ClassicalKind kind,
                        const std::string& what) {
  for (bool doubly : {true, false}) {
    SCOPED_TRACE(what + (doubly ? ", doubly terminated" : ", singly terminated"));
    const GeneralLadder searched = ladder(c, kind, false, doubly);
    const GeneralLadder closed = ladder(c, kind, true, doubly);
    ASSERT_EQ(closed.values.size(), searched.values.size());
    for (std::size_t k = 0; k < searched.values.size(); ++k) {
      const Real113 d = abs(closed.values[k] - searched.values[k]) / searched.values[k];
      EXPECT_LT(d.to_double(), 1e-25) << "element " << k;
    }
    if (doubly) {
      ASSERT_EQ(closed.load_ratio.has_value(), searched.load_ratio.has_value());
      if (closed.load_ratio) {
        EXPECT_LT(std::fabs((*closed.load_ratio - *searched.load_ratio).to_double()), 1e-25);
      }
    }
  }
}

TEST(ClosedFormLadders, SameElementsAsTheRootSearch) {
  const int step = test::sample_size(1, 6);
  for (int n = 1; n <= 25; n += step) {
    for (const char* loss : {"3", "0.5", "10"}) {
      expect_same_ladder(butterworth_polynomials(n, real_option<Real113>("loss", loss)),
                         ClassicalKind::kButterworth,
                         "Butterworth " + std::to_string(n) + " at " + loss + " dB");
    }
    for (const char* ripple : {"0.001", "0.1", "1", "3"}) {
      expect_same_ladder(equal_ripple_polynomials({}, n, real_option<Real113>("ripple", ripple)),
                         ClassicalKind::kChebyshev,
                         "Chebyshev " + std::to_string(n) + " at " + ripple + " dB");
    }
  }
}

TEST(ClosedFormLadders, HalfPowerButterworthIsTheClassicalTable) {
  using B = Real113::Backend;
  const B pi = boost::math::constants::pi<B>();
  for (int n : {1, 2, 5, 12, 25}) {
    const GeneralLadder g = ladder(butterworth_polynomials(n, half_power_loss_db()),
                                   ClassicalKind::kButterworth, true, true);
    ASSERT_EQ(g.values.size(), static_cast<std::size_t>(n));
    for (int k = 1; k <= n; ++k) {
      const B want = 2 * sin(pi * (2 * k - 1) / (2 * n));
      const B got = g.values[static_cast<std::size_t>(k - 1)].backend();
      EXPECT_LT(static_cast<double>(abs(got - want) / want), 1e-30)
          << "order " << n << ", g_" << k;
    }
  }
}

}  // namespace
}  // namespace zl

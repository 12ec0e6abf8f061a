// The general synthesis on the Butterworth response, whose element values
// are known in closed form: 2 sin((2k-1) pi/(2n)) between equal loads, and
// for the singly terminated ladder the values that the closed-form
// recurrence of tests/support/prototype.h gives in the limit of a vanishing
// ripple (the Butterworth ladder is the Chebyshev one as eps -> 0 after
// rescaling), here checked instead through the realized loss.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/response.h"
#include "synthesis/ladder_extraction.h"
#include "synthesis/transfer_polynomials.h"
#include "tests/support/prototype.h"

namespace zl {
namespace {

using R = Real113;
using test::prototype_math::pi_of;
using test::prototype_math::sin_of;

// F = s^n, P = 1: |K|^2 = w^2n, the loss 10 log10(1 + w^2n), 3.0103 dB at 1.
TransferPolynomials butterworth(int n) {
  std::vector<R> f(static_cast<std::size_t>(n) + 1, R(0));
  f.back() = R(1);
  return from_characteristic(Polynomial<R>(f), Polynomial<R>::constant(R(1)));
}

long double butterworth_loss_db(int n, long double w) {
  return 10 * std::log10(1 + std::pow(w, 2.0L * n));
}

TEST(ButterworthSynthesis, EqualLoadsGiveTheClosedFormValues) {
  for (int n = 1; n <= 15; ++n) {
    GeneralLadderRequest req;
    req.tf = butterworth(n);
    const GeneralLadder g = extract_ladder(req);
    ASSERT_EQ(g.values.size(), static_cast<std::size_t>(n)) << n;
    ASSERT_TRUE(g.load_ratio.has_value());
    EXPECT_LT(abs(*g.load_ratio - R(1)).to_double(), 1e-25) << n;
    const R pi = pi_of(R(0));
    for (int k = 1; k <= n; ++k) {
      const R expected = R(2) * sin_of(R(2 * k - 1) * pi / R(2 * n));
      const R got = g.values[static_cast<std::size_t>(k - 1)];
      EXPECT_LT(abs(got / expected - R(1)).to_double(), 1e-15) << "n " << n << " k " << k;
      const Element& e = g.network.elements[static_cast<std::size_t>(k - 1)];
      EXPECT_EQ(e.kind, k % 2 == 1 ? ElementKind::kCapacitor : ElementKind::kInductor);
      EXPECT_EQ(e.name, (k % 2 == 1 ? "C" : "L") + std::to_string(k));
    }
    EXPECT_EQ(g.network.far_end, FarEnd::kLoad);
  }
}

TEST(ButterworthSynthesis, RealizedLossEqualsTheClosedForm) {
  for (bool doubly : {true, false}) {
    for (int n = 1; n <= 15; ++n) {
      GeneralLadderRequest req;
      req.tf = butterworth(n);
      req.doubly_terminated = doubly;
      const GeneralLadder g = extract_ladder(req);
      EXPECT_EQ(g.network.far_end,
                doubly ? FarEnd::kLoad : (n % 2 == 1 ? FarEnd::kOpen : FarEnd::kShort));
      for (int i = 0; i <= 120; ++i) {
        const long double w = std::pow(10.0L, -1.5L + i * 0.025L);
        const long double got = insertion_loss_db(g.network, w);
        const long double want = butterworth_loss_db(n, w);
        // Doubly terminated the loss is 10 log10(1 + w^2n) itself; singly
        // terminated the ladder's |V2/Vs|^2 is 1/|E(jw)|^2 = 1/(1 + w^2n) too.
        ASSERT_NEAR(got, want, 1e-9L) << "n " << n << " w " << static_cast<double>(w)
                                      << (doubly ? " doubly" : " singly");
      }
    }
  }
}

}  // namespace
}  // namespace zl

// The limit of the order that the general synthesis states (README, "The
// general synthesis"; kMaxGeneralOrder): at order 25 the realized ladders of
// a Butterworth function and of an elliptic-like one (equal ripple, zeros at
// ws / cos((2k-1) pi/(2n)), the steeper case for the expansion) still meet
// their closed forms to 1e-9 dB in the analysis; order 26 is refused.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/response.h"
#include "common/real_traits.h"
#include "synthesis/ladder_extraction.h"
#include "tests/synthesis/characteristic.h"

namespace zl {
namespace {

using R = Real113;

R real(double d) { return RealTraits<R>::from_double(d); }

TransferPolynomials butterworth(int n) {
  std::vector<R> f(static_cast<std::size_t>(n) + 1, R(0));
  f.back() = R(1);
  return from_characteristic(Polynomial<R>(f), Polynomial<R>::constant(R(1)));
}

// The equal-ripple function of order n (M = 1 or 2) whose finite zeros are
// w1 / cos((2k - 1) pi / (2 (2 nz + 1))), k = 1..nz, ripple 0.1 dB.
TransferPolynomials elliptic_like(int n, double w1) {
  const int M = n % 2 == 1 ? 1 : 2;
  const int nz = (n - M) / 2;
  std::vector<R> images;
  for (int k = 1; k <= nz; ++k) {
    const R w = real(w1 / std::cos((2 * k - 1) * M_PI / (2 * (2 * nz + 1))));
    images.push_back(sqrt(R(1) - R(1) / (w * w)));
  }
  return test::equal_ripple(images, M, test::ripple_eps(R(1) / R(10)));
}

TEST(GeneralSynthesisConditioning, OrderTwentyFiveMeetsTheClosedForm) {
  // Butterworth: 10 log10(1 + w^50), both terminations.
  for (bool doubly : {true, false}) {
    GeneralLadderRequest g;
    g.tf = butterworth(kMaxGeneralOrder);
    g.doubly_terminated = doubly;
    const GeneralLadder l = extract_ladder(g);
    EXPECT_LT(l.self_check_db.to_double(), 1e-20);
    for (int i = 0; i <= 200; ++i) {
      const long double w = 0.02L + i * 0.008L;  // up to 1.62: 105 dB
      const long double want = 10 * std::log10(1 + std::pow(w, 2.0L * kMaxGeneralOrder));
      ASSERT_NEAR(insertion_loss_db(l.network, w), want, 1e-9L)
          << "w " << static_cast<double>(w) << (doubly ? " doubly" : " singly");
    }
  }
  // Elliptic-like: the loss of the closed form, 10 log10(1 + eps^2 C(w)^2),
  // through the polynomials built from it; the pass band, the edge and the
  // transition up to 130 dB.
  for (bool doubly : {true, false}) {
    GeneralLadderRequest g;
    g.tf = elliptic_like(kMaxGeneralOrder, 1.1);
    g.doubly_terminated = doubly;
    const GeneralLadder l = extract_ladder(g);
    EXPECT_LT(l.self_check_db.to_double(), 1e-15);
    int checked = 0;
    for (int i = 0; i <= 300; ++i) {
      const double w = 0.005 + i * 0.0036;  // up to 1.085
      const double want = (doubly ? insertion_loss_db(g.tf, real(w))
                                  : singly_terminated_loss_db(g.tf, real(w)))
                              .to_double();
      if (want > 130) continue;
      ++checked;
      ASSERT_NEAR(insertion_loss_db(l.network, w), want, 1e-9)
          << "w " << w << (doubly ? " doubly" : " singly");
    }
    EXPECT_GT(checked, 250);
  }
}

TEST(GeneralSynthesisConditioning, AboveTheBoundIsRefused) {
  for (auto tf : {butterworth(kMaxGeneralOrder + 1), elliptic_like(kMaxGeneralOrder + 1, 1.1)}) {
    GeneralLadderRequest g;
    g.tf = tf;
    try {
      extract_ladder(g);
      ADD_FAILURE() << "order 26 not refused";
    } catch (const Failure& f) {
      EXPECT_EQ(f.kind(), FailureKind::kBadInput);
      EXPECT_NE(f.line().find("order 26 is above 25"), std::string::npos) << f.line();
    }
  }
}

}  // namespace
}  // namespace zl

#include "modes/root_finder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <type_traits>
#include <vector>

#include "common/number_text.h"
#include "modes/mode_polynomial.h"
#include "tests/test_util.h"

namespace zl {
namespace {

using test::real_of;
using test::ld;

template <class T>
ModePolynomial<T> chebyshev(int order, const char* amax) {
  return build_mode_polynomial<T>({}, 0, static_cast<Count>(order),
                                  real_of<T>(amax));
}

// The largest relative difference between a coefficient of MP and the same
// coefficient of the product of the found factors, formed in long double.
// Every MP here has positive coefficients only.
template <class T>
long double reconstruction_error(const ModePolynomial<T>& mp,
                                 const Factors<T>& f) {
  std::vector<long double> prod{1.0L};  // lowest power first
  auto times = [&](const std::vector<long double>& factor) {
    std::vector<long double> next(prod.size() + factor.size() - 1, 0.0L);
    for (size_t i = 0; i < prod.size(); ++i) {
      for (size_t k = 0; k < factor.size(); ++k) next[i + k] += prod[i] * factor[k];
    }
    prod = next;
  };
  if (mp.ORDER % 2 != 0) times({-ld(f.ZR), 1.0L});
  for (int j = 1; j <= f.NQ; ++j) times({ld(f.QC[j]), ld(f.QB[j]), 1.0L});
  EXPECT_EQ(prod.size(), static_cast<size_t>(mp.ORDER) + 1);
  long double worst = 0;
  for (int i = 0; i <= mp.ORDER && i < static_cast<int>(prod.size()); ++i) {
    const long double m = ld(mp.MP[i]);
    worst = std::max(worst, std::fabs(prod[i] - m) / std::fabs(m));
  }
  return worst;
}

void expect_rel(long double actual, const char* expected, long double rel,
                const std::string& what) {
  const long double e = std::stold(expected);
  EXPECT_NEAR(actual, e, rel * std::fabs(e)) << what;
}

template <class T>
class RootFinderTest : public ::testing::Test {};
using RealTypes = ::testing::Types<Real, Real113>;
TYPED_TEST_SUITE(RootFinderTest, RealTypes);

// The reference factors: every order from 2 to 5, with and without finite
// zeros (15 digits, the 56-bit root of order 5 to 17).
TYPED_TEST(RootFinderTest, FactorsOfTheSmallOrders) {
  using T = TypeParam;
  struct Case {
    std::vector<const char*> zeros;
    int m;
    const char* amax;
    const char* zr;  // nullptr for an even order
    std::vector<std::array<const char*, 2>> factors;
  } cases[] = {
      {{}, 2, "1", nullptr, {{"1.782501876267491", "1"}}},
      {{}, 3, "1", "-2.25719453754291", {{"1.10886082536298", "0.497085402095358"}}},
      {{},
       4,
       "1",
       nullptr,
       {{"0.786833808013066", "0.283220185850966"},
        {"2.77816994452192", "3.53082177739341"}}},
      {{"0.9", "0.7"},
       1,
       "0.1",
       "-1.7809635761006229",
       {{"1.62432213261689", "1.03814683508499"},
        {"0.84334799917406147", "0.217153721807299"}}},
  };
  for (const Case& c : cases) {
    std::array<T, kModesSize> zeros{};
    for (size_t i = 0; i < c.zeros.size(); ++i) zeros[i + 1] = real_of<T>(c.zeros[i]);
    const auto mp = build_mode_polynomial<T>(
        zeros, static_cast<Count>(c.zeros.size()), static_cast<Count>(c.m),
        real_of<T>(c.amax));
    const std::string name = "order " + std::to_string(mp.ORDER);
    const Factors<T> f = find_factors(mp.MP, mp.ORDER);
    ASSERT_EQ(f.NQ, static_cast<Count>(c.factors.size())) << name;
    if (c.zr == nullptr) {
      EXPECT_TRUE(f.ZR.is_zero()) << name;
      EXPECT_EQ(f.newton_iterations, 0) << name;
    } else {
      expect_rel(ld(f.ZR), c.zr, 1e-14L, name + " ZR");
      EXPECT_GT(f.newton_iterations, 0) << name;
    }
    for (int j = 1; j <= f.NQ; ++j) {
      const std::string fj = name + " factor " + std::to_string(j);
      expect_rel(ld(f.QB[j]), c.factors[j - 1][0], 1e-14L, fj + " QB");
      expect_rel(ld(f.QC[j]), c.factors[j - 1][1], 1e-14L, fj + " QC");
    }
    // Searches run only for the factors before the last.
    for (int j = 1; j < f.NQ; ++j) EXPECT_GT(f.bairstow_iterations[j], 0) << name;
    EXPECT_EQ(f.bairstow_iterations[f.NQ], 0) << name;
  }
}

TYPED_TEST(RootFinderTest, MirrorProductOfOrderThree) {
  using T = TypeParam;
  const Factors<T> f = find_factors(chebyshev<T>(3, "1").MP, 3);
  expect_rel(ld(f.QE1[1]), "-0.235401525833954", 1e-14L, "QE1");
  expect_rel(ld(f.QE0[1]), "0.247093896976304", 1e-14L, "QE0");
}

// Of order 23 the real root lies left of -10, where MP is positive: the
// search must start further left to end at it.
TYPED_TEST(RootFinderTest, NewtonStartMovesLeftOfTheRealRoot) {
  using T = TypeParam;
  const auto mp = chebyshev<T>(23, "1");
  long double at_start = 0;
  for (int i = 0; i <= mp.ORDER; ++i) {
    at_start += ld(mp.MP[i]) * std::pow(-10.0L, i);
  }
  ASSERT_GT(at_start, 0);
  const Factors<T> f = find_factors(mp.MP, mp.ORDER);
  EXPECT_LT(ld(f.ZR), -10);
  EXPECT_LT(reconstruction_error(mp, f), 1e-13L);
}

// Of order 7 at 0.01 dB the real-root search ends only on the relative
// stall test: its steps stay above TOL.
TYPED_TEST(RootFinderTest, StalledSearchEndsOnTheRelativeTest) {
  using T = TypeParam;
  const auto mp = chebyshev<T>(7, "0.01");
  const Factors<T> f = find_factors(mp.MP, mp.ORDER);
  if (std::is_same<T, Real>::value) {
    EXPECT_GE(f.newton_iterations, kStallFrom);
  }
  EXPECT_LT(f.newton_iterations, kMaxIterations);
  EXPECT_LT(reconstruction_error(mp, f), 1e-13L);
}

TYPED_TEST(RootFinderTest, EveryOrderAndRippleConverges) {
  using T = TypeParam;
  for (const char* amax : {"0.01", "0.1", "0.5", "1", "3"}) {
    for (int order = 2; order <= 25; ++order) {
      const auto mp = chebyshev<T>(order, amax);
      const std::string name =
          "order " + std::to_string(order) + " at " + amax + " dB";
      Factors<T> f;
      try {
        f = find_factors(mp.MP, mp.ORDER);
      } catch (const Failure& e) {
        ADD_FAILURE() << name << ": " << e.line();
        continue;
      }
      EXPECT_LT(reconstruction_error(mp, f), 1e-13L) << name;
    }
  }
}

TEST(RootFinderTest, OrdersOutsideTheListsAreRefused) {
  const auto mp = chebyshev<Real>(3, "1");
  for (int order : {-1, 0, 1, 26, 300}) {
    try {
      find_factors(mp.MP, static_cast<Count>(order));
      ADD_FAILURE() << "order " << order << " was accepted";
    } catch (const Failure& e) {
      EXPECT_EQ(e.kind(), FailureKind::kBadInput) << order;
    }
  }
}

// z^3 + 20000 z^2 + z + 20000 = (z + 20000)(z^2 + 1) is positive from -10
// to -10010: the start gives up.
TEST(RootFinderTest, StartThatNeverReachesTheRootFails) {
  std::array<Real, kModesSize> MP{};
  MP[0] = 20000;
  MP[1] = 1;
  MP[2] = 20000;
  MP[3] = 1;
  int iterations = 0;
  try {
    newton_root(MP, 3, iterations);
    ADD_FAILURE() << "no failure";
  } catch (const Failure& e) {
    EXPECT_EQ(e.line(), "No convergence in NEWTON");
  }
}

// z^4 + 3z^3 + 4z^2 + 6z + 4 = (z^2 + 2)(z^2 + 3z + 2): from p = q = 1 the
// first correction of q is 0 while that of p is -3, so a search that ended
// on either correction alone would stop at (-2, 1).
TEST(BairstowTest, EndsOnlyWhenBothCorrectionsAreSmall) {
  DeflationWork<Real> w;
  w.DP = {1, 3, 4, 6, 4};
  w.DEG = 4;
  Real p, q;
  int iterations = 0;
  bairstow_factor(w, p, q, iterations);
  EXPECT_GT(iterations, 1);
  EXPECT_NEAR(p.to_double(), 0.0, 1e-14);
  EXPECT_NEAR(q.to_double(), 2.0, 1e-14);
}

// Hand-made divisions where every agreement ties, with exact rows: a split
// at the last tie gives another quotient than one at the first.
TEST(DeflationTest, EqualAgreementMovesTheSplitLater) {
  {
    // z^2 + z + 1 by z + 1: f = (1, 0, 1), g = (0, 1, 0); all three
    // agreements are 1, so k = 2 and the quotient is f(0..1).
    DeflationWork<Real> w;
    w.DP = {1, 1, 1};
    w.DEG = 2;
    EXPECT_EQ(deflate_linear(w, Real(-1)), 2);
    EXPECT_EQ(w.DEG, 1);
    EXPECT_EQ(w.DP[0], Real(1));
    EXPECT_EQ(w.DP[1], Real(0));
  }
  {
    // z^4 + z^3 + z^2 + z + 2 by z^2 + z + 1: f = (1, 0, 0), g = (0, -1, 2);
    // the agreements 1, 1, 2 of the first pass and 1, 1, 1 of the second:
    // k = 3 = n - 1, all of the quotient from f.
    DeflationWork<Real> w;
    w.DP = {1, 1, 1, 1, 2};
    w.DEG = 4;
    EXPECT_EQ(deflate_quadratic(w, Real(1), Real(1)), 3);
    EXPECT_EQ(w.DEG, 2);
    EXPECT_EQ(w.DP[0], Real(1));
    EXPECT_EQ(w.DP[1], Real(0));
    EXPECT_EQ(w.DP[2], Real(0));
  }
}

TEST(DeflationTest, ZeroCoefficients) {
  // The linear split skips them: z^2 - 1 by z - 1 gives z + 1.
  DeflationWork<Real> lin;
  lin.DP = {1, 0, -1};
  lin.DEG = 2;
  EXPECT_EQ(deflate_linear(lin, Real(1)), 2);
  EXPECT_EQ(lin.DP[0], Real(1));
  EXPECT_EQ(lin.DP[1], Real(1));
  // The quadratic split divides by them: z^4 + 2 z^2 + 1 by z^2 + 1.
  DeflationWork<Real> quad;
  quad.DP = {1, 0, 2, 0, 1};
  quad.DEG = 4;
  try {
    deflate_quadratic(quad, Real(0), Real(1));
    ADD_FAILURE() << "no failure";
  } catch (const Failure& e) {
    EXPECT_EQ(e.line(), "Division by zero in DEFLATION");
  }
}

}  // namespace
}  // namespace zl

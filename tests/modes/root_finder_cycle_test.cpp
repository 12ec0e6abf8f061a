// The root searches end a recurring cycle of iterates early. The rules they
// follow say where a search ends: at a step below TOL, from the 1000th
// iteration on at a relative stall, with a failure after 10000. These
// tests run the rules out in full, iteration by iteration as written (the
// reference below), and demand the same bits and the same iteration counts
// from the searches on every Chebyshev and elliptic mode polynomial of a
// broad set, stalls included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "approx/approximation.h"
#include "common/failure.h"
#include "modes/mode_polynomial.h"
#include "modes/root_finder.h"
#include "tests/support/unoptimized.h"
#include "tests/test_util.h"

namespace zl {
namespace {

using test::real_of;

// The rules of newton_root run out: every iteration up to the end.
template <class T>
T full_newton(const std::array<T, kModesSize>& MP, int order, int& iterations) {
  const T TOL = tolerance<T>();
  T x = T(kNewtonStart);
  while (detail::newton_value(MP, order, x) > T(0)) x = x - T(1);
  for (int it = 1;; ++it) {
    const T step =
        detail::newton_value(MP, order, x) / detail::newton_slope(MP, order, x);
    x = x - step;
    iterations = it;
    if (abs(step) < TOL) return x;
    if (it >= kStallFrom && abs(step) <= ldexp(abs(x), kStallExponent)) return x;
    if (it >= kMaxIterations) raise(FailureKind::kNoConvergence);
  }
}

// The rules of bairstow_factor run out.
template <class T>
void full_bairstow(const DeflationWork<T>& w, T& p, T& q, int& iterations) {
  const int n = w.DEG;
  const auto& DP = w.DP;
  const T TOL = tolerance<T>();
  p = T(1);
  q = T(1);
  std::array<T, kModesSize> b{}, c{};
  for (int it = 1;; ++it) {
    b[0] = T(1);
    b[1] = DP[1] - p;
    for (int i = 2; i <= n; ++i) b[i] = (DP[i] - b[i - 1] * p) - b[i - 2] * q;
    c[0] = T(1);
    c[1] = b[1] - p;
    for (int i = 2; i <= n - 1; ++i) c[i] = (b[i] - c[i - 1] * p) - c[i - 2] * q;
    const T d = c[n - 1] - b[n - 1];
    const T den = int_power(c[n - 2], 2) - c[n - 3] * d;
    const T dp = (b[n - 1] * c[n - 2] - b[n] * c[n - 3]) / den;
    const T dq = (b[n] * c[n - 2] - b[n - 1] * d) / den;
    p = p + dp;
    q = q + dq;
    iterations = it;
    if (abs(dp) <= TOL && abs(dq) <= TOL) return;
    if (it >= kStallFrom && abs(dp) <= ldexp(abs(p), kStallExponent) &&
        abs(dq) <= ldexp(abs(q), kStallExponent)) {
      return;
    }
    if (it >= kMaxIterations) raise(FailureKind::kNoConvergence);
  }
}

struct Counts {
  int cases = 0, newton_stalls = 0, bairstow_stalls = 0;
};

// Splits MP with the searches and with the reference, one search at a time
// on the same deflated polynomial, and compares every result exactly.
template <class T>
void expect_same_as_full_run(const ModePolynomial<T>& mp, const std::string& name,
                             Counts& counts) {
  ++counts.cases;
  const int n = mp.ORDER;
  DeflationWork<T> w;
  for (int k = 0; k <= n; ++k) w.DP[k] = mp.MP[n - k];
  w.DEG = mp.ORDER;
  if (n % 2 != 0) {
    int it = 0, ref_it = 0;
    const T x = newton_root(mp.MP, mp.ORDER, it);
    const T ref = full_newton(mp.MP, n, ref_it);
    EXPECT_TRUE(x == ref) << name;
    EXPECT_EQ(it, ref_it) << name;
    if (ref_it >= kStallFrom) ++counts.newton_stalls;
    deflate_linear(w, ref);
  }
  for (int j = 1; j <= (n - 2) / 2; ++j) {
    T p, q, ref_p, ref_q;
    int it = 0, ref_it = 0;
    bairstow_factor(w, p, q, it);
    full_bairstow(w, ref_p, ref_q, ref_it);
    EXPECT_TRUE(p == ref_p && q == ref_q) << name << " factor " << j;
    EXPECT_EQ(it, ref_it) << name << " factor " << j;
    if (ref_it >= kStallFrom) ++counts.bairstow_stalls;
    deflate_quadratic(w, ref_p, ref_q);
  }
}

template <class T>
class RootFinderCycleTest : public ::testing::Test {};
using RealTypes = ::testing::Types<Real, Real113>;
TYPED_TEST_SUITE(RootFinderCycleTest, RealTypes);

// Unoptimized, the least, the greatest and 0.1 dB (with the stalls).
const std::vector<const char*> kRipples =
    test::kOptimized ? std::vector<const char*>{"0.01", "0.05", "0.1", "0.5", "1", "3"}
                     : std::vector<const char*>{"0.01", "0.1", "3"};

TYPED_TEST(RootFinderCycleTest, ChebyshevSearchesEndAsTheFullRun) {
  using T = TypeParam;
  Counts counts;
  for (const char* amax : kRipples) {
    for (int order = 2; order <= 25; ++order) {
      const auto mp = build_mode_polynomial<T>({}, 0, static_cast<Count>(order),
                                               real_of<T>(amax));
      expect_same_as_full_run(mp, "order " + std::to_string(order) + " at " +
                                      amax + " dB", counts);
    }
  }
  // The set holds stalled searches (order 17 at 0.1 dB among them at 56
  // bits), which the early end must reproduce.
  if (std::is_same<T, Real>::value) {
    EXPECT_GT(counts.newton_stalls, 0);
  }
}

TYPED_TEST(RootFinderCycleTest, EllipticSearchesEndAsTheFullRun) {
  using T = TypeParam;
  Counts counts;
  for (const char* amax : kRipples) {
    for (const char* ws : {"1.05", "1.5", "3"}) {
      for (int order = 3; order <= 25; ++order) {
        const int M = order % 2 != 0 ? 1 : 2;
        if ((order - M) / 2 > kMaxDesignZeros) continue;
        ApproxRequirements req;
        req.ripple_db = real_of<Real113>(amax);
        req.edge = Real113(1);
        req.stopband = real_of<Real113>(ws);
        req.order = order;
        const ApproxDesign d = approximate(req);
        std::array<T, kModesSize> Z{};
        for (std::size_t i = 0; i < d.z.size(); ++i) {
          Z[i + 1] = T::rounded_from(d.z[i]);
        }
        const std::string name = "order " + std::to_string(order) + " at " +
                                 amax + " dB, WS " + ws;
        try {
          const auto mp = build_mode_polynomial<T>(
              Z, static_cast<Count>(d.z.size()), static_cast<Count>(M),
              real_of<T>(amax));
          expect_same_as_full_run(mp, name, counts);
        } catch (const Failure& f) {
          ADD_FAILURE() << name << ": " << f.message();
        }
      }
    }
  }
  EXPECT_GT(counts.cases, 50 * static_cast<int>(kRipples.size()));
}

}  // namespace
}  // namespace zl

#include "realiz/reduce.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace zl {
namespace {

using Poly = std::array<Real, kPolySize>;

// Marks REM entries that REDUCE must leave alone.
const Real kUntouched = Real(777);

Poly poly(std::initializer_list<Real> c) {
  Poly p{};
  int i = 0;
  for (const Real& x : c) p[i++] = x;
  return p;
}

Poly untouched_rem() {
  Poly r;
  r.fill(kUntouched);
  return r;
}

struct EdgeCase {
  const char* name;
  Count N;
  Poly NUM, DEN;
  Real ZP, FA, FB;
  Real NVAL, DVAL;
  std::vector<Real> REM;  // expected REM(0..N-1)
};

// Every expected value here is exact: the inputs are small dyadic numbers,
// and each REM(j) is one correctly rounded quotient of exact integers.
TEST(ReduceTest, EdgeCasesGiveTheExactValuesAndLeaveTheRestOfRem) {
  const Real h = Real(1) / Real(2);
  const std::vector<EdgeCase> cases = {
      // D0 = 0.25*2 + 1 = 1.5; nothing is divided and REM stays as it was.
      {"degree 0", 0, poly({3}), poly({2}), h, Real(2), Real(1), Real(3),
       Real(3), {}},
      // 2 + y - 1.5(1 + y) = -0.5(y - 1).
      {"degree 1", 1, poly({2, 1}), poly({1, 1}), Real(1), Real(0), Real(1),
       Real(3), Real(2), {-h}},
      // 1 + y^2 - 2y = (y - 1)(y - 1).
      {"degree 2", 2, poly({1, 0, 1}), poly({0, 1}), Real(1), Real(0), Real(1),
       Real(2), Real(1), {Real(-1), Real(1)}},
      // At ZP = 1 all powers are 1: plain sums, sums of NUM 10 and DEN 26;
      // REM(j) = (NUM above j * DEN up to j - NUM up to j * DEN above j)/26.
      {"plain sums", 3, poly({1, 2, 3, 4}), poly({5, 6, 7, 8}), Real(1),
       Real(0), Real(1), Real(10), Real(26),
       {Real(9 * 5 - 1 * 21) / Real(26), Real(7 * 11 - 3 * 15) / Real(26),
        Real(4 * 18 - 6 * 8) / Real(26)}},
      // At ZP = 0: REM(j) = (NUM(j+1) DEN(0) - NUM(0) DEN(j+1)) / DEN(0),
      // whatever FB; DVAL = DEN(0) FB.
      {"point 0", 3, poly({1, 2, 3, 4}), poly({2, 1, 1, 3}), Real(0), Real(0),
       Real(2), Real(1), Real(4),
       {Real(2 * 2 - 1 * 1) / Real(2), Real(3 * 2 - 1 * 1) / Real(2),
        Real(4 * 2 - 1 * 3) / Real(2)}},
      // D(y) = 1 + y, D0 = 2, c = 3/4: 2 + y - 0.75(1 + y)^2
      // = (y - 1)(-1.25 - 0.75y); REM holds only the low coefficient.
      {"FA not 0", 1, poly({2, 1}), poly({1, 1}), Real(1), Real(1), Real(1),
       Real(3), Real(4), {Real(-5) / Real(4)}},
  };
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Poly REM = untouched_rem();
    const Reduction<Real> r = REDUCE(c.N, c.NUM, c.DEN, c.ZP, c.FA, c.FB, REM);
    EXPECT_EQ(r.NVAL, c.NVAL);
    EXPECT_EQ(r.DVAL, c.DVAL);
    for (int j = 0; j < kPolySize; ++j) {
      const Real want = j < c.N ? c.REM[j] : kUntouched;
      EXPECT_EQ(REM[j], want) << "REM(" << j << ")";
    }
  }
}

// The quotient of G(y) by (y - y0), highest coefficient first down to the
// constant; G is given lowest power first and vanishes at y0.
std::vector<double> quotient(const std::vector<double>& G, double y0) {
  const int n = static_cast<int>(G.size()) - 1;
  std::vector<double> q(n);
  double carry = 0;
  for (int i = n; i >= 1; --i) {
    carry = G[i] + carry * y0;
    q[i - 1] = carry;
  }
  return q;
}

// Random polynomials of degrees 1 to 8 at random points: REDUCE must agree
// with the defining identity, computed here independently in doubles.
TEST(ReduceTest, RemIsTheQuotientOfTheNumeratorLessTheElement) {
  std::mt19937 gen(20240611);
  std::uniform_real_distribution<double> coef(-2.0, 2.0);
  std::uniform_real_distribution<double> point(0.05, 1.0);
  const auto real = [](double x) {
    // The nearest Real to x with 40 significant bits, exactly a double.
    return Real::scaled(static_cast<long long>(std::ldexp(x, 40)), -40);
  };
  for (int trial = 0; trial < 200; ++trial) {
    const int N = 1 + trial % 8;
    const bool weighted = trial % 2 == 1;
    Poly NUM{}, DEN{};
    for (int i = 0; i <= N; ++i) {
      NUM[i] = real(coef(gen));
      DEN[i] = real(coef(gen));
    }
    const Real ZP = real(point(gen));
    const Real FA = weighted ? real(coef(gen)) : Real(0);
    const Real FB = real(coef(gen) + 3.0);
    Poly REM = untouched_rem();
    const Reduction<Real> r = REDUCE(static_cast<Count>(N), NUM, DEN, ZP, FA,
                                     FB, REM);
    const double c = (r.NVAL / r.DVAL).to_double();
    const double y0 = ZP.to_double() * ZP.to_double();
    SCOPED_TRACE("trial " + std::to_string(trial));
    ASSERT_EQ(REM[N], kUntouched);
    if (!weighted) {
      // NUM(y) - c FB DEN(y) = (y - y0) REM(y) at several points.
      for (double y : {-1.5, 0.0, 0.4, 1.0, 3.0}) {
        double lhs = 0, rhs = 0, scale = 0, p = 1;
        for (int i = 0; i <= N; ++i) {
          const double term = c * FB.to_double() * DEN[i].to_double();
          lhs += (NUM[i].to_double() - term) * p;
          scale += (std::abs(NUM[i].to_double()) + std::abs(term)) *
                   std::abs(p);
          if (i < N) rhs += REM[i].to_double() * p;
          p *= y;
        }
        rhs *= (y - y0);
        EXPECT_NEAR(lhs, rhs, 1e-12 * (scale + 1)) << "y = " << y;
      }
    } else {
      // NUM(y) - c (FA y + FB) DEN(y), divided by (y - y0): REM holds its
      // coefficients of y^0 .. y^(N-1).
      std::vector<double> G(N + 2, 0.0);
      for (int i = 0; i <= N; ++i) {
        G[i] += NUM[i].to_double() - c * FB.to_double() * DEN[i].to_double();
        G[i + 1] -= c * FA.to_double() * DEN[i].to_double();
      }
      const std::vector<double> q = quotient(G, y0);
      double scale = 0;
      for (double g : G) scale += std::abs(g);
      for (int j = 0; j < N; ++j) {
        EXPECT_NEAR(REM[j].to_double(), q[j], 1e-11 * (scale + 1))
            << "REM(" << j << ")";
      }
    }
  }
}

TEST(ReduceTest, FailuresAreTaggedWithTheStep) {
  struct FailCase {
    const char* name;
    Count N;
    Poly DEN;
    Real FA;
    FailureKind kind;
    std::string line;
  };
  const std::vector<FailCase> cases = {
      // DEN(1) = 1 - 1 = 0.
      {"DEN vanishes at y0", 1, poly({1, -1}), Real(0),
       FailureKind::kDivisionByZero, "Division by zero in REDUCE"},
      // D0 = 1*(-1) + 1 = 0.
      {"D0 is 0", 2, poly({1, 1, 1}), Real(-1), FailureKind::kDivisionByZero,
       "Division by zero in REDUCE"},
      {"N below 0", -1, poly({1}), Real(0), FailureKind::kBadInput,
       "More elements than the filter has in REDUCE"},
      {"N above 16", 17, poly({1}), Real(0), FailureKind::kBadInput,
       "Degree of the filter above 16 in REDUCE"},
  };
  for (const FailCase& c : cases) {
    SCOPED_TRACE(c.name);
    Poly REM{};
    try {
      REDUCE(c.N, poly({1, 2, 3}), c.DEN, Real(1), c.FA, Real(1), REM);
      ADD_FAILURE() << "no failure";
    } catch (const Failure& f) {
      EXPECT_EQ(f.kind(), c.kind);
      EXPECT_EQ(f.line(), c.line);
    }
  }
  // At degree 0 nothing is divided: DVAL = 0 is returned to the caller.
  Poly REM{};
  const Reduction<Real> r =
      REDUCE(0, poly({5}), poly({0}), Real(1), Real(0), Real(1), REM);
  EXPECT_EQ(r.NVAL, Real(5));
  EXPECT_TRUE(r.DVAL.is_zero());
}

}  // namespace
}  // namespace zl

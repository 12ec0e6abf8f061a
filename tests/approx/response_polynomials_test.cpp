// The characteristic polynomials of the classical responses against their
// closed forms and exact tables: Papoulis' L_n, the Bessel and Chebyshev
// polynomials as exact rationals, the loss of each response at many
// frequencies against its defining formula, Bessel's delay flat to the
// order theory gives, the equal-termination transformation, and the order
// searches.
#include "approx/response_design.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "approx/approximation.h"
#include "approx/loss_function.h"

namespace zl {
namespace {

using boost::multiprecision::cpp_rational;
using Rationals = RationalCoefficients;

Real113 real(const char* text) { return requirement_number(text, "x"); }

long double eps2(long double db) { return std::expm1(db * std::log(10.0L) / 10); }

// T_n(x) from its definition: cos(n acos x) inside [-1, 1], cosh(n acosh x)
// above it.
long double chebyshev_t(int n, long double x) {
  if (std::fabs(x) <= 1) return std::cos(n * std::acos(x));
  return std::cosh(n * std::acosh(x));
}

cpp_rational value_at(const Rationals& p, const cpp_rational& x) {
  cpp_rational y = 0;
  for (std::size_t k = p.size(); k > 0; --k) y = y * x + p[k - 1];
  return y;
}

// Frequencies from 0 to 4 across the edge, crowded near it.
std::vector<long double> frequencies() {
  std::vector<long double> w;
  for (int i = 0; i <= 80; ++i) w.push_back(0.05L * i);
  for (long double d : {1e-6L, 1e-3L, 0.01L}) {
    w.push_back(1 - d);
    w.push_back(1 + d);
  }
  return w;
}

TEST(ClassicalTablesTest, ExactPolynomialsAgainstTheTables) {
  // Papoulis' optimum monotonic polynomials as the tables give them.
  const std::vector<Rationals> legendre = {
      {0, 0, 1},                       // L_2 = x^2 (x = w^2)
      {0, 1, -3, 3},                   // L_3
      {0, 0, 3, -8, 6},                // L_4
      {0, 1, -8, 28, -40, 20},         // L_5
  };
  for (int n = 2; n <= 5; ++n) {
    EXPECT_EQ(legendre_polynomial(n), legendre[static_cast<std::size_t>(n - 2)]) << n;
  }
  EXPECT_EQ(bessel_polynomial(3), (Rationals{15, 15, 6, 1}));
  EXPECT_EQ(bessel_polynomial(4), (Rationals{105, 105, 45, 10, 1}));
  EXPECT_EQ(chebyshev_polynomial(5), (Rationals{0, 5, 0, -20, 0, 16}));
  // Every order: L_n(0) = 0, L_n(1) = 1 exactly, L_n nondecreasing on [0, 1]
  // (its derivative not below 0 at 200 points), of degree n in x.
  for (int n = 2; n <= 15; ++n) {
    const Rationals l = legendre_polynomial(n);
    ASSERT_EQ(l.size(), static_cast<std::size_t>(n + 1)) << n;
    EXPECT_EQ(value_at(l, 0), 0) << n;
    EXPECT_EQ(value_at(l, 1), 1) << n;
    Rationals d;
    for (std::size_t k = 1; k < l.size(); ++k) d.push_back(l[k] * static_cast<long>(k));
    for (int i = 0; i <= 200; ++i) {
      EXPECT_GE(value_at(d, cpp_rational(i, 200)), 0) << n << " at " << i;
    }
    // The steepest monotonic cut-off: L_n'(1) exceeds the Butterworth's n.
    if (n > 2) {
      EXPECT_GT(value_at(d, 1), n) << n;
    }
  }
}

// Each flat response, orders 2 to 15: the polynomials' loss against the
// defining formula at many frequencies, and the loss at the edge asked.
TEST(ClassicalLossTest, PolynomialsAgainstTheirDefinitions) {
  for (const char* edge : {"3.0103", "0.5", "6"}) {
    const Real113 a = real(edge);
    const long double e2 = eps2(a.to_double());
    for (int n = 2; n <= 15; ++n) {
      const CharacteristicPolynomials b = butterworth_polynomials(n, a);
      const CharacteristicPolynomials l = legendre_polynomials(n, a);
      const CharacteristicPolynomials be = bessel_polynomials(n, a);
      const Rationals lr = legendre_polynomial(n);
      for (long double w : frequencies()) {
        const long double butter = 10 * std::log10(1 + e2 * std::pow(w, 2 * n));
        EXPECT_NEAR(characteristic_loss_db(b, w), butter, 1e-9 * (1 + butter)) << n << " " << w;
        long double L = 0;
        for (std::size_t k = lr.size(); k > 0; --k) {
          L = L * w * w + static_cast<long double>(lr[k - 1]);
        }
        const long double leg = 10 * std::log10(1 + e2 * L);
        EXPECT_NEAR(characteristic_loss_db(l, w), leg, 1e-9 * (1 + leg)) << n << " " << w;
      }
      for (const CharacteristicPolynomials* c : {&b, &l, &be}) {
        EXPECT_NEAR(characteristic_loss_db(*c, 1.0L), a.to_double(), 1e-12) << n;
        EXPECT_EQ(characteristic_loss_db(*c, 0.0L), 0) << n;
        EXPECT_EQ(c->zeros_at_infinity, n);
      }
      // Bessel: the loss grows with w (|B_n(jw)| does).
      long double last = -1;
      for (long double w : {0.0L, 0.25L, 0.5L, 1.0L, 2.0L, 4.0L}) {
        const long double x = characteristic_loss_db(be, w);
        EXPECT_GT(x, last) << n << " " << w;
        last = x;
      }
    }
  }
}

// The group delay of 1/B_n(s) is maximally flat: with B(jw) = A(w) + jC(w),
// tau = (C'A - CA')/(A^2 + C^2), and N - tau(0) D = O(w^(2n)) exactly: its
// Taylor coefficients below w^(2n) vanish and that of w^(2n) does not.
TEST(ClassicalLossTest, BesselDelayIsMaximallyFlat) {
  for (int n = 2; n <= 15; ++n) {
    const Rationals b = bessel_polynomial(n);
    Rationals A(b.size(), 0), C(b.size(), 0);
    for (std::size_t k = 0; k < b.size(); ++k) {
      const int sign = (k / 2) % 2 == 0 ? 1 : -1;  // j^k = sign * (1 or j)
      (k % 2 == 0 ? A : C)[k] = b[k] * sign;
    }
    auto derivative = [](const Rationals& p) {
      Rationals d(p.size(), 0);
      for (std::size_t k = 1; k < p.size(); ++k) d[k - 1] = p[k] * static_cast<long>(k);
      return d;
    };
    auto mul = [](const Rationals& x, const Rationals& y) {
      Rationals out(x.size() + y.size() - 1, 0);
      for (std::size_t i = 0; i < x.size(); ++i)
        for (std::size_t j = 0; j < y.size(); ++j) out[i + j] += x[i] * y[j];
      return out;
    };
    const Rationals ca = mul(derivative(C), A), ac = mul(C, derivative(A));
    const Rationals aa = mul(A, A), cc = mul(C, C);
    const cpp_rational tau0 = (ca[0] - ac[0]) / (aa[0] + cc[0]);
    EXPECT_EQ(tau0, 1) << n;  // B_n(0) = B_n'(0): unit delay
    for (std::size_t k = 0; k <= static_cast<std::size_t>(2 * n); ++k) {
      const cpp_rational r = (ca[k] - ac[k]) - tau0 * (aa[k] + cc[k]);
      if (k < static_cast<std::size_t>(2 * n)) {
        EXPECT_EQ(r, 0) << "order " << n << ", w^" << k;
      } else {
        EXPECT_NE(r, 0) << "order " << n << ", w^" << k;
      }
    }
  }
}

// Chebyshev and the elliptic designs of the approximation: the polynomials'
// loss against T_n and against the stop-band loss of loss_function.h.
TEST(EqualRippleTest, PolynomialsAgainstTheZDomainLoss) {
  const Real113 ripple = real("0.1");
  const long double e2 = eps2(0.1L);
  for (int n = 2; n <= 15; ++n) {
    const CharacteristicPolynomials c = equal_ripple_polynomials({}, n, ripple);
    for (long double w : frequencies()) {
      const long double t = chebyshev_t(n, w);
      const long double x = 10 * std::log10(1 + e2 * t * t);
      EXPECT_NEAR(characteristic_loss_db(c, w), x, 1e-9 * (1 + x)) << n << " " << w;
    }
  }
  for (int n = 3; n <= 15; ++n) {
    ApproxRequirements q;
    q.ripple_db = ripple;
    q.edge = Real113(1);
    q.stopband = real("1.5");
    q.order = n;
    const ApproxDesign d = approximate(q);
    const CharacteristicPolynomials c =
        equal_ripple_polynomials(d.omega, d.zeros_at_infinity, ripple);
    ASSERT_EQ(c.order, n);
    ASSERT_EQ(c.finite_zeros, d.finite_zeros);
    std::vector<long double> z;
    for (const Real113& x : d.z) z.push_back(x.backend().convert_to<long double>());
    for (long double w = 1.01L; w < 8; w *= 1.07L) {
      const long double expected =
          loss_db(e2, loss_exponent(z, d.zeros_at_infinity, image_of_frequency(w)));
      EXPECT_NEAR(characteristic_loss_db(c, w), expected, 1e-9 * (1 + expected)) << n << " " << w;
    }
    // The pass band: 0 at the reflection zeros, the ripple at the edge.
    EXPECT_NEAR(characteristic_loss_db(c, 1.0L), 0.1L, 1e-12);
    EXPECT_NEAR(characteristic_loss_db(c, 0.0L), n % 2 == 0 ? 0.1L : 0.0L, 1e-12);
    if (n % 2 == 0) {
      EXPECT_NEAR(characteristic_loss_db(c, lowest_reflection_zero(c)).to_double(), 0, 1e-25);
    }
  }
}

// Inverse Chebyshev: the closed form 10 log10(1 + d^2 / T(ws/w)^2), T = T_n
// (odd) or T_n(sqrt(u1^2 + (1 - u1^2) u^2)) (even), the loss at the edge
// asked, equal minima AMIN from ws on, the zeros where T vanishes.
TEST(InverseChebyshevTest, ClosedFormEqualMinimaAndEdge) {
  const long double pi = 3.141592653589793238462643383279503L;
  for (int n = 2; n <= 15; ++n) {
    const InverseChebyshev ic = inverse_chebyshev_polynomials(n, real("3.0103"), real("60"));
    const CharacteristicPolynomials& c = ic.poly;
    const long double ws = ic.stopband_edge.backend().convert_to<long double>();
    const long double d2 = eps2(60);
    const long double u1 = std::cos((n - 1) * pi / (2 * n));
    auto T = [&](long double u) {
      return n % 2 != 0 ? chebyshev_t(n, u)
                        : chebyshev_t(n, std::sqrt(u1 * u1 + (1 - u1 * u1) * u * u));
    };
    EXPECT_EQ(c.zeros_at_infinity, n % 2 != 0 ? 1 : 2) << n;
    EXPECT_EQ(c.order, n);
    for (long double w : frequencies()) {
      if (w == 0) continue;
      const long double t = T(ws / w);
      const long double x = 10 * std::log10(1 + d2 / (t * t));
      EXPECT_NEAR(characteristic_loss_db(c, w), x, 1e-9 * (1 + x)) << n << " " << w;
    }
    EXPECT_NEAR(characteristic_loss_db(c, 1.0L), 3.0103L, 1e-12) << n;
    EXPECT_NEAR(characteristic_loss_db(c, ws), 60, 1e-9) << n;
    long double least = 1e9;
    for (long double w = ws; w < 50 * ws; w *= 1.002L) {
      least = std::min(least, characteristic_loss_db(c, w));
    }
    EXPECT_GE(least, 60 - 1e-9) << n;  // no minimum below AMIN
    // and the minima reach it: the loss where T = +-1, at u = cos(k pi/n)
    // (even: where the substituted argument is).
    for (int k = 1; 2 * k < n; ++k) {
      const long double ck = std::cos(k * pi / n);
      const long double u =
          n % 2 != 0 ? ck : std::sqrt((ck * ck - u1 * u1) / (1 - u1 * u1));
      EXPECT_NEAR(characteristic_loss_db(c, ws / u), 60, 1e-9) << n << " " << k;
    }
    for (const Real113& z : c.zeros) {
      EXPECT_GT(characteristic_loss_db(c, z.backend().convert_to<long double>()), 150) << n;
    }
  }
}

// Equal terminations of an even order: loss 0 at w = 0, the ripple at the
// edge and nowhere above it in the pass band, and the least loss from the
// asked stop-band edge as the design reports it, at least AMIN.
TEST(EqualTerminationTest, TransformedFunctionKeepsRippleAndMeetsAmin) {
  for (ResponseKind kind : {ResponseKind::kChebyshev, ResponseKind::kElliptic}) {
    for (int n : {2, 4, 6, 8, 10, 12, 14}) {
      ResponseRequirements r;
      r.kind = kind;
      r.ripple_given = true;
      r.equal_terminations = true;
      r.approx.ripple_db = real("0.2");
      r.approx.edge = real("1000");
      r.approx.stopband = real("1300");
      r.approx.loss_db = real("20");
      r.approx.order = n;
      const ResponseDesign d = design_response(r);
      ASSERT_FALSE(d.equal_ripple);
      const CharacteristicPolynomials& c = d.poly;
      ASSERT_EQ(c.order, n);
      EXPECT_EQ(characteristic_loss_db(c, 0.0L), 0) << n;
      EXPECT_NEAR(characteristic_loss_db(c, 1.0L), 0.2L, 1e-12) << n;
      long double high = 0;
      for (int i = 0; i <= 1000; ++i) high = std::max(high, characteristic_loss_db(c, i / 1000.0L));
      EXPECT_NEAR(high, 0.2L, 1e-12) << n;  // at the edge, w = 1
      EXPECT_LE(high, 0.2L + 1e-12) << n;
      long double least = 1e9;
      for (long double w = 1.3L; w < 40; w *= 1.002L) {
        bool near_zero = false;
        for (const Real113& z : c.zeros) {
          near_zero = near_zero || std::fabs(w / z.backend().convert_to<long double>() - 1) < 1e-3;
        }
        if (!near_zero) least = std::min(least, characteristic_loss_db(c, w));
      }
      ASSERT_TRUE(d.min_stopband_loss_db);
      EXPECT_NEAR(least, d.min_stopband_loss_db->to_double(), 0.05) << n;
      EXPECT_GE(least, d.min_stopband_loss_db->to_double() - 1e-9) << n;
    }
  }
  // The lowest order: the transformation costs selectivity, so the even
  // order that met AMIN as it was may not meet it transformed.
  ResponseRequirements r;
  r.kind = ResponseKind::kChebyshev;
  r.ripple_given = true;
  r.equal_terminations = true;
  r.approx.ripple_db = real("0.5");
  r.approx.edge = Real113(1);
  r.approx.stopband = real("1.5");
  r.approx.loss_db = real("50");
  const ResponseDesign d = design_response(r);
  ApproxRequirements plain = r.approx;
  plain.chebyshev = true;
  const ApproxDesign a = approximate(plain);
  EXPECT_EQ(a.order, 8);
  EXPECT_FALSE(d.equal_ripple);  // order 8, transformed, still reaches 50 dB
  EXPECT_EQ(d.poly.order, 8);
  EXPECT_GE(d.min_stopband_loss_db->to_double(), 50);
  EXPECT_LT(d.min_stopband_loss_db->to_double(), a.min_stopband_loss_db->to_double());
}

// The lowest orders of the flat responses: the order found meets AMIN and
// the one below does not; Butterworth's is the closed form's.
TEST(ClassicalOrderTest, LowestOrderMeetsAminAndTheOneBelowDoesNot) {
  for (ResponseKind kind : {ResponseKind::kButterworth, ResponseKind::kLegendre,
                            ResponseKind::kBessel, ResponseKind::kInverseChebyshev}) {
    for (const char* loss : {"20", "40", "60"}) {
      ResponseRequirements r;
      r.kind = kind;
      r.approx.edge = real("2");
      r.approx.stopband = real(kind == ResponseKind::kBessel ? "8" : "4");
      r.approx.loss_db = real(loss);
      const ResponseDesign d = design_response(r);
      const int n = d.poly.order;
      ASSERT_GE(n, 2);
      EXPECT_GE(d.min_stopband_loss_db->to_double(), std::stod(loss) - 1e-12) << n;
      if (n > 2) {
        r.approx.order = n - 1;
        const ResponseDesign below = design_response(r);
        EXPECT_LT(below.min_stopband_loss_db->to_double(), std::stod(loss)) << n;
      }
      if (kind == ResponseKind::kButterworth) {
        const double e2 = std::expm1(3.0103 * std::log(10.0) / 10);
        const double need = std::log10((std::pow(10, std::stod(loss) / 10) - 1) / e2) /
                            (2 * std::log10(2.0));
        EXPECT_EQ(n, static_cast<int>(std::ceil(need))) << loss;
      }
    }
  }
}

}  // namespace
}  // namespace zl

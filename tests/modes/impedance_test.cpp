#include "modes/impedance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "common/number_text.h"
#include "modes/mode_polynomial.h"
#include "modes/root_finder.h"
#include "tests/test_util.h"

namespace zl {
namespace {

using test::real_of;
using test::ld;

using Complex = std::complex<long double>;

struct Spec {
  std::vector<const char*> zeros;
  int m;
  const char* amax;
};

template <class T>
struct Built {
  ModePolynomial<T> mp;
  Factors<T> f;
  ImpedancePolynomials<T> z;
};

template <class T>
Built<T> build(const Spec& spec) {
  std::array<T, kModesSize> zeros{};
  for (size_t i = 0; i < spec.zeros.size(); ++i) {
    zeros[i + 1] = real_of<T>(spec.zeros[i]);
  }
  Built<T> b;
  b.mp = build_mode_polynomial<T>(zeros, static_cast<Count>(spec.zeros.size()),
                                  static_cast<Count>(spec.m), real_of<T>(spec.amax));
  b.f = find_factors(b.mp.MP, b.mp.ORDER);
  b.z = build_impedance(b.mp, b.f);
  return b;
}

// c(0) + c(1) y + ... + c(top) y^top in long double.
template <class T>
Complex poly(const std::array<T, kModesSize>& c, int top, Complex y) {
  Complex sum = 0;
  for (int i = 0; i <= top; ++i) sum += ld(c[i]) * std::pow(y, i);
  return sum;
}

// D(s) and F(s) from their definitions in z^2 = 1 + 1/s^2.
template <class T>
void d_and_f(const Built<T>& b, Complex s, Complex& D, Complex& F) {
  const int n = b.mp.ORDER;
  const int nq = b.z.NQ;
  const Complex y = 1.0L + 1.0L / (s * s);
  const int r_top = b.z.EVEN == 1 ? nq - 1 : nq;
  D = std::pow(s, n) * poly(b.z.P, nq, y) +
      std::pow(s, n - 1) * poly(b.z.R, r_top, y);
  F = std::pow(s, n) * poly(b.z.Q, nq, y);
}

template <class T>
class ImpedanceTest : public ::testing::Test {};
using RealTypes = ::testing::Types<Real, Real113>;
TYPED_TEST_SUITE(ImpedanceTest, RealTypes);

// Compares to half a unit of the last decimal shown; a value shown without
// a decimal point must come out exactly.
void expect_shown(long double actual, const std::string& shown,
                  const std::string& what) {
  const size_t point = shown.find('.');
  if (point == std::string::npos) {
    EXPECT_EQ(actual, std::stold(shown)) << what;
    return;
  }
  const int decimals = static_cast<int>(shown.size() - point - 1);
  EXPECT_NEAR(actual, std::stold(shown), 0.5L * std::pow(10.0L, -decimals))
      << what;
}

TYPED_TEST(ImpedanceTest, PolynomialsOfTheReferenceCases) {
  using T = TypeParam;
  struct Case {
    Spec spec;
    std::vector<std::string> P, Q, R;
  } cases[] = {
      {{{}, 3, "1"}, {"-0.4852553", "2.520644"}, {"0.5088471", "1.526541"},
       {"1.011658", "1"}},
      {{{}, 2, "1"}, {"-0.1043242", "1.122018"}, {"0.5088471", "0.5088471"},
       {"1.117158"}},
      {{{}, 4, "0.5"}, {"-0.9440226", "2.679260", "1.059254"},
       {"0.3493114", "2.095868", "0.3493114"}, {"0.4804579", "2.865626"}},
      {{{"0.6"}, 3, "0.5"}, {"-0.3806735", "0.6149993", "3.342623"},
       {"0.1257521", "1.984089", "1.467108"}, {"-0.02238857", "3.150361", "1"}},
  };
  for (const Case& c : cases) {
    const Built<T> b = build<T>(c.spec);
    const std::string name = "order " + std::to_string(b.mp.ORDER) + " at " +
                             c.spec.amax + " dB";
    ASSERT_EQ(b.z.NQ + 1, static_cast<int>(c.P.size())) << name;
    EXPECT_EQ(b.z.EVEN, b.mp.EVEN) << name;
    for (int i = 0; i <= b.z.NQ; ++i) {
      expect_shown(ld(b.z.P[i]), c.P[i], name + " P " + std::to_string(i));
      expect_shown(ld(b.z.Q[i]), c.Q[i], name + " Q " + std::to_string(i));
    }
    for (size_t i = 0; i < c.R.size(); ++i) {
      expect_shown(ld(b.z.R[i]), c.R[i], name + " R " + std::to_string(i));
    }
    // Nothing above the degrees.
    for (int i = static_cast<int>(c.R.size()); i < kModesSize; ++i) {
      EXPECT_TRUE(b.z.R[i].is_zero()) << name << " R " << i;
    }
  }
}

// The leading coefficients are exact, and Q(1) = P(1) (F/D -> 1 at
// infinite s) up to rounding, for every order.
TYPED_TEST(ImpedanceTest, TopCoefficientsAndLevelOfEveryOrder) {
  using T = TypeParam;
  for (const char* amax : {"0.1", "1", "3"}) {
    for (int order = 2; order <= 25; ++order) {
      Spec spec{{}, order, amax};
      if (order >= 6) spec = {{"0.95", "0.8"}, order - 4, amax};
      const Built<T> b = build<T>(spec);
      const std::string name = "order " + std::to_string(order) + " at " + amax;
      const int nq = b.z.NQ;
      if (order % 2 == 0) {
        EXPECT_EQ(b.z.P[nq], b.mp.RIPFAC) << name;
        EXPECT_TRUE(b.z.R[nq].is_zero()) << name;
      } else {
        EXPECT_EQ(b.z.R[nq], T(1)) << name;
      }
      long double sp = 0, sq = 0;
      for (int i = 0; i <= nq; ++i) {
        sp += ld(b.z.P[i]);
        sq += ld(b.z.Q[i]);
      }
      EXPECT_NEAR(sq, sp, 1e-13L * std::fabs(sp)) << name;
    }
  }
}

// |D|^2 - |F|^2 on s = j w is the transmission: it vanishes at every finite
// zero, w = 1/sqrt(1 - ZEROS(k)^2); the loss |D|^2/(|D|^2 - |F|^2) in dB
// stays within 0..AMAX up to the pass-band edge and is AMAX there (s = 0
// itself is z = infinity, left out).
TYPED_TEST(ImpedanceTest, TransmissionVanishesAtTheZerosAndRipplesInTheBand) {
  using T = TypeParam;
  const Spec specs[] = {{{"0.6"}, 3, "0.5"}, {{"0.9", "0.7"}, 2, "0.1"}};
  for (const Spec& spec : specs) {
    const Built<T> b = build<T>(spec);
    const std::string name = "order " + std::to_string(b.mp.ORDER);
    Complex D, F, Dm, Fm;
    for (const char* zero : spec.zeros) {
      const long double a = ld(real_of<T>(zero));
      const Complex s(0, 1 / std::sqrt(1 - a * a));
      d_and_f(b, s, D, F);
      d_and_f(b, -s, Dm, Fm);
      const Complex t = D * Dm - F * Fm;
      EXPECT_LT(std::abs(t), 1e-12L * std::abs(D * Dm)) << name << " zero " << zero;
    }
    const long double amax = ld(real_of<T>(spec.amax));
    for (int k = 1; k <= 100; ++k) {
      const long double w = k / 100.0L;
      d_and_f(b, Complex(0, w), D, F);
      const long double d2 = std::norm(D), f2 = std::norm(F);
      const long double loss = 10 * std::log10(d2 / (d2 - f2));
      if (k == 100) {
        EXPECT_NEAR(loss, amax, 1e-12L) << name;
      } else {
        EXPECT_GE(loss, -1e-12L) << name << " w " << w;
        EXPECT_LE(loss, amax + 1e-12L) << name << " w " << w;
      }
    }
  }
}

// A pair whose mirror product has QE1 + QE0 + 1 < 0 has no real factor
// S2 s^2 + S1 s + 1: the square root fails.
TEST(ImpedanceTest, PairWithoutARealFactorFails) {
  Built<Real> b = build<Real>({{}, 2, "1"});
  b.f.QE1[1] = -3;
  b.f.QE0[1] = 1;
  try {
    build_impedance(b.mp, b.f);
    ADD_FAILURE() << "no failure";
  } catch (const Failure& e) {
    EXPECT_EQ(e.line(), "Illegal function call in IMPEDANCE");
  }
}

TEST(ImpedanceTest, FactorsNotOfTheOrderAreRefused) {
  const Built<Real> b = build<Real>({{}, 4, "1"});
  Factors<Real> fewer = b.f;
  fewer.NQ = 1;
  ModePolynomial<Real> wrong_parity = b.mp;
  wrong_parity.EVEN = 0;
  ModePolynomial<Real> too_high = b.mp;
  too_high.ORDER = 26;
  struct Case {
    const char* name;
    const ModePolynomial<Real>& mp;
    const Factors<Real>& f;
  } cases[] = {{"fewer factors", b.mp, fewer},
               {"parity", wrong_parity, b.f},
               {"order 26", too_high, b.f}};
  for (const Case& c : cases) {
    try {
      build_impedance(c.mp, c.f);
      ADD_FAILURE() << c.name << " was accepted";
    } catch (const Failure& e) {
      EXPECT_EQ(e.kind(), FailureKind::kBadInput) << c.name;
    }
  }
}

}  // namespace
}  // namespace zl

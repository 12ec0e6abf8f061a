#include "modes/natural_modes.h"

#include <gtest/gtest.h>

#include <cmath>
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

template <class T>
NaturalModes<T> chebyshev_modes(int order, const char* amax) {
  const auto mp = build_mode_polynomial<T>({}, 0, static_cast<Count>(order),
                                           real_of<T>(amax));
  return convert_modes(find_factors(mp.MP, mp.ORDER), mp.ORDER);
}

template <class T>
class NaturalModesTest : public ::testing::Test {};
using RealTypes = ::testing::Types<Real, Real113>;
TYPED_TEST_SUITE(NaturalModesTest, RealTypes);

// The reference rows as the report rounds them: seven decimals, and one for
// the Q (nullptr where a column is not given).
TYPED_TEST(NaturalModesTest, RowsOfTheReferenceCases) {
  using T = TypeParam;
  struct Case {
    int m;
    const char* amax;
    std::vector<std::array<const char*, 4>> rows;  // REAL, IMAGINARY, FREQ, Q
  } cases[] = {
      {3, "1", {{"0.2470853", "0.9659987", "0.9970981", "2.0"},
                {"0.4941706", "0.0000000", "0.4941706", "0.5"}}},
      {4, "1", {{"0.1395360", "0.9833792", "0.9932295", "3.6"},
                {"0.3368697", "0.4073290", "0.5285812", "0.8"}}},
      {5, "0.5", {{"0.1119629", "1.0115574", nullptr, nullptr},
                  {"0.2931227", "0.6251768", nullptr, nullptr},
                  {"0.3623196", "0.0000000", nullptr, nullptr}}},
  };
  for (const Case& c : cases) {
    const NaturalModes<T> m = chebyshev_modes<T>(c.m, c.amax);
    ASSERT_EQ(m.ROWS, static_cast<Count>(c.rows.size())) << "M = " << c.m;
    for (int i = 1; i <= m.ROWS; ++i) {
      const T* got[] = {&m.MREAL[i], &m.MIMAG[i], &m.MFREQ[i], &m.MQ[i]};
      for (int col = 0; col < 4; ++col) {
        const char* want = c.rows[i - 1][col];
        if (want == nullptr) continue;
        const long double half_unit = col == 3 ? 0.05L : 0.5e-7L;
        EXPECT_NEAR(ld(*got[col]), std::stold(want), half_unit)
            << "M = " << c.m << " row " << i << " column " << col;
      }
    }
  }
}

// Of a Chebyshev filter (no finite zeros) the modes are the poles
// -sinh(a) sin(theta_k) + j cosh(a) cos(theta_k), theta_k = (2k-1)pi/(2n),
// a = asinh(1/eps)/n, eps = sqrt(10^(AMAX/10) - 1): every row must be one of
// them, each pole of the second quadrant met once.
TYPED_TEST(NaturalModesTest, ChebyshevModesAreTheClosedFormPoles) {
  using T = TypeParam;
  const long double pi = std::acos(-1.0L);
  for (const char* amax : {"0.01", "0.1", "0.5", "1", "3"}) {
    for (int n = 2; n <= 25; ++n) {
      const std::string name = "order " + std::to_string(n) + " at " + amax;
      const NaturalModes<T> m = chebyshev_modes<T>(n, amax);
      ASSERT_EQ(m.ROWS, (n + 1) / 2) << name;
      const long double eps =
          std::sqrt(std::pow(10.0L, ld(real_of<T>(amax)) / 10) - 1);
      const long double a = std::asinh(1 / eps) / n;
      std::vector<bool> met((n + 1) / 2 + 1, false);
      for (int i = 1; i <= m.ROWS; ++i) {
        int best = 0;
        long double best_d = 0, re = 0, im = 0;
        for (int k = 1; k <= (n + 1) / 2; ++k) {
          const long double theta = (2 * k - 1) * pi / (2 * n);
          const long double pr = std::sinh(a) * std::sin(theta);
          const long double pi_ = std::cosh(a) * std::cos(theta);
          const long double d = std::hypot(ld(m.MREAL[i]) - pr, ld(m.MIMAG[i]) - pi_);
          if (best == 0 || d < best_d) {
            best = k;
            best_d = d;
            re = pr;
            im = pi_;
          }
        }
        const long double size = std::hypot(re, im);
        EXPECT_FALSE(met[best]) << name << " pole " << best << " twice";
        met[best] = true;
        EXPECT_NEAR(ld(m.MREAL[i]), re, 1e-12L * size) << name << " row " << i;
        EXPECT_NEAR(ld(m.MIMAG[i]), im, 1e-12L * size) << name << " row " << i;
        EXPECT_NEAR(ld(m.MFREQ[i]), size, 1e-12L * size) << name << " row " << i;
        EXPECT_NEAR(ld(m.MQ[i]), size / (2 * re), 1e-12L * size / (2 * re))
            << name << " row " << i;
      }
    }
  }
}

// Factors that stand for no natural mode end in the failures of the
// arithmetic.
TEST(NaturalModesTest, FactorsWithoutAModeFail) {
  struct Case {
    const char* name;
    Count order;
    int qb_num, qc_num, qc_den, zr_num, zr_den;
    const char* line;
  } cases[] = {
      {"real roots", 2, 3, 1, 1, 0, 1, "Illegal function call in NATURAL MODES"},
      {"on the imaginary axis", 2, 0, 4, 1, 0, 1, "Division by zero in NATURAL MODES"},
      {"double root", 2, 1, 1, 4, 0, 1, "Division by zero in NATURAL MODES"},
      {"real root at 1", 3, 1, 1, 1, -1, 1, "Division by zero in NATURAL MODES"},
      {"real root inside 1", 3, 1, 1, 1, -1, 2,
       "Illegal function call in NATURAL MODES"},
  };
  for (const Case& c : cases) {
    Factors<Real> f;
    f.NQ = 1;
    f.QB[1] = c.qb_num;
    f.QC[1] = Real(c.qc_num) / Real(c.qc_den);
    f.ZR = Real(c.zr_num) / Real(c.zr_den);
    try {
      convert_modes(f, c.order);
      ADD_FAILURE() << c.name << ": no failure";
    } catch (const Failure& e) {
      EXPECT_EQ(e.line(), c.line) << c.name;
    }
  }
}

TEST(NaturalModesTest, FactorsNotOfTheOrderAreRefused) {
  Factors<Real> f;
  f.NQ = 1;
  f.QB[1] = 1;
  f.QC[1] = 1;
  for (int order : {1, 4, 26, -3}) {
    try {
      convert_modes(f, static_cast<Count>(order));
      ADD_FAILURE() << "order " << order << " was accepted";
    } catch (const Failure& e) {
      EXPECT_EQ(e.kind(), FailureKind::kBadInput) << order;
    }
  }
}

}  // namespace
}  // namespace zl

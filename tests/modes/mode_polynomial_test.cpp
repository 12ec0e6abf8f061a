#include "modes/mode_polynomial.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/number_text.h"
#include "tests/test_util.h"

namespace zl {
namespace {

using test::real_of;

template <class T>
class ModePolynomialTest : public ::testing::Test {};
using RealTypes = ::testing::Types<Real, Real113>;
TYPED_TEST_SUITE(ModePolynomialTest, RealTypes);

// E, its even part and MP of the small cases, written out from their
// closed forms: the same roundings as the product, so exact.
TYPED_TEST(ModePolynomialTest, PolynomialsOfTheSmallCases) {
  using T = TypeParam;
  const T a = real_of<T>("0.6");
  const T amax = real_of<T>("1");
  const T rip = sqrt(pow10(amax / T(10)));
  struct Case {
    const char* name;
    Count nz, m;
    int even;
    std::vector<T> zlist, ez, eeven, mp;
  } cases[] = {
      {"three at infinity", 0, 3, 0,
       {1, 1, 1},
       {1, 3, 3, 1},
       {1, 3},
       {rip, 3, T(3) * rip, 1}},
      {"one finite zero", 1, 0, 1,
       {a, a},
       {a * a, a + a, 1},
       {a * a, 1},
       {a * a, (a + a) / rip, 1}},
      {"one finite zero and one at infinity", 1, 1, 0,
       {a, a, 1},
       {a * a, a * a + (a + a), (a + a) + T(1), 1},
       {a * a, (a + a) + T(1)},
       {rip * (a * a), a * a + (a + a), rip * ((a + a) + T(1)), 1}},
  };
  for (const Case& c : cases) {
    std::array<T, kModesSize> zeros{};
    zeros[1] = a;
    const ModePolynomial<T> mp = build_mode_polynomial(zeros, c.nz, c.m, amax);
    const int order = static_cast<int>(c.mp.size()) - 1;
    ASSERT_EQ(mp.ORDER, order) << c.name;
    EXPECT_EQ(mp.EVEN, c.even) << c.name;
    EXPECT_EQ(mp.RIPFAC, rip) << c.name;
    for (int i = 1; i <= order; ++i) {
      EXPECT_EQ(mp.ZLIST[i], c.zlist[i - 1]) << c.name << " ZLIST " << i;
    }
    for (int i = 0; i <= order; ++i) {
      EXPECT_EQ(mp.EZ[i], c.ez[i]) << c.name << " EZ " << i;
      EXPECT_EQ(mp.MP[i], c.mp[i]) << c.name << " MP " << i;
    }
    for (int i = 0; i <= order / 2; ++i) {
      EXPECT_EQ(mp.EEVEN[i], c.eeven[i]) << c.name << " EEVEN " << i;
    }
    // Nothing is written above the order.
    for (int i = order + 1; i < kModesSize; ++i) {
      EXPECT_TRUE(mp.EZ[i].is_zero() && mp.MP[i].is_zero()) << c.name << " " << i;
    }
  }
}

TYPED_TEST(ModePolynomialTest, RippleFactorOfHalfADecibel) {
  using T = TypeParam;
  const T rip = build_mode_polynomial<T>({}, 0, 2, real_of<T>("0.5")).RIPFAC;
  const double expected = 1.0592537251772889;
  EXPECT_NEAR(rip.to_double(), expected, 1e-14 * expected);
}

// The finite zeros enter twice each in the order given, the zeros at
// infinity last, and E vanishes at minus each of them.
TYPED_TEST(ModePolynomialTest, ProductOfMixedZerosVanishesAtEachOfThem) {
  using T = TypeParam;
  std::array<T, kModesSize> zeros{};
  const char* texts[] = {"0.9", "0.7", "0.35"};
  for (int i = 1; i <= 3; ++i) zeros[i] = real_of<T>(texts[i - 1]);
  const ModePolynomial<T> mp = build_mode_polynomial(zeros, 3, 2, real_of<T>("0.1"));
  ASSERT_EQ(mp.ORDER, 8);
  EXPECT_EQ(mp.EZ[8], T(1));
  EXPECT_EQ(mp.MP[8], T(1));
  const T expected_zlist[] = {zeros[1], zeros[1], zeros[2], zeros[2],
                              zeros[3], zeros[3], T(1), T(1)};
  for (int k = 1; k <= 8; ++k) {
    EXPECT_EQ(mp.ZLIST[k], expected_zlist[k - 1]) << k;
    long double value = 0, scale = 0;
    const long double x = -mp.ZLIST[k].backend().template convert_to<long double>();
    for (int i = 0; i <= 8; ++i) {
      const long double term =
          mp.EZ[i].backend().template convert_to<long double>() * std::pow(x, i);
      value += term;
      scale += std::fabs(term);
    }
    EXPECT_LT(std::fabs(value), 1e-14L * scale) << "zero " << k;
  }
}

TEST(ModePolynomialTest, RippleBeyondTheRangeOverflows) {
  try {
    build_mode_polynomial<Real>({}, 0, 3, Real(400));
    ADD_FAILURE() << "no failure";
  } catch (const Failure& e) {
    EXPECT_EQ(e.line(), "Overflow in MODE POLYNOMIAL");
  }
}

TEST(ModePolynomialTest, OrdersOutsideTheListsAreRefused) {
  struct Case {
    int nz, m;
  } cases[] = {{0, 0}, {0, 1}, {-1, 5}, {1, -1}, {0, 26}, {12, 2}, {13, 0},
               // 2 * NZ + M beyond the range of a Count
               {16000, 1000}};
  for (const Case& c : cases) {
    try {
      build_mode_polynomial<Real>({}, static_cast<Count>(c.nz),
                                  static_cast<Count>(c.m), Real(1));
      ADD_FAILURE() << c.nz << ", " << c.m << " was accepted";
    } catch (const Failure& e) {
      EXPECT_EQ(e.kind(), FailureKind::kBadInput) << c.nz << ", " << c.m;
    }
  }
  // The largest order still fits.
  EXPECT_EQ(build_mode_polynomial<Real>({}, 12, 1, Real(1)).ORDER, 25);
}

}  // namespace
}  // namespace zl

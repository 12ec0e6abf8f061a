#include "common/real.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <type_traits>

#include "common/decimal.h"
#include "common/number_text.h"
#include "common/real_traits.h"
#include "tests/test_util.h"

namespace zl {
namespace {

Real parse(const char* s) { return test::real_of(s); }

std::string exact(const Real& x) {
  Decimal d = exact_decimal(x);
  return (d.negative ? "-" : "") + std::string("0.") + d.digits + "e" +
         std::to_string(d.point());
}

TEST(RealTest, RangeAndPrecisionAreThoseOfThe56BitReal) {
  const Real one = 1;
  // 1 + 2^-55 is the successor of 1; 1 + 2^-56 is a tie and rounds to even.
  EXPECT_NE(one + ldexp(one, -55), one);
  EXPECT_EQ(one + ldexp(one, -56), one);
  EXPECT_NE(one + ldexp(one, -56) + ldexp(one, -56), one + ldexp(one, -55));
  // Largest power of two in range, smallest normal, and no subnormals.
  EXPECT_NO_THROW(ldexp(one, 126));
  EXPECT_TRUE((ldexp(one, -128) / 2).is_zero());
  EXPECT_FALSE(ldexp(one, -128).is_zero());
}

TEST(RealTest, OperationsRaiseTheSystemFailures) {
  const Real big = ldexp(Real(1), 126);
  struct Case {
    const char* name;
    std::function<Real()> op;
    FailureKind kind;
  } cases[] = {
      {"product too large", [&] { return big * 2; }, FailureKind::kOverflow},
      {"sum too large", [&] { return big + big; }, FailureKind::kOverflow},
      {"quotient too large", [&] { return big / Real(1) / parse(".5"); },
       FailureKind::kOverflow},
      {"division by zero", [] { return Real(1) / Real(0); },
       FailureKind::kDivisionByZero},
      {"zero by zero", [] { return Real(0) / Real(0); },
       FailureKind::kDivisionByZero},
      {"root of negative", [] { return sqrt(Real(-1)); },
       FailureKind::kIllegalFunctionCall},
      {"power too large", [] { return pow10(Real(39)); },
       FailureKind::kOverflow},
  };
  for (const Case& c : cases) {
    try {
      c.op();
      ADD_FAILURE() << c.name << " did not fail";
    } catch (const Failure& f) {
      EXPECT_EQ(f.kind(), c.kind) << c.name;
    }
  }
  EXPECT_EQ(sqrt(Real(0)), Real(0));
}

TEST(RealTest, DecimalTextIsCorrectlyRounded) {
  // 0.1 = 0x0.CCCC...; at 56 bits the first dropped bits are 1100..., so the
  // value rounds up: 0xCCCCCCCCCCCCCD * 2^-59.
  EXPECT_EQ(parse(".1"), Real::scaled(mp::cpp_int("0xCCCCCCCCCCCCCD"), -59));
  // 2^56 + 1 lies half-way between two Reals and rounds to even (down);
  // 2^56 + 3 rounds up to 2^56 + 4.
  EXPECT_EQ(parse("72057594037927937"), ldexp(Real(1), 56));
  EXPECT_EQ(parse("72057594037927939"), ldexp(Real(1), 56) + 4);
  // Just above the tie the value rounds up.
  EXPECT_EQ(parse("72057594037927937.000000000000000000001"),
            ldexp(Real(1), 56) + 2);
  EXPECT_EQ(parse("1D-3"), parse(".001"));
  EXPECT_EQ(parse("1E-3"), parse(".001"));
  EXPECT_EQ(parse("-2.5e1"), Real(-25));
  Decimal n;
  ASSERT_TRUE(parse_whole_text("1E39", n));
  EXPECT_FALSE(to_real<Real>(n).has_value());
  ASSERT_TRUE(parse_whole_text("1E-60", n));
  EXPECT_TRUE(to_real<Real>(n)->is_zero());
}

TEST(RealTest, ExactDecimalDigits) {
  EXPECT_EQ(exact(Real(0)), "0.e0");
  EXPECT_EQ(exact(parse(".5")), "0.5e0");
  EXPECT_EQ(exact(Real(-1234)), "-0.1234e4");
  EXPECT_EQ(exact(ldexp(Real(1), -3)), "0.125e0");
  // 9444733 * 2^-73 written out exactly.
  Decimal tol = exact_decimal(tolerance<Real>());
  EXPECT_EQ(tol.point(), -14);
  EXPECT_EQ(tol.digits.substr(0, 17), "10000000036274937");
  EXPECT_EQ(exact(single_pi<Real>()), "0.31415929794311523437" "5e1");
}

TEST(RealTest, RoundingOfDigitsIsHalfAwayFromZero) {
  struct Case {
    const char* value;
    int significant;
    const char* digits;
    int point;
  } cases[] = {
      {"0.125", 2, "13", 0},     // exact tie goes away from zero
      {"-0.125", 2, "13", 0},    // for negative values as well
      {"0.375", 2, "38", 0},
      {"9.96", 2, "1", 2},       // carry out of the first digit
      {"0.999999", 3, "1", 1},
      {"1234.5", 4, "1235", 4},  // 1234.5 is exact in binary
      {"0.5", 1, "5", 0},
  };
  for (const Case& c : cases) {
    Decimal d = round_significant(exact_decimal(parse(c.value)), c.significant);
    EXPECT_EQ(d.digits, c.digits) << c.value;
    EXPECT_EQ(d.point(), c.point) << c.value;
  }
  // Decimals: 2.04 to one decimal is 2.0, 0.05 (binary slightly above .05)
  // rounds up, 0.25 to one decimal is an exact tie and goes to 0.3.
  EXPECT_EQ(round_decimals(exact_decimal(parse("2.04")), 1).digits, "2");
  EXPECT_EQ(round_decimals(exact_decimal(parse("0.25")), 1).digits, "3");
  EXPECT_TRUE(round_decimals(exact_decimal(parse("0.0004")), 3).digits.empty());
}

TEST(RealTest, PowerOfTenIsCorrectlyRounded) {
  // sqrt(10^0.05): the ripple factor of 0.5 dB; 1.0592537251772889 with
  // 53-bit arithmetic, and the 56-bit value agrees to 1e-15.
  const Real rip = sqrt(pow10(parse(".5") / 10));
  EXPECT_NEAR(rip.to_double(), 1.0592537251772889, 1e-15);
  EXPECT_EQ(pow10(Real(2)), Real(100));
  EXPECT_EQ(pow10(Real(-1)), parse(".1"));
}

TEST(RealTest, Real113CarriesTheSameAlgorithmsFurther) {
  const Real113 third = Real113(1) / 3;
  const Real r = Real::rounded_from(third);
  EXPECT_EQ(r, Real(1) / 3);
  EXPECT_NE(Real113::rounded_from(r), third);
}

// A double taken into a Real: no implicit way (an int constructor took 0.159
// as 0), and the exact widening of RealTraits, judged against the double's
// own binary value from frexp.
static_assert(!std::is_convertible_v<double, Real113>, "a double reaches Real113 implicitly");
static_assert(!std::is_constructible_v<Real113, double>, "Real113(double) compiles");
static_assert(!std::is_constructible_v<Real113, long double>, "Real113(long double) compiles");
static_assert(!std::is_constructible_v<Real, double>, "Real(double) compiles");
static_assert(!std::is_constructible_v<Real, float>, "Real(float) compiles");
static_assert(std::is_convertible_v<int, Real113>, "whole numbers still convert");

// The double's exact value as sign, odd mantissa and exponent (0, 0 for a zero).
struct Binary {
  bool negative;
  mp::cpp_int mant;
  int exp2;
};
Binary binary_of(double d) {
  Binary b{std::signbit(d), 0, 0};
  if (d == 0) return b;
  int e = 0;
  const double f = std::frexp(std::fabs(d), &e);  // in [0.5, 1), exact
  auto m = static_cast<std::uint64_t>(std::ldexp(f, 53));  // exact: 53 bits
  int exp2 = e - 53;
  while ((m & 1) == 0) {
    m >>= 1;
    ++exp2;
  }
  b.mant = m;
  b.exp2 = exp2;
  return b;
}

template <class R>
void expect_exact(double d) {
  const R r = RealTraits<R>::from_double(d);
  bool negative = false;
  mp::cpp_int mant;
  int exp2 = 0;
  r.decompose(negative, mant, exp2);
  const Binary want = binary_of(d);
  EXPECT_EQ(mant, want.mant);
  EXPECT_EQ(exp2, want.exp2);
  // The sign of a zero too.
  EXPECT_EQ(r.is_zero() ? std::signbit(r.to_double()) : negative, want.negative);
}

TEST(RealTest, DoublesWidenExactly) {
  const double cases[] = {0.159,
                          -0.159,
                          1.0 / 3,
                          1e-300,
                          std::numeric_limits<double>::denorm_min(),  // 2^-1074
                          std::numeric_limits<double>::min(),
                          1e300,
                          std::numeric_limits<double>::max(),
                          -0.0,
                          0.0,
                          12345678901234567.0,
                          std::ldexp(1.0, 126) * (2 - std::ldexp(1.0, -52)),
                          std::ldexp(1.0, -128)};
  for (double d : cases) {
    SCOPED_TRACE(d);
    expect_exact<Real113>(d);
  }
  // The Real holds every double of its range exactly; beyond it, above
  // raises, below is a zero of the double's sign.
  for (double d : {0.159, -0.159, 1.0 / 3, 12345678901234567.0, std::ldexp(1.0, -128),
                   std::ldexp(1.0, 126) * (2 - std::ldexp(1.0, -52)), -0.0, 0.0}) {
    SCOPED_TRACE(d);
    expect_exact<Real>(d);
  }
  for (double d : {1e300, std::numeric_limits<double>::max(), std::ldexp(1.0, 127)}) {
    SCOPED_TRACE(d);
    EXPECT_THROW(RealTraits<Real>::from_double(d), Failure);
    EXPECT_THROW(RealTraits<Real>::from_double(-d), Failure);
  }
  for (double d : {1e-300, std::numeric_limits<double>::denorm_min(), std::ldexp(1.0, -129)}) {
    SCOPED_TRACE(d);
    EXPECT_TRUE(RealTraits<Real>::from_double(d).is_zero());
    EXPECT_TRUE(std::signbit(RealTraits<Real>::from_double(-d).to_double()));
  }
}

}  // namespace
}  // namespace zl

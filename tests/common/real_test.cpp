#include "common/real.h"

#include <gtest/gtest.h>

#include <climits>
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

// The range of the long double with more bits than it has (as the
// band-pass synthesis works in).
using WideReal = BasicReal<226, -16382, 16383>;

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

// The whole number a Real holds (its exponent is not negative for these).
template <class R>
mp::cpp_int whole_value(const R& x) {
  bool negative = false;
  mp::cpp_int mant;
  int exp2 = 0;
  x.decompose(negative, mant, exp2);
  EXPECT_GE(exp2, 0);
  const mp::cpp_int v = exp2 >= 0 ? mant << exp2 : mant;
  return negative ? mp::cpp_int(-v) : v;
}

template <class R>
void expect_integers_exact_or_rounded() {
  static_assert(!std::is_convertible_v<double, R> && !std::is_convertible_v<float, R>,
                "floating-point numbers must not convert to a Real");
  const mp::cpp_int two = 2;
  const mp::cpp_int p53 = mp::pow(two, 53), p56 = mp::pow(two, 56),
                    p63 = mp::pow(two, 63), p64 = mp::pow(two, 64);
  // Below 2^Bits in magnitude a whole number is kept exactly; above, it is
  // rounded to Bits bits, ties to even. `want56` is the 56-bit value.
  struct Case {
    const char* what;
    R value;
    mp::cpp_int exact;
    mp::cpp_int want56;
  };
  const Case cases[] = {
      {"INT_MAX + 1L", R(static_cast<long>(INT_MAX) + 1L), mp::cpp_int(INT_MAX) + 1,
       mp::cpp_int(INT_MAX) + 1},
      {"INT_MIN - 1LL", R(static_cast<long long>(INT_MIN) - 1), mp::cpp_int(INT_MIN) - 1,
       mp::cpp_int(INT_MIN) - 1},
      {"UINT_MAX", R(UINT_MAX), mp::cpp_int(UINT_MAX), mp::cpp_int(UINT_MAX)},
      {"2^53 + 1", R((1LL << 53) + 1), p53 + 1, p53 + 1},
      {"-(2^55 + 1)", R(-((1LL << 55) + 1)), -(p56 / 2 + 1), -(p56 / 2 + 1)},
      {"2^56 + 1 (a tie: to even)", R((1ULL << 56) + 1), p56 + 1, p56},
      {"2^56 + 3 (a tie: to even)", R((1ULL << 56) + 3), p56 + 3, p56 + 4},
      {"2^57 + 7 (above the tie)", R((1LL << 57) + 7), 2 * p56 + 7, 2 * p56 + 8},
      {"2^57 + 5 (below the tie)", R((1LL << 57) + 5), 2 * p56 + 5, 2 * p56 + 4},
      {"LLONG_MAX", R(LLONG_MAX), p63 - 1, p63},
      {"LLONG_MIN", R(LLONG_MIN), -p63, -p63},
      {"SIZE_MAX", R(SIZE_MAX), p64 - 1, p64},
      {"std::int16_t -32768", R(std::int16_t{-32768}), mp::cpp_int(-32768), mp::cpp_int(-32768)},
      {"unsigned char 255", R(static_cast<unsigned char>(255)), mp::cpp_int(255), mp::cpp_int(255)},
      {"0UL", R(0UL), mp::cpp_int(0), mp::cpp_int(0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const mp::cpp_int got = whole_value(c.value);
    if (R::kBits >= 64) {
      EXPECT_EQ(got, c.exact);
    } else {
      EXPECT_EQ(got, c.want56);
    }
  }
}

TEST(RealTest, IntegersOfEveryWidthConvertFromTheirFullWidth) {
  expect_integers_exact_or_rounded<Real>();
  expect_integers_exact_or_rounded<BasicReal<56, -128, 126, true>>();
  expect_integers_exact_or_rounded<Real113>();
}

TEST(RealTest, LongDoublesWidenExactlyWithinTheRange) {
  using LD = long double;
  constexpr int kLdBits = std::numeric_limits<LD>::digits;
  // Every long double is m * 2^e with |m| < 2^kLdBits; the Real's value is
  // checked as such a pair, exactly.
  auto expect_value = [](const auto& r, const mp::cpp_int& m, int e) {
    bool negative = false;
    mp::cpp_int mant;
    int exp2 = 0;
    r.decompose(negative, mant, exp2);
    mp::cpp_int want = mp::abs(m);
    while (want != 0 && !mp::bit_test(want, 0)) {
      want >>= 1;
      ++e;
    }
    EXPECT_EQ(negative, m < 0);
    EXPECT_EQ(mant, want);
    if (want != 0) {
      EXPECT_EQ(exp2, e);
    }
  };
  const mp::cpp_int top = (mp::cpp_int(1) << kLdBits) - 1;  // all bits set
  struct Case {
    const char* what;
    LD value;
    mp::cpp_int m;
    int e;
  };
  const Case in_range[] = {
      {"1", 1.0L, 1, 0},
      {"-3/4", -0.75L, -3, -2},
      {"all bits, near 1", std::ldexp(static_cast<LD>(top), -kLdBits), top, -kLdBits},
      {"all bits, near 2^100", -std::ldexp(static_cast<LD>(top), 100 - kLdBits), -top,
       100 - kLdBits},
      {"2^-128", std::ldexp(1.0L, -128), 1, -128},
  };
  for (const Case& c : in_range) {
    SCOPED_TRACE(c.what);
    expect_value(RealTraits<WideReal>::from_long_double(c.value), c.m, c.e);
  }
  // The 56-bit Real rounds a long double's 64 bits once, to nearest, ties to
  // even: 1 + 2^-56 is a tie (to 1), 1 + 2^-56 + 2^-63 is above it.
  if (kLdBits >= 64) {
    expect_value(RealTraits<Real>::from_long_double(1.0L + std::ldexp(1.0L, -56)), 1, 0);
    expect_value(RealTraits<Real>::from_long_double(-(1.0L + std::ldexp(1.0L, -56) +
                                                     std::ldexp(1.0L, -63))),
                 -((mp::cpp_int(1) << 55) + 1), -55);
  }
  expect_value(RealTraits<Real>::from_long_double(-0.75L), -3, -2);
  // Beyond the range: above raises, below is a zero of the value's sign
  // (Boost's conversion kept the long double's exponent for these).
  for (LD d : {std::ldexp(1.0L, 127), std::numeric_limits<LD>::max(),
               std::numeric_limits<LD>::infinity(), std::numeric_limits<LD>::quiet_NaN()}) {
    SCOPED_TRACE(static_cast<double>(d));
    EXPECT_THROW(RealTraits<Real>::from_long_double(d), Failure);
    EXPECT_THROW(RealTraits<Real>::from_long_double(-d), Failure);
  }
  for (LD d : {std::ldexp(1.0L, -129), 1e-300L, std::numeric_limits<LD>::denorm_min(), 0.0L}) {
    SCOPED_TRACE(static_cast<double>(d));
    const Real pos = RealTraits<Real>::from_long_double(d);
    const Real neg = RealTraits<Real>::from_long_double(-d);
    EXPECT_TRUE(pos.is_zero());
    EXPECT_TRUE(neg.is_zero());
    EXPECT_FALSE(std::signbit(pos.to_double()));
    EXPECT_TRUE(std::signbit(neg.to_double()));
  }
  // A subnormal long double is below the range of a Real whose range ends
  // at the long double's smallest normal number.
  EXPECT_TRUE(RealTraits<WideReal>::from_long_double(std::numeric_limits<LD>::denorm_min())
                  .is_zero());
  if (std::numeric_limits<LD>::max_exponent - 1 <= 16383) {
    expect_value(RealTraits<WideReal>::from_long_double(std::numeric_limits<LD>::min()), 1,
                 std::numeric_limits<LD>::min_exponent - 1);
  }
}

}  // namespace
}  // namespace zl

// The one decimal type between the writer and the reader: the exact digits
// of a Real, read back, are that Real, and written as text and scanned they
// are the same Decimal (sign, digits and exponent), at both precisions and
// over their whole ranges.
#include "common/decimal.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#include "common/number_text.h"

namespace zl {
namespace {

template <class T>
void expect_round_trip(const T& x) {
  const Decimal d = exact_decimal(x);
  const std::optional<T> back = to_real<T>(d);
  ASSERT_TRUE(back.has_value()) << d.digits << "E" << d.exp10;
  EXPECT_TRUE(*back == x) << d.digits << "E" << d.exp10;
  const std::string text = (d.negative ? "-" : "") + (d.digits.empty() ? "0" : d.digits) +
                           "E" + std::to_string(d.exp10);
  Decimal scanned;
  // The reader takes numbers of at most kMaxNumberLength characters; the
  // exact digits of the widest Real113s are longer, and refused as text.
  if (text.size() > kMaxNumberLength) {
    EXPECT_FALSE(parse_whole_text(text, scanned)) << text.size() << " characters";
    return;
  }
  ASSERT_TRUE(parse_whole_text(text, scanned)) << text;
  EXPECT_EQ(scanned.negative, d.negative) << text;
  EXPECT_EQ(scanned.digits, d.digits) << text;
  EXPECT_EQ(scanned.exp10, d.exp10) << text;
  EXPECT_EQ(scanned.point(), d.point()) << text;
}

// Random significands of `words` 64-bit words (more bits than the Real
// keeps, rounded once) at random binary exponents in [lowest_exp, highest_exp).
template <class T>
void round_trips(int words, int lowest_exp, int highest_exp, int count) {
  std::mt19937_64 rng(20270103);
  std::uniform_int_distribution<int> exponent(lowest_exp, highest_exp - 1);
  for (int i = 0; i < count; ++i) {
    mp::cpp_int m = 0;
    for (int w = 0; w < words; ++w) m = (m << 64) | rng();
    const T x = T::scaled(m, exponent(rng) - 64 * words);
    expect_round_trip(x);
    expect_round_trip(-x);
  }
  expect_round_trip(T(0));
  expect_round_trip(T(1));
  expect_round_trip(T(-10));
  expect_round_trip(T::scaled(1, lowest_exp));  // the least magnitude
}

TEST(DecimalTest, ExactDigitsReadBackAndScanAsTheSameDecimal) {
  round_trips<Real>(1, -128, 126, 400);
  // The 113-bit range is wide: its extremes have thousands of digits.
  round_trips<Real113>(2, -4000, 4000, 100);
  expect_round_trip(Real113::scaled(1, -16382));
  expect_round_trip(Real113::scaled((mp::cpp_int(1) << 113) - 1, 16383 - 112));
}

TEST(DecimalTest, RoundingKeepsTheConvention) {
  // 9.96 to two digits carries out of the first: 10, one digit 1 at 10^1.
  const Decimal carried = round_significant(exact_decimal(Real113(996) / Real113(100)), 2);
  EXPECT_EQ(carried.digits, "1");
  EXPECT_EQ(carried.exp10, 1);
  EXPECT_EQ(carried.point(), 2);
  // 1234.5 to four digits: ties away from zero, 1235 at 10^0.
  const Decimal tie = round_significant(exact_decimal(Real113(12345) / Real113(10)), 4);
  EXPECT_EQ(tie.digits, "1235");
  EXPECT_EQ(tie.exp10, 0);
  // 0.000125 to one decimal is 0: no digits, exponent 0.
  const Decimal zero = round_decimals(exact_decimal(Real113(1) / Real113(8000)), 1);
  EXPECT_TRUE(zero.digits.empty());
  EXPECT_EQ(zero.exp10, 0);
}

}  // namespace
}  // namespace zl

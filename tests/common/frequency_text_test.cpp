#include "common/frequency_text.h"

#include <gtest/gtest.h>

#include <boost/math/constants/constants.hpp>
#include <boost/multiprecision/cpp_bin_float.hpp>
#include <boost/multiprecision/cpp_int.hpp>
#include <optional>
#include <string>

namespace zl {
namespace {

using Rational = mp::cpp_rational;
using Wide = mp::cpp_bin_float_100;
using U = FrequencyUnit;

// The exact value of a number text.
Rational exact_value(const Decimal& n) {
  mp::cpp_int digits = 0;
  for (char c : n.digits) digits = digits * 10 + (c - '0');
  Rational v(digits);
  const mp::cpp_int ten = 10;
  const auto power = mp::pow(ten, static_cast<unsigned>(n.exp10 < 0 ? -n.exp10 : n.exp10));
  v = n.exp10 < 0 ? v / Rational(power) : v * Rational(power);
  return n.negative ? Rational(-v) : v;
}

template <class T>
Rational exact_value(const T& x) {
  bool negative = false;
  mp::cpp_int mant;
  int exp2 = 0;
  x.decompose(negative, mant, exp2);
  Rational v(mant);
  const mp::cpp_int two = 2;
  const auto power = mp::pow(two, static_cast<unsigned>(exp2 < 0 ? -exp2 : exp2));
  v = exp2 < 0 ? v / Rational(power) : v * Rational(power);
  return negative ? Rational(-v) : v;
}

Real113 true_pi() {
  return Real113::from_backend(boost::math::constants::pi<Real113::Backend>());
}

FrequencyText parsed(const std::string& text) {
  const FrequencyParse p = parse_frequency(text);
  EXPECT_TRUE(p.value.has_value()) << text << ": " << p.reason;
  return p.value.value_or(FrequencyText{});
}

TEST(FrequencyText, ReadsTheNumberExactlyAndTheUnitAsWritten) {
  struct Case {
    const char* text;
    std::optional<U> unit;
    const char* value;  // exact, as a rational
  };
  const Case cases[] = {
      {"2.4GHz", U::kGigahertz, "12/5"},
      {"30MHz", U::kMegahertz, "30"},
      {"100kHz", U::kKilohertz, "100"},
      {"1e6Hz", U::kHertz, "1000000"},
      {"1D-3kHz", U::kKilohertz, "1/1000"},
      {"6.283e6rad/s", U::kRadPerSecond, "6283000"},
      {"2400", std::nullopt, "2400"},
      {".5MHz", U::kMegahertz, "1/2"},
      {"5.GHz", U::kGigahertz, "5"},
      // The SI form, a blank between number and unit, and blanks at the ends.
      {"2.4 GHz", U::kGigahertz, "12/5"},
      {" \t1.25\tkHz  ", U::kKilohertz, "5/4"},
      {" 7 ", std::nullopt, "7"},
      // Digits no binary type holds are kept to the last one.
      {"1.0000000000000000000000000000000000001MHz", U::kMegahertz,
       "10000000000000000000000000000000000001/"
       "10000000000000000000000000000000000000"},
      // The sign is kept; whether a frequency may be 0 or below is the
      // caller's rule.
      {"-3Hz", U::kHertz, "-3"},
      {"0GHz", U::kGigahertz, "0"},
  };
  for (const Case& c : cases) {
    const FrequencyText f = parsed(c.text);
    EXPECT_EQ(f.unit, c.unit) << c.text;
    EXPECT_EQ(exact_value(f.number), Rational(c.value)) << c.text;
  }
}

TEST(FrequencyText, RefusesWhatIsNotANumberAndAUnitWithTheReason) {
  struct Case {
    std::string text;
    std::string reason;
  };
  const std::string bare = " (a bare SI letter is not taken: SPICE reads M as milli)";
  const std::string none = " after the number, none of Hz, kHz, MHz, GHz, rad/s";
  const Case cases[] = {
      {"2.4G", "has no unit: write 2.4GHz" + bare},
      {"2.4g", "has no unit: write 2.4GHz" + bare},
      {"2.4M", "has no unit: write 2.4MHz" + bare},
      {"2.4m", "has no unit: write 2.4MHz" + bare},
      {"10meg", "has no unit: write 10MHz" + bare},
      {"10 MEG", "has no unit: write 10MHz" + bare},
      {"100k", "has no unit: write 100kHz" + bare},
      {"2.4GHZ", "has the unit \"GHZ\": write 2.4GHz (the case as written)"},
      {"2.4ghz", "has the unit \"ghz\": write 2.4GHz (the case as written)"},
      {"1KHz", "has the unit \"KHz\": write 1kHz (the case as written)"},
      {"1mhz", "has the unit \"mhz\": write 1MHz (the case as written)"},
      {"1hz", "has the unit \"hz\": write 1Hz (the case as written)"},
      {"1RAD/S", "has the unit \"RAD/S\": write 1rad/s (the case as written)"},
      {"1e6Hzz", "has \"Hzz\"" + none},
      {"2.4 G Hz", "has \"G Hz\"" + none},
      {"1e6 Hz Hz", "has \"Hz Hz\"" + none},
      {"1,2GHz", "has \",2GHz\"" + none},
      {"2.4eGHz", "has \"eGHz\"" + none},
      {"1Hz\n", "has \"Hz?\"" + none},
      {"1THz", "has \"THz\"" + none},
      {"1rad/sec", "has \"rad/sec\"" + none},
      {"GHZ", "is not a number"},
      {"GHz", "is not a number"},
      {"", "is not a number"},
      {" \t ", "is not a number"},
      {"inf", "is not a number"},
      {"+.GHz", "is not a number"},
      {std::string(kMaxNumberLength + 1, '1') + "Hz", "is not a number"},
      // A long suffix is shown cut, and a long number is not repeated.
      {"1" + std::string(100, 'x'), "has \"" + std::string(40, 'x') + "...\"" + none},
      {std::string(30, '1') + "G",
       "has no unit: write the number followed by GHz" + bare},
  };
  for (const Case& c : cases) {
    const FrequencyParse p = parse_frequency(c.text);
    EXPECT_FALSE(p.value.has_value()) << c.text;
    EXPECT_EQ(p.reason, c.reason) << c.text;
  }
}

TEST(FrequencyText, MovesBetweenHertzUnitsExactly) {
  struct Case {
    const char* text;
    U to;
    const char* value;
  };
  const Case cases[] = {
      {"2.4GHz", U::kMegahertz, "2400"},
      {"2400MHz", U::kGigahertz, "12/5"},
      {"1kHz", U::kGigahertz, "1/1000000"},
      {"0.000000001GHz", U::kHertz, "1"},
      {"30MHz", U::kKilohertz, "30000"},
      {"123.456789012345678901234567890123MHz", U::kHertz,
       "123456789012345678901234567890123/1000000000000000000000000"},
      {"0GHz", U::kHertz, "0"},
      {"6.5rad/s", U::kRadPerSecond, "13/2"},
  };
  for (const Case& c : cases) {
    const FrequencyText f = parsed(c.text);
    const auto moved = exact_in_unit(f.number, *f.unit, c.to);
    ASSERT_TRUE(moved.has_value()) << c.text;
    EXPECT_EQ(exact_value(*moved), Rational(c.value)) << c.text;
  }
  const Decimal one = parsed("1").number;
  EXPECT_FALSE(exact_in_unit(one, U::kHertz, U::kRadPerSecond));
  EXPECT_FALSE(exact_in_unit(one, U::kRadPerSecond, U::kGigahertz));
}

// The rounded value of a moved text is that of the same value typed in the
// target unit, at both precisions: 2.4GHz is 2400 MHz to the last bit, where
// 2.4 rounded and then multiplied by 1000 need not be.
TEST(FrequencyText, RoundsAsTheValueTypedInTheTargetUnit) {
  struct Case {
    const char* text;
    U bare;
    U to;
    const char* same;  // the same frequency typed in `to`
  };
  const Case cases[] = {
      {"2.4GHz", U::kHertz, U::kMegahertz, "2400"},
      {"2400MHz", U::kHertz, U::kGigahertz, "2.4"},
      {"0.7kHz", U::kHertz, U::kMegahertz, "0.0007"},
      {"4.35", U::kGigahertz, U::kHertz, "4350000000"},
      {"1.1", U::kMegahertz, U::kMegahertz, "1.1"},
      {"3e-1kHz", U::kGigahertz, U::kGigahertz, "3e-7"},  // own unit wins
  };
  for (const Case& c : cases) {
    const FrequencyText f = parsed(c.text);
    const Decimal same = parsed(c.same).number;
    EXPECT_EQ(frequency_in<Real>(f, c.bare, c.to, single_pi<Real>()),
              to_real<Real>(same))
        << c.text;
    EXPECT_EQ(frequency_in<Real113>(f, c.bare, c.to, true_pi()),
              to_real<Real113>(same))
        << c.text;
  }
  // The value of 0.7 kHz in MHz is 7/10000 rounded once; the 56-bit product
  // of 0.7 and 1/1000, each rounded, is another number.
  const Real once = *frequency_in<Real>(parsed("0.7kHz"), U::kHertz,
                                        U::kMegahertz, single_pi<Real>());
  const Rational err = exact_value(once) - Rational(7, 10000);
  const Rational ulp = Rational(1, 10000) * 7 / (Rational(mp::cpp_int(1) << 56));
  EXPECT_LE(abs(err), ulp);
}

// Across rad/s and hertz: within two units in the last place of the exact
// value (one rounding of the number, one of the product or quotient).
TEST(FrequencyText, GoesThroughTwoPiAcrossRadiansAndHertz) {
  struct Case {
    const char* text;
    U to;
    Wide exact;
  };
  const Wide pi = boost::math::constants::pi<Wide>();
  const Case cases[] = {
      {"1MHz", U::kRadPerSecond, 2 * pi * 1000000},
      {"2.4GHz", U::kRadPerSecond, 2 * pi * Wide("2.4e9")},
      {"2e6rad/s", U::kKilohertz, Wide(1000) / pi},
      {"6.283185307179586rad/s", U::kHertz, Wide("6.283185307179586") / (2 * pi)},
      {"1rad/s", U::kGigahertz, 1 / (2 * pi * Wide("1e9"))},
  };
  for (const Case& c : cases) {
    const auto v = frequency_in<Real113>(parsed(c.text), U::kHertz, c.to, true_pi());
    ASSERT_TRUE(v.has_value()) << c.text;
    const Wide got(v->backend());
    EXPECT_LE(abs(got - c.exact) / c.exact, Wide(2) / Wide(mp::cpp_int(1) << 112))
        << c.text;
  }
  // REALIZ's own pi is the caller's choice, and is used as given.
  const auto with_single = frequency_in<Real>(parsed("1Hz"), U::kHertz,
                                              U::kRadPerSecond, single_pi<Real>());
  EXPECT_EQ(with_single, Real(2) * single_pi<Real>());
}

TEST(FrequencyText, BeyondTheRangeIsEmptyAndBelowItZero) {
  EXPECT_FALSE(frequency_in<Real>(parsed("1e40GHz"), U::kHertz, U::kHertz,
                                  single_pi<Real>()));
  EXPECT_FALSE(frequency_in<Real113>(parsed("1e999999GHz"), U::kHertz,
                                     U::kRadPerSecond, true_pi()));
  EXPECT_EQ(frequency_in<Real>(parsed("1e-60kHz"), U::kHertz, U::kGigahertz,
                               single_pi<Real>()),
            Real(0));
}

TEST(FrequencyText, UnitOptionTakesSymbolsAndLoneLetters) {
  struct Case {
    const char* text;
    std::optional<U> unit;
  };
  const Case cases[] = {
      {"GHz", U::kGigahertz},  {"G", U::kGigahertz},  {"g", U::kGigahertz},
      {"MHz", U::kMegahertz},  {"M", U::kMegahertz},  {"m", U::kMegahertz},
      {"kHz", U::kKilohertz},  {"K", U::kKilohertz},  {"Hz", U::kHertz},
      {"h", U::kHertz},        {"rad/s", U::kRadPerSecond},
      {"R", U::kRadPerSecond}, {"ghz", std::nullopt}, {"GHZ", std::nullopt},
      {"", std::nullopt},      {"Gh", std::nullopt},  {"meg", std::nullopt},
      {"T", std::nullopt},     {" G", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(unit_of_option(c.text), c.unit) << c.text;
  for (U u : {U::kRadPerSecond, U::kHertz, U::kKilohertz, U::kMegahertz,
              U::kGigahertz}) {
    EXPECT_EQ(unit_of_symbol(unit_symbol(u)), u);
    EXPECT_EQ(unit_of_option(std::string(1, unit_letter_of(u))), u);
  }
}

}  // namespace
}  // namespace zl

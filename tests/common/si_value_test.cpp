// Values with SI prefixes: the prefix that leaves the shown mantissa in
// [1, 1000) after rounding to the digits asked, values beyond the prefixes
// and zero written plainly; frequencies in the unit a command named, or
// with the prefix of hertz when it named plain Hz.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

// The tests' precompiled header brings <signal.h>, whose si_value is a
// macro (a field of siginfo_t).
#ifdef si_value
#undef si_value
#endif

#include "common/si_value.h"

namespace zl {
namespace {

TEST(SiValue, PrefixLeavesTheShownMantissaBelowAThousand) {
  struct Case {
    double value;
    const char* unit;
    int digits;
    const char* shown;
  };
  const Case cases[] = {
      {3.27433e-6, "F", 6, "3.27433 uF"},
      {1.277e-10, "H", 4, "127.7 pH"},
      {2.44948974278e9, "Hz", 6, "2.44949 GHz"},
      {999.9996, "Hz", 6, "1 kHz"},          // rounding carries to the next prefix
      {999.9994, "Hz", 6, "999.999 Hz"},
      {1e-3, "H", 6, "1 mH"},                // a power of 1000 itself
      {-4.7e-9, "F", 6, "-4.7 nF"},
      {0, "ohm", 6, "0 ohm"},
      {5e-17, "F", 6, "5e-17 F"},            // below femto
      {3e12, "Hz", 6, "3e+12 Hz"},           // above giga
  };
  for (const Case& c : cases) {
    EXPECT_EQ(si_value(c.value, c.unit, c.digits), c.shown) << c.value;
  }
  EXPECT_EQ(si_value(std::numeric_limits<double>::infinity(), "Hz"), "inf Hz");
}

TEST(SiValue, FrequencyInTheNamedUnitOrWithThePrefixOfHertz) {
  struct Case {
    double value;
    const char* unit;
    const char* shown;
  };
  const Case cases[] = {
      {2449489742.78, "Hz", "2.44948974 GHz"},
      {70000000, "Hz", "70 MHz"},
      {2.44948974278, "GHz", "2.44948974 GHz"},
      {2449.48974278, "MHz", "2449.48974 MHz"},
      {0.1, "GHz", "0.1 GHz"},               // a named unit keeps its figures
      {6283.18531, "rad/s", "6283.18531 rad/s"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(frequency_value(c.value, c.unit), c.shown) << c.value << " " << c.unit;
  }
}

}  // namespace
}  // namespace zl

// Numbers for people: a value with an SI prefix.
#ifndef ZLADDER_COMMON_SI_VALUE_H_
#define ZLADDER_COMMON_SI_VALUE_H_

#include <string>

namespace zl {

// The value with `digits` significant digits and the SI prefix (f, p, n, u,
// m, none, k, M, G) that leaves 1 <= mantissa < 1000, then the unit:
// si_value(3.27433e-6, "F") is "3.27433 uF". Values beyond the prefixes keep
// the exponent form; 0 and non-finite values are written plainly.
std::string si_value(double value, const std::string& unit, int digits = 6);

// A frequency for people, `value` in `unit` (rad/s, Hz, kHz, MHz or GHz):
// in that unit with `digits` significant digits when the unit has a prefix
// or is rad/s, for the command named it; in hertz with the SI prefix of
// si_value when it is Hz, the unit of a command that named none, so that
// 2449489742.78 Hz shows as "2.44948974 GHz", never "2.44948974e+09 Hz".
std::string frequency_value(double value, const std::string& unit, int digits = 9);

}  // namespace zl

#endif  // ZLADDER_COMMON_SI_VALUE_H_

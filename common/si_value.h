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

}  // namespace zl

#endif  // ZLADDER_COMMON_SI_VALUE_H_

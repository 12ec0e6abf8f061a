// The Real: every filter quantity of the system.
//
// A binary floating-point number with a fixed significand of `Bits` bits,
// round to nearest (ties to even) on every operation, and the exponent range
// [MinExp, MaxExp] of a significand taken in [1, 2). The programs use
// Real = BasicReal<56, -128, 126>: magnitudes from 2^-128 (about 2.9e-39) to
// just below 2^127 (about 1.7e38), with no subnormal numbers: a result too
// small for the range becomes 0. The same algorithms also run on Real113, a
// 113-bit type with a wide exponent range, as a reference for the rounding
// error of the 56-bit results.
//
// Real113 is Boost.Multiprecision's cpp_bin_float (common/basic_real.h); the
// Real is the same arithmetic on machine integers (common/machine_real.h),
// with the same results bit for bit.
#ifndef ZLADDER_COMMON_REAL_H_
#define ZLADDER_COMMON_REAL_H_

#include "common/basic_real.h"
#include "common/machine_real.h"

namespace zl {

using Real = BasicReal<56, -128, 126>;
using Real113 = BasicReal<113, -16382, 16383>;

// The absolute step tolerance of the root searches: 10^-15 formed in single
// precision (24-bit significand) and widened exactly, 9444733 * 2^-73.
template <class T>
T tolerance() {
  return T::scaled(9444733, -73);
}

// The pi of REALIZ: four times the single-precision arctangent of 1 as the
// system computes it, 3294199 * 2^-20 = 3.1415929794311523 (one unit in the
// last single-precision place above the float nearest to pi).
template <class T>
T single_pi() {
  return T::scaled(3294199, -20);
}

}  // namespace zl

#endif  // ZLADDER_COMMON_REAL_H_

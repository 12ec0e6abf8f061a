/*
 * Shifts the measured fraction and its half-width by terms in z2 / n, then clips both ends to [0,
 * 1].
 */
#include "analysis/yield_interval.h"

#include <algorithm>
#include <cmath>

namespace zl {

namespace {

// The two-sided 95 % point of the normal distribution.
constexpr double kZ = 1.959963984540054;

}  // namespace

YieldInterval yield_interval(long passed, long trials) {
  if (trials <= 0) return {};
  const double n = static_cast<double>(trials);
  const double p = static_cast<double>(std::clamp(passed, 0L, trials)) / n;
  const double z2 = kZ * kZ;
  const double centre = (p + z2 / (2 * n)) / (1 + z2 / n);
  const double half = kZ / (1 + z2 / n) * std::sqrt(p * (1 - p) / n + z2 / (4 * n * n));
  // With 0 of 100 passing, centre and half are both 0.0185, giving about [0, 0.037]; the clip
  // catches rounding past an end.
  return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

}  // namespace zl

// The stop-band loss of the equal-ripple filter and its exponent G.
//
// Every frequency is normalized to the pass-band edge: w = f / WP. The stop
// band w > 1 is mapped onto 0 < z < 1 by z = sqrt(1 - 1/w^2), w = infinity
// onto z = 1. A filter with the finite zeros z_1..z_NZ (each a pair +-jw_i)
// and M zeros at infinity has, with the pass band equal-ripple to AMAX dB,
// the stop-band loss
//
//   A = 10 log10(1 + eps^2 cosh^2(G/2)),   eps^2 = 10^(AMAX/10) - 1,
//   G(z) = sum_i 2 ln|(z_i + z)/(z_i - z)| + M ln((1 + z)/(1 - z)).
//
// G is positive on 0 < z < 1, has a pole at each finite zero and, for M > 0,
// at z = 1, and is convex on every interval between its poles (every term
// has a positive second derivative there). A grows with G, so the least
// loss over a band is the loss at the least G.
//
// Every function is a template over a floating-point type F: a Boost
// multiprecision float (the library runs on the 113-bit backend of Real113)
// or long double; the transcendental functions are found by argument-
// dependent lookup or from std. None checks its arguments: the callers keep
// z inside [0, 1] and away from the poles.
#ifndef ZLADDER_APPROX_LOSS_FUNCTION_H_
#define ZLADDER_APPROX_LOSS_FUNCTION_H_

#include <boost/math/special_functions/expm1.hpp>
#include <cmath>
#include <vector>

#include "common/int_power.h"

namespace zl {

// The image z = sqrt(1 - 1/w^2) of a normalized frequency w >= 1, formed as
// sqrt((w - 1)(w + 1)) / w so that it keeps its relative accuracy near the
// edge, where 1 - 1/w^2 would cancel.
template <class F>
F image_of_frequency(const F& w) {
  using std::sqrt;
  return sqrt((w - 1) * (w + 1)) / w;
}

// The normalized frequency w = 1/sqrt(1 - z^2) of an image 0 <= z < 1;
// (1 - z)(1 + z) keeps 1 - z exact near z = 1.
template <class F>
F frequency_of_image(const F& z) {
  using std::sqrt;
  return 1 / sqrt((1 - z) * (1 + z));
}

// The image sqrt(1 - k^2) of the normalized stop-band edge w_s = 1/k, for
// the modulus k = WP/WS of the elliptic functions.
template <class F>
F image_of_modulus(const F& k) {
  using std::sqrt;
  return sqrt((1 - k) * (1 + k));
}

// eps^2 = 10^(AMAX/10) - 1, through expm1 so that a small ripple keeps its
// digits.
template <class F>
F ripple_factor_squared(const F& amax_db) {
  using std::log;
  return boost::math::expm1(amax_db * log(F(10)) / 10);
}

// G(y) = ln(prod_i ((z_i + y)/|z_i - y|)^2 * ((1 + y)/(1 - y))^M), one
// logarithm for the whole sum (the logarithms are most of the cost at 113
// bits). With M = 0 it is finite at y = 1. The product stays far inside the
// range of the types used: each ratio is below 4 w^2 for the highest
// normalized frequency w in play, and there are at most 25 of them.
template <class F>
F loss_exponent(const std::vector<F>& zeros, int M, const F& y) {
  using std::abs;
  using std::log;
  F product = 1;
  for (const F& zi : zeros) product *= (zi + y) / abs(zi - y);
  product *= product;
  if (M != 0)
    product *= int_power(F((1 + y) / (1 - y)), static_cast<unsigned>(M));
  return log(product);
}

// dG/dy = sum_i 4 z_i / (z_i^2 - y^2) + 2 M / (1 - y^2) and
// d2G/dy2 = sum_i 8 z_i y / (z_i^2 - y^2)^2 + 4 M y / (1 - y^2)^2
// (positive for y > 0) together, with one division per term.
template <class F>
struct ExponentSlopes {
  F slope, curvature;
};

template <class F>
ExponentSlopes<F> loss_exponent_slopes(const std::vector<F>& zeros, int M,
                                       const F& y) {
  ExponentSlopes<F> out{0, 0};
  for (const F& zi : zeros) {
    const F inv = 1 / ((zi - y) * (zi + y));
    const F t = 4 * zi * inv;
    out.slope += t;
    out.curvature += 2 * t * y * inv;
  }
  if (M != 0) {
    const F inv = 1 / ((1 - y) * (1 + y));
    const F t = 2 * M * inv;
    out.slope += t;
    out.curvature += 2 * t * y * inv;
  }
  return out;
}

// dG(y)/dz_i, the change of G at a fixed y when the zero z_i moves:
// 4 y / (y^2 - z_i^2).
template <class F>
F loss_exponent_zero_slope(const F& zi, const F& y) {
  return 4 * y / ((y - zi) * (y + zi));
}

// A = 10 log10(1 + eps^2 cosh^2(G/2)), with cosh^2(G/2) = (cosh G + 1)/2.
template <class F>
F loss_db(const F& eps2, const F& g) {
  using std::cosh;
  using std::log10;
  return 10 * log10(1 + eps2 * (cosh(g) + 1) / 2);
}

}  // namespace zl

#endif  // ZLADDER_APPROX_LOSS_FUNCTION_H_

// The finite zeros of the elliptic rational function in closed form.
//
// For the order n and the modulus k = WP/WS (normalized stop-band edge
// w_s = 1/k) the elliptic function has its finite zeros at
//
//   w_j = 1 / (k sn(u_j, k)),  u_j = (2j - 1 + n mod 2) K / n,
//   j = 1..floor(n/2),
//
// K the complete elliptic integral of the first kind of modulus k. For an
// odd n these are the zeros with one zero at infinity (M = 1) that make all
// the stop-band minima of the loss equal; for an even n the zeros with none
// at infinity (M = 0), whose loss at infinity equals the stop-band minima.
//
// The image of w_j is z_j = sqrt(1 - k^2 sn^2) = dn(u_j, k), taken straight
// from the Jacobi functions so that it keeps every digit even where z_j is
// close to 1. K and sn, cn, dn at u_1 and at the step 2K/n come from
// Boost.Math (ellint_1, jacobi_elliptic; both take the modulus); the
// further points follow by the addition theorem,
//
//   sn(u+v) = (sn_u cn_v dn_v + sn_v cn_u dn_u) / D,
//   cn(u+v) = (cn_u cn_v - sn_u sn_v dn_u dn_v) / D,
//   dn(u+v) = (dn_u dn_v - k^2 sn_u sn_v cn_u cn_v) / D,
//   D = 1 - k^2 sn_u^2 sn_v^2,
//
// because one Jacobi evaluation at 113 bits costs about 0.1 ms, the rest of
// a design of order 19 less than half of that. Every addition loses at most
// a few units in the last place, and dn(u+v) >= k' bounds the loss in its
// difference by 1/k'; for the moduli accepted (k' above 1e-3) nine steps
// keep the zeros some 10^-30 from the values of the direct evaluation.
#ifndef ZLADDER_APPROX_ELLIPTIC_ZEROS_H_
#define ZLADDER_APPROX_ELLIPTIC_ZEROS_H_

#include <boost/math/special_functions/ellint_1.hpp>
#include <boost/math/special_functions/jacobi_elliptic.hpp>
#include <vector>

namespace zl {

// sn, cn and dn at one argument.
template <class F>
struct JacobiTriple {
  F sn, cn, dn;
};

template <class F>
JacobiTriple<F> jacobi_at(const F& k, const F& u) {
  JacobiTriple<F> t;
  t.sn = boost::math::jacobi_elliptic(k, u, &t.cn, &t.dn);
  return t;
}

// sn, cn, dn at u + v from their values at u and at v (modulus k).
template <class F>
JacobiTriple<F> jacobi_sum(const F& k, const JacobiTriple<F>& u,
                           const JacobiTriple<F>& v) {
  const F k2 = k * k;
  const F D = 1 - k2 * u.sn * u.sn * v.sn * v.sn;
  return {(u.sn * v.cn * v.dn + v.sn * u.cn * u.dn) / D,
          (u.cn * v.cn - u.sn * v.sn * u.dn * v.dn) / D,
          (u.dn * v.dn - k2 * u.sn * v.sn * u.cn * v.cn) / D};
}

// The images z_j of the floor(n/2) finite zeros of the order-n elliptic
// function of modulus 0 < k < 1, ascending (in frequency and in z). n >= 1;
// the callers check the order and the modulus.
template <class F>
std::vector<F> elliptic_zero_images(int n, const F& k) {
  const F K = boost::math::ellint_1(k);
  const int count = n / 2;
  std::vector<F> z(static_cast<std::size_t>(count));
  if (count == 0) return z;
  const JacobiTriple<F> step = jacobi_at(k, F(2 * K / n));
  JacobiTriple<F> at = n % 2 != 0 ? step : jacobi_at(k, F(K / n));
  for (int j = 1; j <= count; ++j) {
    if (j > 1) at = jacobi_sum(k, at, step);
    // u grows with j, dn falls: the highest u gives the lowest zero.
    z[static_cast<std::size_t>(count - j)] = at.dn;
  }
  return z;
}

}  // namespace zl

#endif  // ZLADDER_APPROX_ELLIPTIC_ZEROS_H_

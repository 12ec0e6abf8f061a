// Characteristic polynomials built in the tests from their closed forms, as
// inputs of the general synthesis that do not come from the code under test.
//
// The equal-ripple function with finite zeros w_k (images z_k = sqrt(1 -
// 1/w_k^2)) and M zeros at infinity is C(w) = U(w)/P(w), P(w) = prod (1 -
// w^2/w_k^2) and U from the recursion over the n "zeros" a_i = 1/w_i (+-1/w_k
// for each finite pair, 0 for each at infinity):
//   U_i = (w - a_i) U_{i-1} + (w^2 - 1) z_i V_{i-1},
//   V_i = (w - a_i) V_{i-1} + z_i U_{i-1},   U_0 = 1, V_0 = 0,
// which is cosh(sum acosh((w - a_i)/(1 - a_i w))) times P: with no finite
// zero U_n = T_n. The loss is 10 log10(1 + eps^2 C^2), eps^2 = 10^(AMAX/10) -
// 1. In s (w = s/j) U has the parity of n, so F(s) = eps sum u_m (-1)^((n -
// m)/2) s^m and P(s) = prod (1 + s^2/w_k^2) are real.
#ifndef ZLADDER_TESTS_SYNTHESIS_CHARACTERISTIC_H_
#define ZLADDER_TESTS_SYNTHESIS_CHARACTERISTIC_H_

#include <vector>

#include "common/real.h"
#include "common/polynomial.h"
#include "synthesis/transfer_polynomials.h"

namespace zl::test {

using R113 = Real113;

// Coefficients in w (constant term first) to those in s = j w of a
// polynomial of the parity of n, times j^n: c_m (-1)^((n - m)/2).
inline Polynomial<R113> omega_to_s(const std::vector<R113>& u, int n) {
  std::vector<R113> f(u.size(), R113(0));
  for (std::size_t m = 0; m < u.size(); ++m) {
    const int k = n - static_cast<int>(m);
    if (k % 2 != 0) continue;  // zero by parity
    f[m] = (k / 2) % 2 == 0 ? u[m] : -u[m];
  }
  return Polynomial<R113>(f);
}

// U_n of the recursion above, in w; a holds the a_i, z the z_i.
inline std::vector<R113> equal_ripple_numerator(const std::vector<R113>& a,
                                                const std::vector<R113>& z) {
  using P = Polynomial<R113>;
  P U = P::constant(R113(1)), V;
  const P w2m1(std::vector<R113>{R113(-1), R113(0), R113(1)});
  for (std::size_t i = 0; i < a.size(); ++i) {
    const P lin(std::vector<R113>{-a[i], R113(1)});
    const P nu = lin * U + z[i] * (w2m1 * V);
    const P nv = lin * V + z[i] * U;
    U = nu;
    V = nv;
  }
  U.c.resize(a.size() + 1, R113(0));
  return U.c;
}

// F and P of the equal-ripple function of ripple eps with the finite zeros of
// images z_k (in (0, 1)) and M zeros at infinity.
inline TransferPolynomials equal_ripple(const std::vector<R113>& images, int M,
                                        const R113& eps) {
  std::vector<R113> a, z;
  Polynomial<R113> P = Polynomial<R113>::constant(R113(1));
  for (const R113& zk : images) {
    const R113 ak = sqrt(R113(1) - zk * zk);  // 1/w_k
    for (int sign : {1, -1}) {
      a.push_back(sign > 0 ? ak : -ak);
      z.push_back(zk);
    }
    P = P * Polynomial<R113>(std::vector<R113>{R113(1), R113(0), ak * ak});
  }
  for (int i = 0; i < M; ++i) {
    a.push_back(R113(0));
    z.push_back(R113(1));
  }
  const int n = static_cast<int>(a.size());
  const std::vector<R113> u = equal_ripple_numerator(a, z);
  Polynomial<R113> F = omega_to_s(u, n);
  for (R113& c : F.c) c = eps * c;
  return from_characteristic(F, P);
}

// The ripple factor eps = sqrt(10^(AMAX/10) - 1).
inline R113 ripple_eps(const R113& amax_db) {
  return sqrt(pow10(amax_db / R113(10)) - R113(1));
}

// T_n(x), exact integers, constant term first.
inline std::vector<R113> chebyshev_t(int n) {
  std::vector<R113> a{R113(1)}, b{R113(0), R113(1)};
  if (n == 0) return a;
  for (int k = 1; k < n; ++k) {
    std::vector<R113> c(static_cast<std::size_t>(k) + 2, R113(0));
    for (std::size_t i = 0; i < b.size(); ++i) c[i + 1] += R113(2) * b[i];
    for (std::size_t i = 0; i < a.size(); ++i) c[i] -= a[i];
    a = b;
    b = c;
  }
  return b;
}

// The inverse Chebyshev function of odd order n: |K|^2 = 1/(eps^2
// T_n(ws/w)^2), so F(s) = s^n and P(jw) = eps w^n T_n(ws/w) (times a unit):
// the loss is 10 log10(1 + 1/(eps^2 T_n(ws/w)^2)), at least 10 log10(1 +
// 1/eps^2) from ws up, with zeros at ws/cos((2k-1) pi/2n) and one at
// infinity.
inline TransferPolynomials inverse_chebyshev(int n, const R113& ws, const R113& eps) {
  const std::vector<R113> t = chebyshev_t(n);
  std::vector<R113> u(static_cast<std::size_t>(n) + 1, R113(0));
  R113 wk(1);
  for (int k = 0; k <= n; ++k) {
    u[static_cast<std::size_t>(n - k)] = eps * t[static_cast<std::size_t>(k)] * wk;
    wk = wk * ws;
  }
  std::vector<R113> f(static_cast<std::size_t>(n) + 1, R113(0));
  f.back() = R113(1);
  // P is even: its terms are w^(n-k) with n - k even.
  Polynomial<R113> P = omega_to_s(u, 0);
  P.trim();
  return from_characteristic(Polynomial<R113>(f), P);
}

}  // namespace zl::test

#endif  // ZLADDER_TESTS_SYNTHESIS_CHARACTERISTIC_H_

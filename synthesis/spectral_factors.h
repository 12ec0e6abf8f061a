// The factorizations of the synthesis, over any Real: the Hurwitz factor E
// of E E* = F F* + P P*, and the transmission zeros of P. The library runs
// them, and the ladder expansion, in WorkReal, twice the bits of Real113:
// the doubly terminated expansion starts from E - F, in which the leading
// digits of E and F cancel (|S11| is near 1 over most of the band), and
// every zero-shifting step cancels more; 113 bits carried that only to
// order 14 for a steep elliptic function, 226 bits carry it well past the
// orders designed (README, "The general synthesis").
#ifndef ZLADDER_SYNTHESIS_SPECTRAL_FACTORS_H_
#define ZLADDER_SYNTHESIS_SPECTRAL_FACTORS_H_

#include <algorithm>
#include <string>
#include <vector>

#include "common/real.h"
#include "synthesis/polynomial_roots.h"

namespace zl {

using WorkReal = BasicReal<226, -16382, 16383>;

template <class To, class From>
Polynomial<To> converted(const Polynomial<From>& p) {
  std::vector<To> c;
  c.reserve(p.c.size());
  for (const From& x : p.c) c.push_back(To::rounded_from(x));
  return Polynomial<To>(std::move(c));
}

template <class R>
void check_even(const Polynomial<R>& P) {
  for (std::size_t k = 1; k < P.c.size(); k += 2) {
    if (!P.c[k].is_zero()) {
      raise_bad_input("the transmission polynomial P has a term in s^" + std::to_string(k) +
                      ": it must be even (zeros on the j-omega axis)");
    }
  }
}

// X X* for a real polynomial X.
template <class R>
Polynomial<R> times_conjugate(const Polynomial<R>& X) {
  return X * para_conjugate(X);
}

// E with E E* = F F* + P P*, from the left-half-plane roots; refused (bad
// input) when F F* + P P* is not positive on the axis.
template <class R>
Polynomial<R> hurwitz_factor(const Polynomial<R>& F, const Polynomial<R>& P) {
  const Polynomial<R> q = in_frequency_squared(times_conjugate(F) + times_conjugate(P));
  if (q.degree() < 0 || !(q.lead() > R(0)) || !(q.c[0] > R(0))) {
    raise_bad_input("F F* + P P* is not positive on the j-omega axis");
  }
  if (q.degree() == 0) return Polynomial<R>::constant(sqrt(q.c[0]));
  std::vector<Complex<R>> s;
  for (const Complex<R>& x : roots(q)) {
    const Complex<R> r = -complex_sqrt(-x);
    if (!(r.re < R(0))) raise_bad_input("F F* + P P* vanishes on the j-omega axis: no Hurwitz E");
    s.push_back(r);
  }
  return from_roots(s, sqrt(q.lead()));
}

// The w_k > 0 with P(j w_k) = 0, ascending; refused (bad input) for a zero
// off the axis or at w = 0.
template <class R>
std::vector<R> axis_zeros(const Polynomial<R>& P) {
  check_even(P);
  const Polynomial<R> p = in_frequency_squared(P);
  std::vector<R> w;
  if (p.degree() < 1) return w;
  for (const Complex<R>& x : roots(p)) {
    if (!x.im.is_zero() || !(x.re > R(0))) {
      raise_bad_input(x.re.is_zero() && x.im.is_zero() ? "a transmission zero at w = 0"
                                                      : "a transmission zero off the j-omega axis");
    }
    w.push_back(sqrt(x.re));
  }
  std::sort(w.begin(), w.end());
  return w;
}

}  // namespace zl

#endif  // ZLADDER_SYNTHESIS_SPECTRAL_FACTORS_H_

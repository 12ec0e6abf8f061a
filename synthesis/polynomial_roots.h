// The roots of a polynomial with real coefficients, over the Reals and the
// built-in floating types.
#ifndef ZLADDER_SYNTHESIS_POLYNOMIAL_ROOTS_H_
#define ZLADDER_SYNTHESIS_POLYNOMIAL_ROOTS_H_

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <vector>

#include "common/complex.h"
#include "common/polynomial.h"
#include "common/real_traits.h"

namespace zl {

// The roots of p (degree at least 1; leading and trailing exact zeros
// allowed: a zero constant term gives the root 0), by the simultaneous
// iteration of Aberth and Ehrlich from points on a circle of the size of the
// roots, each root then polished by Newton steps on p itself. A root is
// accepted when |p(z)| is within a small multiple of the rounding error of
// evaluating p at z; "No convergence" when the iterations reach
// kRootIterations before every root is accepted. Multiple roots converge
// slowly and to about 1/multiplicity of the precision.
inline constexpr int kRootIterations = 500;

template <class R>
std::vector<Complex<R>> roots(const Polynomial<R>& p);

namespace roots_detail {

// p(z) and p'(z) by Horner's rule, and the bound sum |c_k| |z|^k on the
// rounding error of forming p(z) (times a few units of roundoff).
template <class R>
struct Horner {
  Complex<R> value, slope;
  R bound;
};

template <class R>
Horner<R> horner(const std::vector<R>& c, const Complex<R>& z) {
  using std::abs;
  Horner<R> h{Complex<R>(), Complex<R>(), R(0)};
  const R az = magnitude(z);
  for (std::size_t k = c.size(); k > 0; --k) {
    h.slope = h.slope * z + h.value;
    h.value = h.value * z + Complex<R>(c[k - 1]);
    h.bound = h.bound * az + abs(c[k - 1]);
  }
  return h;
}

// Accepted: |p(z)| within 16 * (2n + 1) roundoffs of the size of the terms.
template <class R>
bool accepted(const Horner<R>& h, std::size_t n) {
  const R tol = R(16 * (2 * static_cast<int>(n) + 1)) *
                RealTraits<R>::unit_roundoff() * h.bound;
  return magnitude(h.value) <= tol;
}

// The type whose roots seed the search in R, each step costing a fraction
// of R's: Real113 for the wider Reals, double for Real113 and the narrower
// ones; void (start from a circle) for the built-in types.
template <class R>
struct Coarser {
  using type = void;
};
template <unsigned B, int Lo, int Hi>
struct Coarser<BasicReal<B, Lo, Hi>> {
  using type = std::conditional_t<(B > 113), BasicReal<113, -16382, 16383>, double>;
};

template <class To, unsigned B, int Lo, int Hi>
To coarsened(const BasicReal<B, Lo, Hi>& x) {
  if constexpr (std::is_same_v<To, double>) {
    return x.to_double();
  } else {
    return To::rounded_from(x);
  }
}
template <class R, class From>
R refined(const From& x) {
  if constexpr (std::is_same_v<From, double>) {
    return RealTraits<R>::from_double(x);
  } else {
    return R::rounded_from(x);
  }
}

}  // namespace roots_detail

template <class R>
std::vector<Complex<R>> roots(const Polynomial<R>& poly) {
  using std::abs;
  using std::ldexp;
  using namespace roots_detail;
  Polynomial<R> p = poly;
  p.trim();
  if (p.degree() < 1) raise_bad_input("a constant polynomial has no roots");
  for (const R& x : p.c) {
    if (!RealTraits<R>::finite(x)) raise_bad_input("a polynomial coefficient is not finite");
  }
  std::vector<Complex<R>> out;
  // Exact zero roots first.
  std::size_t low = 0;
  while (p.c[low] == R(0)) ++low;
  out.assign(low, Complex<R>());
  std::vector<R> c(p.c.begin() + static_cast<std::ptrdiff_t>(low), p.c.end());
  const std::size_t n = c.size() - 1;
  if (n == 0) return out;
  if (n == 1) {
    out.push_back(Complex<R>(-c[0] / c[1]));
    return out;
  }
  // Start on a circle of radius |c0/cn|^(1/n), rotated off the real axis
  // so that no start is real and none is the conjugate of another.
  const int e = (RealTraits<R>::log2_estimate(c[0]) -
                 RealTraits<R>::log2_estimate(c[n])) /
                static_cast<int>(n);
  const R radius = ldexp(R(1), e);
  std::vector<Complex<R>> z(n);
  const double two_pi = 6.283185307179586;
  for (std::size_t k = 0; k < n; ++k) {
    const double a = two_pi * (static_cast<double>(k) + 0.25) / static_cast<double>(n) + 0.4;
    z[k] = Complex<R>(radius * RealTraits<R>::from_double(std::cos(a)),
                      radius * RealTraits<R>::from_double(std::sin(a)));
  }
  // In a wide Real, start from the roots found in Real113 (the iteration
  // then ends in a step or two); should that search fail, from the circle.
  using Coarse = typename Coarser<R>::type;
  bool seeded = false;
  if constexpr (!std::is_void_v<Coarse>) {
    std::vector<Coarse> cc;
    bool usable = true;
    for (const R& x : c) {
      cc.push_back(coarsened<Coarse>(x));
      usable = usable && RealTraits<Coarse>::finite(cc.back()) &&
               (x == R(0) || !(cc.back() == Coarse(0)));
    }
    // A coefficient beyond the coarse range (or lost in it) gives no seeds.
    if (usable) {
      try {
        const std::vector<Complex<Coarse>> seeds = roots(Polynomial<Coarse>(cc));
        const int digits = RealTraits<Coarse>::kBits - 8;
        for (std::size_t k = 0; k < n && k < seeds.size(); ++k) {
          // Nudged off the real axis and apart, below the coarse precision,
          // so that no two starts coincide and none is exactly real.
          const R tiny = ldexp(radius, -digits - static_cast<int>(k));
          z[k] = Complex<R>(refined<R>(seeds[k].re) + tiny, refined<R>(seeds[k].im) + tiny);
        }
        seeded = seeds.size() == n;
      } catch (const Failure&) {
      }
    }
  }
  // Newton steps on p from z while |p| falls (at most 8); true when z is
  // then accepted.
  auto polish = [&](Complex<R>& zk) {
    Horner<R> h = horner(c, zk);
    for (int i = 0; i < 8 && !accepted(h, n); ++i) {
      if (h.slope.re == R(0) && h.slope.im == R(0)) break;
      const Complex<R> next = zk - h.value / h.slope;
      const Horner<R> hn = horner(c, next);
      if (!(magnitude(hn.value) < magnitude(h.value))) break;
      zk = next;
      h = hn;
    }
    return accepted(h, n);
  };
  std::vector<bool> done(n, false);
  std::size_t left = n;
  // Seeds from the coarser search need only Newton's steps, which double
  // their digits; a seed that they do not bring home joins the iteration.
  if (seeded) {
    for (std::size_t k = 0; k < n; ++k) {
      if (polish(z[k])) {
        done[k] = true;
        --left;
      }
    }
  }
  for (int it = 0; left > 0; ++it) {
    if (it >= kRootIterations) raise(FailureKind::kNoConvergence);
    for (std::size_t k = 0; k < n; ++k) {
      if (done[k]) continue;
      const Horner<R> h = horner(c, z[k]);
      if (accepted(h, n)) {
        done[k] = true;
        --left;
        continue;
      }
      Complex<R> sum;
      for (std::size_t j = 0; j < n; ++j) {
        const Complex<R> d = z[k] - z[j];
        if (j != k && !(d.re == R(0) && d.im == R(0))) sum = sum + Complex<R>(R(1)) / d;
      }
      Complex<R> step;
      if (h.slope.re == R(0) && h.slope.im == R(0)) {
        // A stationary point: step off it by a small fraction of the radius.
        step = Complex<R>(ldexp(radius, -20), ldexp(radius, -21));
      } else {
        const Complex<R> ratio = h.value / h.slope;
        const Complex<R> den = Complex<R>(R(1)) - ratio * sum;
        step = (den.re == R(0) && den.im == R(0)) ? ratio : ratio / den;
      }
      z[k] = z[k] - step;
    }
  }
  // Polish each root by Newton steps on p while |p| falls.
  for (std::size_t k = 0; k < n; ++k) polish(z[k]);
  // Conjugate pairs made exact: a root above the real axis is paired with
  // the unpaired root below it nearest to its conjugate, when that one is
  // nearer than the real axis; the pair becomes the mean and its conjugate.
  // A root left unpaired is real: its imaginary part must be rounding.
  std::vector<bool> paired(n, false);
  for (std::size_t k = 0; k < n; ++k) {
    if (paired[k] || !(z[k].im > R(0))) continue;
    std::size_t best = n;
    R best_d = R(0);
    for (std::size_t j = 0; j < n; ++j) {
      if (j == k || paired[j] || !(z[j].im <= R(0))) continue;
      const R d = magnitude(z[k] - z[j].conj());
      if (best == n || d < best_d) {
        best = j;
        best_d = d;
      }
    }
    if (best < n && best_d < z[k].im) {
      const Complex<R> m((z[k].re + z[best].re) / R(2), (z[k].im - z[best].im) / R(2));
      z[k] = m;
      z[best] = m.conj();
      paired[k] = paired[best] = true;
    }
  }
  const R loose = ldexp(R(1), -40);
  for (std::size_t k = 0; k < n; ++k) {
    if (paired[k]) continue;
    if (abs(z[k].im) > loose * (magnitude(z[k]) + radius)) {
      raise(FailureKind::kNoConvergence);  // complex roots not in conjugate pairs
    }
    z[k].im = R(0);
  }
  out.insert(out.end(), z.begin(), z.end());
  return out;
}

}  // namespace zl

#endif  // ZLADDER_SYNTHESIS_POLYNOMIAL_ROOTS_H_

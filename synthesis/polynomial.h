// Polynomials with real coefficients and the complex numbers they are
// evaluated at, over any Real of the system (Real, Real113) or a built-in
// floating type.
//
// A Polynomial holds c[k], the coefficient of s^k, from the constant term
// up; the zero polynomial is the empty vector. Every operation keeps the
// coefficients it is given as they are (a leading coefficient that rounding
// has made tiny is not dropped): trim() removes only exact zeros at the top.
// The degrees are bounded by kMaxPolynomialDegree, so that no product can
// grow without limit whatever the input; beyond it an operation refuses
// (bad input).
#ifndef ZLADDER_SYNTHESIS_POLYNOMIAL_H_
#define ZLADDER_SYNTHESIS_POLYNOMIAL_H_

#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "common/failure.h"
#include "common/real.h"

namespace zl {

// The largest degree of any polynomial formed here: E E* of an order-64
// filter has degree 128.
inline constexpr int kMaxPolynomialDegree = 128;

// The unit roundoff of R: half a unit in the last place of 1.
template <class R>
struct RealTraits {
  static R unit_roundoff() { return R(std::numeric_limits<R>::epsilon() / 2); }
  static bool finite(const R& x) { return std::isfinite(x); }
  static R from_double(double d) { return R(d); }
  // About log2|x| (x not 0), to within 1.
  static int log2_estimate(const R& x) { return std::ilogb(x); }
};
template <unsigned B, int Lo, int Hi>
struct RealTraits<BasicReal<B, Lo, Hi>> {
  static BasicReal<B, Lo, Hi> unit_roundoff() {
    return ldexp(BasicReal<B, Lo, Hi>(1), -static_cast<int>(B));
  }
  // Every BasicReal is finite: an operation that would leave the range raises.
  static bool finite(const BasicReal<B, Lo, Hi>&) { return true; }
  static BasicReal<B, Lo, Hi> from_double(double d) {
    return BasicReal<B, Lo, Hi>::from_backend(
        typename BasicReal<B, Lo, Hi>::Backend(d));
  }
  static int log2_estimate(const BasicReal<B, Lo, Hi>& x) {
    bool negative = false;
    mp::cpp_int mant;
    int e = 0;
    x.decompose(negative, mant, e);
    return mant == 0 ? 0 : e + static_cast<int>(mp::msb(mant));
  }
};

template <class R>
struct Complex {
  R re = R(0), im = R(0);

  Complex() = default;
  Complex(const R& r) : re(r), im(R(0)) {}  // NOLINT(google-explicit-constructor)
  Complex(const R& r, const R& i) : re(r), im(i) {}

  friend Complex operator+(const Complex& a, const Complex& b) {
    return {a.re + b.re, a.im + b.im};
  }
  friend Complex operator-(const Complex& a, const Complex& b) {
    return {a.re - b.re, a.im - b.im};
  }
  friend Complex operator*(const Complex& a, const Complex& b) {
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
  }
  // Scaled by the larger part of b, so that |b|^2 neither overflows nor
  // underflows; raises "Division by zero" for b = 0.
  friend Complex operator/(const Complex& a, const Complex& b) {
    using std::abs;
    if (b.re == R(0) && b.im == R(0)) raise(FailureKind::kDivisionByZero);
    if (abs(b.re) >= abs(b.im)) {
      const R r = b.im / b.re;
      const R d = b.re + b.im * r;
      return {(a.re + a.im * r) / d, (a.im - a.re * r) / d};
    }
    const R r = b.re / b.im;
    const R d = b.re * r + b.im;
    return {(a.re * r + a.im) / d, (a.im * r - a.re) / d};
  }
  Complex operator-() const { return {-re, -im}; }
  Complex conj() const { return {re, -im}; }
  R norm() const { return re * re + im * im; }  // |z|^2
};

// |z|, formed without overflow of the squares.
template <class R>
R magnitude(const Complex<R>& z) {
  using std::abs;
  using std::sqrt;
  const R a = abs(z.re), b = abs(z.im);
  if (a == R(0)) return b;
  if (b == R(0)) return a;
  if (a >= b) {
    const R r = b / a;
    return a * sqrt(R(1) + r * r);
  }
  const R r = a / b;
  return b * sqrt(R(1) + r * r);
}

// The principal square root (real part at least 0).
template <class R>
Complex<R> complex_sqrt(const Complex<R>& z) {
  using std::abs;
  using std::sqrt;
  if (z.re == R(0) && z.im == R(0)) return {};
  const R m = magnitude(z);
  if (z.re >= R(0)) {
    const R t = sqrt((m + z.re) / R(2));
    return {t, z.im / (R(2) * t)};
  }
  const R t = sqrt((m - z.re) / R(2));
  return {abs(z.im) / (R(2) * t), z.im < R(0) ? -t : t};
}

template <class R>
struct Polynomial {
  std::vector<R> c;  // c[k]: the coefficient of s^k

  Polynomial() = default;
  explicit Polynomial(std::vector<R> coefficients) : c(std::move(coefficients)) {
    check_degree(static_cast<int>(c.size()) - 1);
  }
  static Polynomial constant(const R& a) { return Polynomial(std::vector<R>{a}); }

  // The index of the highest nonzero coefficient; -1 for the zero polynomial.
  int degree() const {
    for (std::size_t k = c.size(); k > 0; --k) {
      if (!(c[k - 1] == R(0))) return static_cast<int>(k) - 1;
    }
    return -1;
  }
  bool is_zero() const { return degree() < 0; }
  // The highest nonzero coefficient (0 for the zero polynomial).
  R lead() const {
    const int d = degree();
    return d < 0 ? R(0) : c[static_cast<std::size_t>(d)];
  }
  // The coefficient of s^k, 0 beyond the stored ones.
  R at(int k) const {
    return k >= 0 && static_cast<std::size_t>(k) < c.size()
               ? c[static_cast<std::size_t>(k)]
               : R(0);
  }
  // Drops exact zeros at the top.
  Polynomial& trim() {
    c.resize(static_cast<std::size_t>(degree() + 1));
    return *this;
  }

  static void check_degree(int d) {
    if (d > kMaxPolynomialDegree) {
      raise_bad_input("a polynomial of degree " + std::to_string(d) +
                      " is beyond the largest handled, " +
                      std::to_string(kMaxPolynomialDegree));
    }
  }
};

template <class R>
Polynomial<R> operator+(const Polynomial<R>& a, const Polynomial<R>& b) {
  std::vector<R> c(std::max(a.c.size(), b.c.size()), R(0));
  for (std::size_t k = 0; k < c.size(); ++k) {
    c[k] = a.at(static_cast<int>(k)) + b.at(static_cast<int>(k));
  }
  return Polynomial<R>(std::move(c)).trim();
}

template <class R>
Polynomial<R> operator-(const Polynomial<R>& a) {
  Polynomial<R> r = a;
  for (R& x : r.c) x = -x;
  return r;
}

template <class R>
Polynomial<R> operator-(const Polynomial<R>& a, const Polynomial<R>& b) {
  return a + (-b);
}

template <class R>
Polynomial<R> operator*(const R& k, const Polynomial<R>& a) {
  Polynomial<R> r = a;
  for (R& x : r.c) x = k * x;
  return r.trim();
}

template <class R>
Polynomial<R> operator*(const Polynomial<R>& a, const Polynomial<R>& b) {
  const int da = a.degree(), db = b.degree();
  if (da < 0 || db < 0) return {};
  Polynomial<R>::check_degree(da + db);
  std::vector<R> c(static_cast<std::size_t>(da + db + 1), R(0));
  for (int i = 0; i <= da; ++i) {
    for (int j = 0; j <= db; ++j) {
      c[static_cast<std::size_t>(i + j)] +=
          a.c[static_cast<std::size_t>(i)] * b.c[static_cast<std::size_t>(j)];
    }
  }
  return Polynomial<R>(std::move(c)).trim();
}

// p(-s): the para-conjugate p* of a polynomial with real coefficients.
template <class R>
Polynomial<R> para_conjugate(const Polynomial<R>& p) {
  Polynomial<R> r = p;
  for (std::size_t k = 1; k < r.c.size(); k += 2) r.c[k] = -r.c[k];
  return r;
}

// The even part (p(s) + p(-s))/2 and the odd part (p(s) - p(-s))/2.
template <class R>
Polynomial<R> even_part(const Polynomial<R>& p) {
  Polynomial<R> r = p;
  for (std::size_t k = 1; k < r.c.size(); k += 2) r.c[k] = R(0);
  return r.trim();
}
template <class R>
Polynomial<R> odd_part(const Polynomial<R>& p) {
  Polynomial<R> r = p;
  for (std::size_t k = 0; k < r.c.size(); k += 2) r.c[k] = R(0);
  return r.trim();
}

// p(x) by Horner's rule, at a real or a complex point.
template <class R>
R evaluate(const Polynomial<R>& p, const R& x) {
  R v = R(0);
  for (std::size_t k = p.c.size(); k > 0; --k) v = v * x + p.c[k - 1];
  return v;
}
template <class R>
Complex<R> evaluate(const Polynomial<R>& p, const Complex<R>& z) {
  Complex<R> v;
  for (std::size_t k = p.c.size(); k > 0; --k) v = v * z + Complex<R>(p.c[k - 1]);
  return v;
}
// p(j w).
template <class R>
Complex<R> evaluate_jw(const Polynomial<R>& p, const R& w) {
  return evaluate(p, Complex<R>(R(0), w));
}

// The quotient and remainder of num / den (den not zero: else "Division by
// zero"); the remainder's degree is below den's.
template <class R>
std::pair<Polynomial<R>, Polynomial<R>> divide(const Polynomial<R>& num,
                                               const Polynomial<R>& den) {
  const int dn = num.degree(), dd = den.degree();
  if (dd < 0) raise(FailureKind::kDivisionByZero);
  if (dn < dd) return {Polynomial<R>(), num};
  std::vector<R> rem(num.c.begin(), num.c.begin() + dn + 1);
  std::vector<R> q(static_cast<std::size_t>(dn - dd + 1), R(0));
  const R lead = den.c[static_cast<std::size_t>(dd)];
  for (int k = dn - dd; k >= 0; --k) {
    const R t = rem[static_cast<std::size_t>(k + dd)] / lead;
    q[static_cast<std::size_t>(k)] = t;
    for (int j = 0; j <= dd; ++j) {
      rem[static_cast<std::size_t>(k + j)] -= t * den.c[static_cast<std::size_t>(j)];
    }
    rem[static_cast<std::size_t>(k + dd)] = R(0);
  }
  rem.resize(static_cast<std::size_t>(dd));
  return {Polynomial<R>(std::move(q)).trim(), Polynomial<R>(std::move(rem)).trim()};
}

// An even polynomial p(s) written in x = -s^2 (x = w^2 on the j-omega axis):
// q(x) with q(-s^2) = p(s). The odd coefficients are ignored.
template <class R>
Polynomial<R> in_frequency_squared(const Polynomial<R>& p) {
  std::vector<R> c;
  for (std::size_t k = 0; k < p.c.size(); k += 2) {
    c.push_back((k / 2) % 2 == 0 ? p.c[k] : -p.c[k]);
  }
  return Polynomial<R>(std::move(c)).trim();
}

// The monic product of (s - r) over the roots, times lead; the roots must be
// real or in conjugate pairs (the imaginary parts of the coefficients, left
// by rounding only, are dropped).
template <class R>
Polynomial<R> from_roots(const std::vector<Complex<R>>& roots, const R& lead) {
  Polynomial<R>::check_degree(static_cast<int>(roots.size()));
  std::vector<Complex<R>> c{Complex<R>(R(1))};
  for (const Complex<R>& r : roots) {
    c.push_back(Complex<R>());
    for (std::size_t k = c.size() - 1; k > 0; --k) c[k] = c[k - 1] - r * c[k];
    c[0] = -(r * c[0]);
  }
  std::vector<R> out(c.size());
  for (std::size_t k = 0; k < c.size(); ++k) out[k] = lead * c[k].re;
  return Polynomial<R>(std::move(out)).trim();
}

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

}  // namespace zl

#include "synthesis/polynomial_roots.h"

#endif  // ZLADDER_SYNTHESIS_POLYNOMIAL_H_

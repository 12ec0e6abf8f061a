// The complex numbers of the Reals: the values of real polynomials off the
// real axis, their roots, and the responses formed from them. The built-in
// floating types keep std::complex, which the standard defines for them
// only; for a Real this type's operations are written out, so that every
// rounding is the Real's own and a division by zero raises.
#ifndef ZLADDER_COMMON_COMPLEX_H_
#define ZLADDER_COMMON_COMPLEX_H_

#include <cmath>

#include "common/failure.h"

namespace zl {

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

}  // namespace zl

#endif  // ZLADDER_COMMON_COMPLEX_H_

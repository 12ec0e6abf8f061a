// Closed-form element values of the equal-ripple (Chebyshev-type) low-pass
// prototype with all transmission zeros at infinity, as references for the
// values that the synthesis computes.
//
// Normalization: pass-band edge 1 rad/s, source resistance 1 ohm, loss
// 10*log10(1 + eps^2 * T_n(w)^2) with eps^2 = 10^(AMAX/10) - 1 and T_n the
// Chebyshev polynomial of the first kind. g(1..n) are the element values
// from the source end, alternately shunt capacitor and series inductor (or,
// for the dual ladder, series inductor and shunt capacitor).
//
// With t = 1/eps, gamma = sinh(asinh(t)/n), a(k) = sin((2k-1)*pi/(2n)):
//
//   doubly terminated:  g(1) = 2*a(1)/gamma,
//                       g(k) = 4*a(k-1)*a(k) / (b(k-1)*g(k-1)),
//                       b(k) = gamma^2 + sin^2(k*pi/n);
//                       g(n+1) = 1 for odd n and (eps + sqrt(1 + eps^2))^2
//                       = coth^2(asinh(t)/2) for even n.
//   singly terminated:  g(1) = a(1)/gamma,
//                       g(k) = a(k-1)*a(k) / (c(k-1)*g(k-1)),
//                       c(k) = cos^2(k*pi/(2n)) * (gamma^2 + sin^2(k*pi/(2n))).
//
// The doubly terminated recurrence is the continued-fraction expansion of
// the input admittance (D + F)/(D - F), D the Hurwitz polynomial with the
// poles -sinh(u)*sin(theta_k) + j*cosh(u)*cos(theta_k) (u = asinh(t)/n,
// theta_k = (2k-1)*pi/(2n)) and F the reflection polynomial with F/D -> 1
// at infinity. The singly terminated one is the expansion of the reactance
// function odd(D)/even(D) (odd n) or even(D)/odd(D) (even n): the ladder
// that a 1-ohm source drives, its far end open after a last shunt capacitor
// or shorted after a last series inductor. Both are checked against the
// loss formula above by the ladder analysis (analysis/response.h).
//
// The load of an even-order doubly terminated ladder: g(n+1) is, as in the
// classical tables, a resistance after a last shunt capacitor and a
// conductance after a last series inductor. The ladder that begins with a
// shunt capacitor (the structure 2,3,2,3,...) therefore ends in the load
// resistance load_r = 1/g(n+1) for even n (below 1), and 1 for odd n.
//
// Every function is a template over the number type T: long double, or
// zl::Real / zl::Real113, whose transcendental functions come from the
// multiprecision backend so that the values carry the full precision of T.
#ifndef ZLADDER_TESTS_SUPPORT_PROTOTYPE_H_
#define ZLADDER_TESTS_SUPPORT_PROTOTYPE_H_

#include <boost/math/constants/constants.hpp>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/int_power.h"
#include "common/real.h"

namespace zl::test {

namespace prototype_math {

inline long double sin_of(long double x) { return std::sin(x); }
inline long double cos_of(long double x) { return std::cos(x); }
inline long double sinh_of(long double x) { return std::sinh(x); }
inline long double log_of(long double x) { return std::log(x); }
inline long double sqrt_of(long double x) { return std::sqrt(x); }
inline long double pow10_of(long double x) { return std::pow(10.0L, x); }
inline long double pi_of(long double) {
  return boost::math::constants::pi<long double>();
}
inline long double to_long_double(long double x) { return x; }

template <unsigned B, int Lo, int Hi>
BasicReal<B, Lo, Hi> sin_of(const BasicReal<B, Lo, Hi>& x) {
  return BasicReal<B, Lo, Hi>::from_backend(mp::sin(x.backend()));
}
template <unsigned B, int Lo, int Hi>
BasicReal<B, Lo, Hi> cos_of(const BasicReal<B, Lo, Hi>& x) {
  return BasicReal<B, Lo, Hi>::from_backend(mp::cos(x.backend()));
}
template <unsigned B, int Lo, int Hi>
BasicReal<B, Lo, Hi> sinh_of(const BasicReal<B, Lo, Hi>& x) {
  return BasicReal<B, Lo, Hi>::from_backend(mp::sinh(x.backend()));
}
template <unsigned B, int Lo, int Hi>
BasicReal<B, Lo, Hi> log_of(const BasicReal<B, Lo, Hi>& x) {
  return BasicReal<B, Lo, Hi>::from_backend(mp::log(x.backend()));
}
template <unsigned B, int Lo, int Hi>
BasicReal<B, Lo, Hi> sqrt_of(const BasicReal<B, Lo, Hi>& x) {
  return sqrt(x);
}
template <unsigned B, int Lo, int Hi>
BasicReal<B, Lo, Hi> pow10_of(const BasicReal<B, Lo, Hi>& x) {
  return pow10(x);
}
template <unsigned B, int Lo, int Hi>
BasicReal<B, Lo, Hi> pi_of(const BasicReal<B, Lo, Hi>&) {
  using Backend = typename BasicReal<B, Lo, Hi>::Backend;
  return BasicReal<B, Lo, Hi>::from_backend(
      boost::math::constants::pi<Backend>());
}
template <unsigned B, int Lo, int Hi>
long double to_long_double(const BasicReal<B, Lo, Hi>& x) {
  return x.backend().template convert_to<long double>();
}

// eps, gamma and pi of order n and ripple AMAX dB (n >= 1, AMAX > 0).
template <class T>
struct Shape {
  T eps, gamma, pi;
};

template <class T>
Shape<T> shape(int n, const T& AMAX) {
  if (n < 1) {
    throw std::invalid_argument("prototype order " + std::to_string(n) +
                                " is below 1");
  }
  if (!(AMAX > T(0))) {
    throw std::invalid_argument("prototype ripple must be above 0 dB");
  }
  Shape<T> s;
  s.eps = sqrt_of(pow10_of(AMAX / T(10)) - T(1));
  const T t = T(1) / s.eps;
  const T asinh_t = log_of(t + sqrt_of(int_power(t, 2) + T(1)));
  s.gamma = sinh_of(asinh_t / T(n));
  s.pi = pi_of(T(0));
  return s;
}

// a(k) = sin((2k-1)*pi/(2n)).
template <class T>
T a_of(int k, int n, const T& pi) {
  return sin_of(T(2 * k - 1) * pi / T(2 * n));
}

}  // namespace prototype_math

template <class T>
struct DoublyPrototype {
  // g[0] = 1 (the source), g[1..n] the elements from the source end,
  // g[n+1] the load as the classical tables give it (see above).
  std::vector<T> g;
  // The load resistance of the ladder that begins with a shunt capacitor:
  // 1 for odd n, 1/g[n+1] for even n.
  T load_r;
};

template <class T>
struct SinglyPrototype {
  // g[0] = 1 (the source), g[1..n] the elements from the source end. The far
  // end is open after a last shunt element and shorted after a last series
  // element.
  std::vector<T> g;
};

// The doubly terminated prototype of order n >= 1 and ripple AMAX > 0 dB;
// anything else throws std::invalid_argument.
template <class T>
DoublyPrototype<T> doubly_terminated_prototype(int n, const T& AMAX) {
  using namespace prototype_math;
  const Shape<T> s = shape(n, AMAX);
  const T g2 = int_power(s.gamma, 2);
  DoublyPrototype<T> p;
  p.g.assign(static_cast<std::size_t>(n) + 2, T(1));
  T a_prev = a_of(1, n, s.pi);
  p.g[1] = T(2) * a_prev / s.gamma;
  for (int k = 2; k <= n; ++k) {
    const T a_k = a_of(k, n, s.pi);
    const T b_prev = g2 + int_power(sin_of(T(k - 1) * s.pi / T(n)), 2);
    p.g[k] = T(4) * a_prev * a_k / (b_prev * p.g[k - 1]);
    a_prev = a_k;
  }
  if (n % 2 == 0) {
    p.g[n + 1] = int_power(s.eps + sqrt_of(T(1) + int_power(s.eps, 2)), 2);
    p.load_r = T(1) / p.g[n + 1];
  } else {
    p.g[n + 1] = T(1);
    p.load_r = T(1);
  }
  return p;
}

// The singly terminated prototype of order n >= 1 and ripple AMAX > 0 dB;
// anything else throws std::invalid_argument.
template <class T>
SinglyPrototype<T> singly_terminated_prototype(int n, const T& AMAX) {
  using namespace prototype_math;
  const Shape<T> s = shape(n, AMAX);
  const T g2 = int_power(s.gamma, 2);
  SinglyPrototype<T> p;
  p.g.assign(static_cast<std::size_t>(n) + 1, T(1));
  T a_prev = a_of(1, n, s.pi);
  p.g[1] = a_prev / s.gamma;
  for (int k = 2; k <= n; ++k) {
    const T a_k = a_of(k, n, s.pi);
    const T x = T(k - 1) * s.pi / T(2 * n);
    const T c_prev = int_power(cos_of(x), 2) * (g2 + int_power(sin_of(x), 2));
    p.g[k] = a_prev * a_k / (c_prev * p.g[k - 1]);
    a_prev = a_k;
  }
  return p;
}

// T_n(w), the Chebyshev polynomial of the first kind: cos(n*acos(w)) for
// |w| <= 1, +-cosh(n*acosh(|w|)) beyond. n >= 0.
long double chebyshev_t(int n, long double w);

// The ideal equal-ripple loss 10*log10(1 + eps^2 * T_n(w)^2) in dB, eps^2 =
// 10^(AMAX/10) - 1. n >= 1, AMAX > 0 (else std::invalid_argument).
long double equal_ripple_loss_db(int n, long double AMAX, long double w);

}  // namespace zl::test

#endif  // ZLADDER_TESTS_SUPPORT_PROTOTYPE_H_

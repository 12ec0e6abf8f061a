// Closed-form upper bounds on the least stop-band loss that any equal-ripple
// low-pass filter of a given order can reach, for the lowest-order search:
// an order whose bound falls short of AMIN is not designed at all.
//
// Every design of the approximation has a characteristic function F of
// degree n with |F| <= 1 on the pass band (loss_function.h: A = 10
// log10(1 + eps^2 F^2)). Among all such rational functions the elliptic
// function of order n has the largest least |F| beyond the stop-band edge
// 1/k, namely 1/k1 with k1 given by the degree equation
//
//   K'(k1)/K(k1) = n K'(k)/K(k),  i.e. the nomes q1 = q^n,
//
// so no design of order n, whatever its zeros at infinity, reaches more
// than 10 log10(1 + eps^2/k1^2). With every zero at infinity (the Chebyshev
// kind) the loss at the edge is exactly 10 log10(1 + eps^2 cosh^2(n acosh
// (1/k))), and it grows beyond the edge.
//
// Both are evaluated in double, in logarithms so that nothing overflows or
// underflows for any order up to 25 and any edge ratio up to 10^6: the nome
// enters as ln q1 = n ln q, and ln k1 comes from the theta series of q1.
// The error of the value in dB stays below 1e-11 dB: the largest
// amplification is that of ln q by n, |n ln q| <= 25 * 31 for WS/WP <= 10^6,
// on a ln q found by two arithmetic-geometric means to a few units in the
// last place (4e-16 each), so ln k1 is off by less than 1e-12 and the loss by
// less than 8.7 times that; the final logarithm adds a few ulps of the loss.
// may_reach() allows 1e-9 dB plus 1e-9 of the loss on top, more than a
// hundred times that error, so an order the full 113-bit solve would accept
// is never skipped.
#ifndef ZLADDER_APPROX_ORDER_BOUND_H_
#define ZLADDER_APPROX_ORDER_BOUND_H_

#include <cmath>

namespace zl {

namespace order_bound_detail {

// ln(1 + e^a) without overflow.
inline double softplus(double a) {
  return a > 0 ? a + std::log1p(std::exp(-a)) : std::log1p(std::exp(a));
}

// The loss in dB for ln(eps^2 F^2) = a.
inline double loss_of_log(double a) {
  return 10 / std::log(10.0) * softplus(a);
}

// ln eps^2, eps^2 = 10^(AMAX/10) - 1 through expm1 for a small ripple.
inline double log_ripple_factor_squared(double amax_db) {
  return std::log(std::expm1(amax_db * std::log(10.0) / 10));
}

inline double agm(double a, double b) {
  // Quadratic convergence: six steps take any pair within 10^6 of each
  // other to double precision; the loop stops when the means agree.
  for (int i = 0; i < 64 && a != b; ++i) {
    const double m = (a + b) / 2;
    b = std::sqrt(a * b);
    if (m == a) break;
    a = m;
  }
  return a;
}

}  // namespace order_bound_detail

// The bounds for the orders n >= 1 of one requirement set: `k` = WP/WS and
// `kprime` = sqrt(1 - k^2), both in (0, 1) and passed separately so that k'
// keeps its digits near k = 1. What does not depend on n is formed once.
class OrderBounds {
 public:
  OrderBounds(double k, double kprime, double amax_db)
      : log_eps2_(order_bound_detail::log_ripple_factor_squared(amax_db)),
        // ln q = -pi K'/K, K = pi / (2 agm(1, k')), K' = pi / (2 agm(1, k)).
        log_q_(-3.14159265358979323846 * order_bound_detail::agm(1, kprime) /
               order_bound_detail::agm(1, k)),
        // acosh(1/k) = ln((1 + k')/k).
        acosh_(std::log1p(kprime) - std::log(k)) {}

  // The elliptic bound: 10 log10(1 + eps^2/k1^2), q1 = q^n.
  double elliptic_db(int n) const {
    const double log_q1 = log_q_ * n;
    // k1 = (theta2/theta3)^2, theta2 = 2 q1^(1/4) sum_{m>=0} q1^(m(m+1)),
    // theta3 = 1 + 2 sum_{m>=1} q1^(m^2); q1 < 0.3 even at n = 2 for
    // WS/WP >= 1 + 10^-6, so the terms fall below 2^-60 of the sums by
    // m = 6; twelve are allowed. exp of the exponent never overflows (it is
    // negative) and underflows to 0 harmlessly.
    double s2 = 1, s3 = 1;
    for (int m = 1; m <= 12; ++m) {
      const double t3 = std::exp(log_q1 * m * m);
      s3 += 2 * t3;
      s2 += std::exp(log_q1 * m * (m + 1));
      if (t3 < 1e-18) break;
    }
    const double log_k1 =
        std::log(4.0) + log_q1 / 2 + 2 * std::log(s2) - 2 * std::log(s3);
    return order_bound_detail::loss_of_log(log_eps2_ - 2 * log_k1);
  }

  // The Chebyshev loss at the edge: 10 log10(1 + eps^2 cosh^2(n acosh(1/k))).
  double chebyshev_db(int n) const {
    const double x = n * acosh_;
    const double log_cosh = x + std::log1p(std::exp(-2 * x)) - std::log(2.0);
    return order_bound_detail::loss_of_log(log_eps2_ + 2 * log_cosh);
  }

 private:
  double log_eps2_, log_q_, acosh_;
};

// Whether a design bounded by `bound_db` may reach `target_db`, with the
// margin the error of the bounds needs (see above).
inline bool may_reach(double bound_db, double target_db) {
  return bound_db + 1e-9 * (1 + std::abs(bound_db)) >= target_db;
}

}  // namespace zl

#endif  // ZLADDER_APPROX_ORDER_BOUND_H_

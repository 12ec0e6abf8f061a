/*
 * Evaluates the ideal equal-ripple loss from the Chebyshev polynomial, in closed form and without
 * any ladder, as a reference for synthesized values.
 */
#include "tests/support/prototype.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace zl::test {

long double chebyshev_t(int n, long double w) {
  if (n < 0) {
    throw std::invalid_argument("Chebyshev degree " + std::to_string(n) +
                                " is below 0");
  }
  // acos is defined only up to |w| = 1; beyond it the hyperbolic form continues the same
  // polynomial.
  if (std::fabs(w) <= 1.0L) return std::cos(n * std::acos(w));
  const long double magnitude = std::cosh(n * std::acosh(std::fabs(w)));
  // T_n has the parity of n.
  return (w < 0 && n % 2 != 0) ? -magnitude : magnitude;
}

long double equal_ripple_loss_db(int n, long double AMAX, long double w) {
  if (n < 1 || !(AMAX > 0)) {
    throw std::invalid_argument("equal-ripple loss needs n >= 1, AMAX > 0");
  }
  // eps^2 = 10^(AMAX/10) - 1 without the cancellation of a small ripple.
  const long double ln10 = std::log(10.0L);
  const long double eps2 = std::expm1(AMAX * ln10 / 10);
  const long double t = chebyshev_t(n, w);
  // log1p keeps the digits of losses near 0 dB. At w = 1, t is 1 and the result is AMAX.
  return 10 * std::log1p(eps2 * t * t) / ln10;
}

}  // namespace zl::test

/*
 * Checks the count and bounds, then interpolates from a to b by the fraction k/(n-1), in the
 * logarithm or in the value itself.
 */
#include "analysis/frequency_grid.h"

#include <cmath>
#include <string>

#include "common/failure.h"

namespace zl {
namespace {

// Must run first: n = 1 would make the divisor n - 1 zero, and n = 0 would wrap it.
void check_count(std::size_t n) {
  if (n < 2) {
    raise_bad_input("A grid of " + std::to_string(n) + " points, not at least 2");
  }
}

}  // namespace

std::vector<double> log_grid(double a, double b, std::size_t n) {
  check_count(n);
  if (!(std::isfinite(a) && std::isfinite(b) && a > 0 && a <= b)) {
    raise_bad_input("A log grid needs 0 < a <= b, both finite");
  }
  std::vector<double> w(n);
  const double la = std::log(a), lb = std::log(b);
  for (std::size_t k = 0; k < n; ++k) {
    const double t = static_cast<double>(k) / static_cast<double>(n - 1);
    // For a = 1, b = 100, n = 3 the middle point has t = 0.5 and comes out near 10.
    w[k] = std::exp(la + (lb - la) * t);
  }
  // exp(log(a)) can miss a by rounding, so both ends are overwritten.
  w.front() = a;
  w.back() = b;
  return w;
}

std::vector<double> linear_grid(double a, double b, std::size_t n) {
  check_count(n);
  if (!(std::isfinite(a) && std::isfinite(b) && a >= 0 && a <= b)) {
    raise_bad_input("A linear grid needs 0 <= a <= b, both finite");
  }
  std::vector<double> w(n);
  for (std::size_t k = 0; k < n; ++k) {
    const double t = static_cast<double>(k) / static_cast<double>(n - 1);
    w[k] = a + (b - a) * t;
  }
  // Only the last point can be off by rounding; t = 0 already gives a.
  w.back() = b;
  return w;
}

}  // namespace zl

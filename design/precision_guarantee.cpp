#include "design/precision_guarantee.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/ladder_chain.h"
#include "analysis/response.h"
#include "approx/loss_function.h"
#include "design/ladder_check.h"

namespace zl {

namespace {

constexpr double kHalfPi = 1.57079632679489661923;

// The equal-ripple function in double: its rounding (some 1e-15 dB below
// 10 dB, a relative 1e-15 above) lies three decades below the tolerance,
// and long double would double the guarantee's cost.
struct Function {
  std::vector<double> z;  // images of the finite zeros
  std::vector<double> w;  // their normalized frequencies
  int M = 0;
  double eps2 = 0;

  // A(w) = 10 log10(1 + eps^2 K^2): in the pass band (w < 1, the image
  // z = j y with y = sqrt(1/w^2 - 1)) K = cos(sum_i 2 atan(y/z_i) + M atan y),
  // the continuation of cosh(G/2) of the stop band (approx/loss_function.h).
  double loss_db(double x) const {
    if (x < 1) {
      const double y = std::sqrt((1 - x) * (1 + x)) / x;
      double phi = M * std::atan(y);
      for (double zi : z) phi += 2 * std::atan(y / zi);
      const double k = std::cos(phi);
      return 10 * std::log10(1 + eps2 * k * k);
    }
    return zl::loss_db(eps2, exponent(x));
  }

  // G(y) at the image y of x > 1 (approx/loss_function.h) with the
  // differences that cancel in double taken from the frequencies:
  // 1 - y = 1/(x^2 (1 + y)) and |z_i - y| = |w_i - x| (w_i + x) /
  // (x^2 w_i^2 (z_i + y)); formed as 1 - y and z_i - y they would lose
  // their digits far up the stop band and near a zero. The product is
  // taken into a logarithm before it could overflow.
  double exponent(double x) const {
    const double y = image_of_frequency(x);
    const double x2 = x * x;
    double g = 0, product = 1;
    auto take = [&](double factor) {
      product *= factor;
      if (product > 1e200) g += std::log(product), product = 1;
    };
    for (std::size_t i = 0; i < z.size(); ++i) {
      const double s = z[i] + y;
      take(s * s * x2 * w[i] * w[i] / (std::fabs(w[i] - x) * (w[i] + x)));
      take(s * s * x2 * w[i] * w[i] / (std::fabs(w[i] - x) * (w[i] + x)));
    }
    const double u = (1 + y) * (1 + y) * x2;  // (1 + y)/(1 - y)
    for (int k = 0; k < M; ++k) take(u);
    return g + std::log(product);
  }

  bool near_zero(double x) const {
    return std::any_of(w.begin(), w.end(),
                       [&](double f) { return std::fabs(x - f) < 1e-3 * f; });
  }
};

}  // namespace

GuaranteeCheck check_against_function(const Network& prototype, int order, double offset_db,
                                      const BasicSpecification<Real113>& spec,
                                      std::optional<double> ws) {
  Function f;
  for (int i = 1; i <= spec.NZ && i < kModesSize; ++i) {
    const double zi = spec.ZEROS[i].to_double();
    f.z.push_back(zi);
    f.w.push_back(1 / std::sqrt((1 - zi) * (1 + zi)));
  }
  f.M = spec.M;
  f.eps2 = ripple_factor_squared(spec.AMAX.to_double());
  const double offset = offset_db;
  const LadderChain chain(prototype);
  const ElementValues values = ElementValues::of(prototype);
  // The samples: the pass band on cos(theta), crowded towards the edge as
  // its ripples are; the transition band up to the stop-band edge, crowded
  // towards the pass-band edge on t^2; the stop band over two decades in
  // log w. Four points per order in the pass band, two in each of the
  // others.
  const int n = std::max(order, 1);
  const double top = ws && *ws > 1 ? *ws : 2.0;
  std::vector<double> x;
  const int pass = 4 * n + 8, transition = 2 * n + 8, stop = 2 * n + 8;
  for (int k = 1; k <= pass; ++k) x.push_back(std::cos(kHalfPi * (1 - k / (pass + 1.0))));
  for (int k = 1; k <= transition; ++k) {
    const double t = static_cast<double>(k) / transition;
    x.push_back(1 + (top - 1) * t * t);
  }
  for (int k = 1; k <= stop; ++k) x.push_back(top * std::pow(100.0, k / (stop + 0.0)));
  GuaranteeCheck g;
  double worst_ratio = 0;  // of the difference to what is allowed there
  for (double w : x) {
    if (f.near_zero(w)) continue;
    const double ladder = loss_of(chain, evaluate_chain(chain, values, w, false));
    const double want = f.loss_db(w) - offset;
    const double diff = std::fabs(ladder - want);
    const double allowed = kGuaranteeDb * std::max(1.0, std::fabs(want) / 10);
    if (!(diff / allowed <= worst_ratio)) {  // a NaN difference too
      worst_ratio = std::isnan(diff) ? HUGE_VAL : diff / allowed;
      g.worst_db = diff;
      g.at_w = w;
    }
    if (!(diff <= allowed)) g.holds = false;
  }
  return g;
}

GuaranteeCheck check_against_function(const Synthesis& s,
                                      const BasicSpecification<Real113>& spec,
                                      std::optional<double> ws) {
  return check_against_function(prototype_network(s), s.order, reference_offset_db(s), spec,
                                ws);
}

}  // namespace zl

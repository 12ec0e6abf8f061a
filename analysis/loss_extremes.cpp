#include "analysis/loss_extremes.h"

#include <algorithm>
#include <boost/math/tools/minima.hpp>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "analysis/frequency_grid.h"
#include "analysis/ladder_chain.h"
#include "analysis/response.h"
#include "common/failure.h"

namespace zl {
namespace {

void check_search(double a, double b, const ExtremeSearch& s) {
  if (!(std::isfinite(a) && a >= 0 && b > a)) {
    raise_bad_input("A loss interval needs 0 <= a < b, a finite");
  }
  if (s.samples < 2) raise_bad_input("A loss search needs at least 2 samples");
  if (s.bits < 1 || s.bits > 26) raise_bad_input("Search bits outside 1 to 26");
  if (s.max_iterations < 1) raise_bad_input("Search needs at least 1 iteration");
  if (s.tail_decades < 1 || s.tail_decades > 12) {
    raise_bad_input("Tail decades outside 1 to 12");
  }
}

// The sample frequencies: both grids and both ends, increasing, distinct.
std::vector<double> sample_points(double a, double b, const ExtremeSearch& s) {
  const double reach = std::pow(10.0, s.tail_decades);
  const double top = std::isfinite(b) ? b : (a > 0 ? a * reach : reach);
  const double log_start = a > 0 ? a : top / reach;
  std::vector<double> w = log_grid(log_start, top, s.samples);
  const std::vector<double> even = linear_grid(a, top, s.samples);
  w.insert(w.end(), even.begin(), even.end());
  w.push_back(a);
  std::sort(w.begin(), w.end());
  w.erase(std::unique(w.begin(), w.end()), w.end());
  return w;
}

// The least of sign*loss over the interval, and where.
LossExtreme least_signed(const Network& net, double a, double b, double sign,
                         const ExtremeSearch& s) {
  check_search(a, b, s);
  const LadderChain chain(net);
  const ElementValues values = ElementValues::of(net);
  auto g = [&](double w) {
    return sign * loss_of(chain, evaluate_chain(chain, values, w, false));
  };
  const std::vector<double> w = sample_points(a, b, s);
  std::vector<double> f(w.size());
  for (std::size_t k = 0; k < w.size(); ++k) f[k] = g(w[k]);

  std::size_t best = 0;
  for (std::size_t k = 1; k < f.size(); ++k) {
    if (f[k] < f[best]) best = k;
  }
  LossExtreme out{w[best], f[best]};
  for (std::size_t k = 1; k + 1 < f.size(); ++k) {
    const bool local = f[k] <= f[k - 1] && f[k] <= f[k + 1] &&
                       (f[k] < f[k - 1] || f[k] < f[k + 1]);
    const bool finite = std::isfinite(f[k - 1]) && std::isfinite(f[k + 1]);
    if (!local || !finite) continue;
    std::uintmax_t iterations = static_cast<std::uintmax_t>(s.max_iterations);
    const std::pair<double, double> m = boost::math::tools::brent_find_minima(
        g, w[k - 1], w[k + 1], s.bits, iterations);
    if (m.second < out.loss_db) out = {m.first, m.second};
  }
  out.loss_db *= sign;
  return out;
}

}  // namespace

LossExtreme greatest_loss(const Network& net, double a, double b,
                          const ExtremeSearch& search) {
  return least_signed(net, a, b, -1, search);
}

LossExtreme least_loss(const Network& net, double a, double b,
                       const ExtremeSearch& search) {
  return least_signed(net, a, b, 1, search);
}

}  // namespace zl

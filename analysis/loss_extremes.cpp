#include "analysis/loss_extremes.h"

#include <algorithm>
#include <boost/math/tools/minima.hpp>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <vector>

#include "analysis/frequency_grid.h"
#include "analysis/ladder_chain.h"
#include "analysis/response.h"
#include "common/failure.h"

namespace zl {
namespace {

// Capacities of one search: samples per grid, as the edge grid's; Brent
// iterations per refinement (100 is the default; 2^-26 is met within 60);
// refined extremes. A loss evaluation of the largest ladder (58 elements)
// costs 0.35 us at most, so a search of the largest accepted grids (two of
// 10^6 samples each, two crowded ends of 10^6) with every refinement at
// the default 100 iterations takes under 1.7 s; the check of a design
// (cli/ladder_check.cpp) asks for at most 600 samples a grid and 2 x 200000
// at the edges of a pass band: under 0.5 s a band, refinements included.
constexpr std::size_t kMaxLossSamples = 1000000;
constexpr int kMaxRefineIterations = 1000;
constexpr std::size_t kMaxRefinements = 4096;

void check_search(double a, double b, const ExtremeSearch& s) {
  if (!(std::isfinite(a) && a >= 0 && b > a)) {
    raise_bad_input("A loss interval needs 0 <= a < b, a finite");
  }
  if (s.samples < 2) raise_bad_input("A loss search needs at least 2 samples");
  if (s.samples > kMaxLossSamples) raise_bad_input("Loss samples above 10^6");
  if (s.bits < 1 || s.bits > 26) raise_bad_input("Search bits outside 1 to 26");
  if (s.max_iterations < 1) raise_bad_input("Search needs at least 1 iteration");
  if (s.max_iterations > kMaxRefineIterations) {
    raise_bad_input("Search iterations above 1000");
  }
  if (s.tail_decades < 1 || s.tail_decades > 12) {
    raise_bad_input("Tail decades outside 1 to 12");
  }
  if (s.edge_samples > 1000000) raise_bad_input("Edge samples above 10^6");
  if ((s.crowd_low && !(a > 0)) || (s.crowd_high && !std::isfinite(b))) {
    raise_bad_input("A crowded end must be a finite edge above 0");
  }
}

// The points crowded towards the marked ends, inside (a, top).
std::vector<double> edge_points(double a, double b, double top,
                                const ExtremeSearch& s) {
  std::vector<double> w;
  if (s.edge_samples == 0 || !(s.crowd_low || s.crowd_high)) return w;
  double span = std::isfinite(b) ? b - a : a;
  if (s.crowd_low && s.crowd_high) span /= 2;
  const double m = static_cast<double>(s.edge_samples);
  for (std::size_t j = 1; j <= s.edge_samples; ++j) {
    const double t = static_cast<double>(j) / m;
    const double d = span * t * t;
    if (s.crowd_low) w.push_back(a + d);
    if (s.crowd_high) w.push_back(b - d);
  }
  w.erase(std::remove_if(w.begin(), w.end(),
                         [&](double x) { return !(x > a && x < top); }),
          w.end());
  std::sort(w.begin(), w.end());
  return w;
}

// The sample frequencies: both grids (each with both ends), increasing,
// distinct.
std::vector<double> sample_points(double a, double b, const ExtremeSearch& s) {
  const double reach = std::pow(10.0, s.tail_decades);
  const double top = std::isfinite(b) ? b : (a > 0 ? a * reach : reach);
  const double log_start = a > 0 ? a : top / reach;
  const std::vector<double> logs =
      s.log_samples ? log_grid(log_start, top, s.samples) : std::vector<double>{};
  const std::vector<double> even =
      s.even_samples ? linear_grid(a, top, s.samples) : std::vector<double>{a, top};
  const std::vector<double> edges = edge_points(a, b, top, s);
  // The grids ascend: merges order them.
  std::vector<double> both;
  both.reserve(logs.size() + even.size());
  std::merge(logs.begin(), logs.end(), even.begin(), even.end(),
             std::back_inserter(both));
  std::vector<double> w;
  w.reserve(both.size() + edges.size());
  std::merge(both.begin(), both.end(), edges.begin(), edges.end(),
             std::back_inserter(w));
  w.erase(std::unique(w.begin(), w.end()), w.end());
  return w;
}

// The least of sign*loss over the sampled interval, and where: the best
// sample, and every local least among the samples refined by Brent's
// method on the bracket of its neighbours.
template <class G>
LossExtreme least_of_samples(const G& g, const std::vector<double>& w,
                             const std::vector<double>& f, double sign,
                             const ExtremeSearch& s) {
  std::size_t best = 0;
  for (std::size_t k = 1; k < f.size(); ++k) {
    if (sign * f[k] < sign * f[best]) best = k;
  }
  LossExtreme out{w[best], sign * f[best]};
  std::vector<std::size_t> locals;
  for (std::size_t k = 1; k + 1 < f.size(); ++k) {
    const double lo = sign * f[k - 1], mid = sign * f[k], hi = sign * f[k + 1];
    const bool local = mid <= lo && mid <= hi && (mid < lo || mid < hi);
    const bool finite = s.refine_ends ? !std::isnan(lo) && !std::isnan(hi)
                                      : std::isfinite(lo) && std::isfinite(hi);
    if (local && finite) locals.push_back(k);
  }
  // The ends, each bracketed by itself and its neighbour (index 0 and the
  // last stand for those brackets below).
  const std::size_t last = f.size() - 1;
  if (s.refine_ends && f.size() >= 2) {
    if (sign * f[0] <= sign * f[1] && std::isfinite(f[1])) locals.insert(locals.begin(), 0);
    if (sign * f[last] <= sign * f[last - 1] && std::isfinite(f[last - 1])) {
      locals.push_back(last);
    }
  }
  // Rounding noise on a flat loss can make a local extreme of nearly every
  // other sample: then only the kMaxRefinements best are refined, in the
  // order of the samples as always.
  if (locals.size() > kMaxRefinements) {
    std::nth_element(locals.begin(), locals.begin() + kMaxRefinements, locals.end(),
                     [&](std::size_t a, std::size_t b) {
                       return sign * f[a] < sign * f[b] ||
                              (sign * f[a] == sign * f[b] && a < b);
                     });
    locals.resize(kMaxRefinements);
    std::sort(locals.begin(), locals.end());
  }
  for (std::size_t k : locals) {
    std::uintmax_t iterations = static_cast<std::uintmax_t>(s.max_iterations);
    const std::pair<double, double> m = boost::math::tools::brent_find_minima(
        [&](double x) { return sign * g(x); }, w[k == 0 ? 0 : k - 1],
        w[k == last ? last : k + 1], s.bits, iterations);
    if (m.second < out.loss_db) out = {m.first, m.second};
  }
  out.loss_db *= sign;
  return out;
}

// The samples of the loss over [a, b] and the extremes asked for.
struct Sampled {
  std::vector<double> w, f;
};

template <class Use>
auto with_samples(const Network& net, double a, double b,
                  const ExtremeSearch& s, Use use) {
  check_search(a, b, s);
  const LadderChain chain(net);
  const ElementValues values = ElementValues::of(net);
  auto g = [&](double w) {
    return loss_of(chain, evaluate_chain(chain, values, w, false));
  };
  Sampled x;
  x.w = sample_points(a, b, s);
  x.f.resize(x.w.size());
  for (std::size_t k = 0; k < x.w.size(); ++k) x.f[k] = g(x.w[k]);
  return use(g, x);
}

}  // namespace

LossExtreme greatest_loss(const Network& net, double a, double b,
                          const ExtremeSearch& search) {
  return with_samples(net, a, b, search, [&](const auto& g, const Sampled& x) {
    return least_of_samples(g, x.w, x.f, -1, search);
  });
}

LossExtreme least_loss(const Network& net, double a, double b,
                       const ExtremeSearch& search) {
  return with_samples(net, a, b, search, [&](const auto& g, const Sampled& x) {
    return least_of_samples(g, x.w, x.f, 1, search);
  });
}

LossRange loss_range(const Network& net, double a, double b,
                     const ExtremeSearch& search) {
  return with_samples(net, a, b, search, [&](const auto& g, const Sampled& x) {
    return LossRange{least_of_samples(g, x.w, x.f, 1, search),
                     least_of_samples(g, x.w, x.f, -1, search)};
  });
}

}  // namespace zl

#include "transient/delay_figures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include <boost/math/tools/minima.hpp>

#include "analysis/ladder_chain.h"
#include "analysis/parasitics.h"
#include "analysis/response.h"
#include "common/failure.h"
#include "transient/rational_delay.h"

namespace zl {

namespace {
constexpr double kPi = 3.14159265358979323846;
// Brent's search to 26 bits of x: about half a double's, all that a
// smooth extreme's location can be had to; 40 steps bound it.
constexpr int kRefineBits = 26;
constexpr std::uintmax_t kRefineIterations = 40;
}  // namespace

int delay_samples(const Network& net, std::size_t sections) {
  // A lattice section is four reactances.
  const long n = static_cast<long>(reactance_count(net) + 4 * sections);
  return static_cast<int>(std::clamp(kSamplesPerElement * n + 1, long{kLeastDelaySamples},
                                     long{kGreatestDelaySamples}));
}

double cascade_delay(const Network& net, const std::vector<AllPassSection>& sections, double w) {
  double tau = group_delay(net, w);
  for (const AllPassSection& s : sections) tau += allpass_delay(s, w);
  return tau;
}

std::vector<double> crowded_samples(double low, double high, int count) {
  count = std::max(count, 2);
  std::vector<double> out(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const double x = (1 - std::cos(kPi * i / (count - 1))) / 2;  // 0 .. 1
    out[static_cast<std::size_t>(i)] = low + (high - low) * x;
  }
  out.front() = low;
  out.back() = high;
  return out;
}

DelayFigures delay_figures(const Network& net, const std::vector<AllPassSection>& sections,
                           const std::vector<FrequencyInterval>& pass_bands_hz,
                           double centre_hz, double top_hz) {
  if (pass_bands_hz.empty()) raise_bad_input("the delay figures need a pass band");
  if (!(std::isfinite(centre_hz) && centre_hz >= 0) || !(std::isfinite(top_hz) && top_hz > 0)) {
    raise_bad_input("the delay figures need a finite centre and top frequency");
  }
  // The rational H where its rounding allows, else the ladder's chain,
  // compiled once when first needed.
  std::optional<LadderChain> chain;
  std::optional<ElementValues> values;
  double top_band = 0;
  for (const FrequencyInterval& band : pass_bands_hz) {
    top_band = std::max(top_band, std::min(static_cast<double>(band.high_hz), top_hz));
  }
  RationalDelay rational(net, 2 * kPi * (top_band > 0 ? top_band : top_hz));
  auto delay_hz = [&](double f) {
    const double w = 2 * kPi * f;
    const std::optional<double> fast = rational.at(w);
    double tau = 0;
    if (fast) {
      tau = *fast;
    } else {
      if (!chain) {
        chain.emplace(net);
        values = ElementValues::of(net);
      }
      tau = response_of(*chain, evaluate_chain(*chain, *values, w, true), w).group_delay;
    }
    for (const AllPassSection& s : sections) tau += allpass_delay(s, w);
    return tau;
  };
  const int samples = delay_samples(net, sections.size());
  DelayFigures d;
  d.centre_hz = centre_hz;
  d.centre_s = delay_hz(centre_hz);
  bool first = true;
  for (const FrequencyInterval& band : pass_bands_hz) {
    const double lo = static_cast<double>(band.low_hz);
    const double hi = std::min(static_cast<double>(band.high_hz), top_hz);
    if (!(lo >= 0 && lo < hi)) raise_bad_input("a pass band of the delay figures is empty");
    const std::vector<double> f = crowded_samples(lo, hi, samples);
    std::vector<double> tau(f.size());
    for (std::size_t i = 0; i < f.size(); ++i) tau[i] = delay_hz(f[i]);
    // sign +1 refines the largest sample, -1 the least.
    for (const int sign : {1, -1}) {
      std::size_t best = 0;
      for (std::size_t i = 1; i < f.size(); ++i) {
        if (sign * tau[i] > sign * tau[best]) best = i;
      }
      // Brent's minimization of -sign * tau between the best sample's
      // neighbours, over u in [1, 2] for x = a + (u - 1)(b - a), so that its
      // relative tolerance is one of the bracket (an x near 0 Hz would ask
      // for digits that do not exist): to half the digits of u, which holds
      // tau (flat there) to all of its own. Some ten evaluations.
      const double a = f[best == 0 ? 0 : best - 1], b = f[std::min(best + 1, f.size() - 1)];
      double x = f[best], v = tau[best];
      if (b > a) {
        std::uintmax_t iterations = kRefineIterations;
        const auto [bx, bv] = boost::math::tools::brent_find_minima(
            [&](double u) { return -sign * delay_hz(a + (u - 1) * (b - a)); }, 1.0, 2.0,
            kRefineBits, iterations);
        const double t = -sign * bv;  // the delay there
        if (sign * t > sign * v) {
          x = a + (bx - 1) * (b - a);
          v = t;
        }
      }
      if (sign > 0 && (first || v > d.max_s)) { d.max_s = v; d.max_hz = x; }
      if (sign < 0 && (first || v < d.min_s)) { d.min_s = v; d.min_hz = x; }
    }
    first = false;
  }
  return d;
}

}  // namespace zl

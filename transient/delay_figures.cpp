#include "transient/delay_figures.h"

#include <algorithm>
#include <cmath>

#include "analysis/ladder_chain.h"
#include "analysis/response.h"
#include "common/failure.h"

namespace zl {

namespace {
constexpr double kPi = 3.14159265358979323846;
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
  // The ladder compiled once for the thousands of frequencies.
  const LadderChain chain(net);
  const ElementValues values = ElementValues::of(net);
  auto delay_hz = [&](double f) {
    const double w = 2 * kPi * f;
    double tau = response_of(chain, evaluate_chain(chain, values, w, true), w).group_delay;
    for (const AllPassSection& s : sections) tau += allpass_delay(s, w);
    return tau;
  };
  DelayFigures d;
  d.centre_hz = centre_hz;
  d.centre_s = delay_hz(centre_hz);
  bool first = true;
  for (const FrequencyInterval& band : pass_bands_hz) {
    const double lo = static_cast<double>(band.low_hz);
    const double hi = std::min(static_cast<double>(band.high_hz), top_hz);
    if (!(lo >= 0 && lo < hi)) raise_bad_input("a pass band of the delay figures is empty");
    const std::vector<double> f = crowded_samples(lo, hi, kDelaySamples);
    std::vector<double> tau(f.size());
    for (std::size_t i = 0; i < f.size(); ++i) tau[i] = delay_hz(f[i]);
    // sign +1 refines the largest sample, -1 the least.
    for (const int sign : {1, -1}) {
      std::size_t best = 0;
      for (std::size_t i = 1; i < f.size(); ++i) {
        if (sign * tau[i] > sign * tau[best]) best = i;
      }
      double a = f[best == 0 ? 0 : best - 1], b = f[std::min(best + 1, f.size() - 1)];
      double x = f[best], v = tau[best];
      const double g = (std::sqrt(5.0) - 1) / 2;
      for (int i = 0; i < 60 && b - a > 1e-13 * b; ++i) {
        const double x1 = b - g * (b - a), x2 = a + g * (b - a);
        const double v1 = delay_hz(x1), v2 = delay_hz(x2);
        if (sign * v1 > sign * v) { x = x1; v = v1; }
        if (sign * v2 > sign * v) { x = x2; v = v2; }
        sign * v1 > sign * v2 ? b = x2 : a = x1;
      }
      if (sign > 0 && (first || v > d.max_s)) { d.max_s = v; d.max_hz = x; }
      if (sign < 0 && (first || v < d.min_s)) { d.min_s = v; d.min_hz = x; }
    }
    first = false;
  }
  return d;
}

}  // namespace zl

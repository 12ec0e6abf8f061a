/*
 * Builds the frequency lists over which a filter's response is tabulated. band_sweep_hz pools a
 * log grid over the plotted range with even grids over the pass and transition bands, then sorts
 * the pool and drops repeats. plan_sweep_masks turns a band plan into the masks that function
 * reads, while uniform_sweep_hz stands apart and checks its own ends before choosing a grid.
 */
#include "design/band_sweep.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "analysis/frequency_grid.h"
#include "common/failure.h"
#include "export/netlist.h"

namespace zl {

namespace {

struct Interval {
  double lo = 0, hi = 0;
};

// The pieces of [lo, hi] that no pass or stop band covers and that touch a
// pass band: the transition bands.
std::vector<Interval> transitions(const FilterMasks& m, double lo, double hi) {
  std::vector<Interval> covered;
  for (const FrequencyBand& b : m.pass_bands) covered.push_back({b.low_hz, b.high_hz});
  for (const FrequencyBand& b : m.stop_bands) covered.push_back({b.low_hz, b.high_hz});
  // Pass and stop bands were appended separately; the loop below needs them in frequency order to
  // see neighbours.
  std::sort(covered.begin(), covered.end(),
            [](const Interval& a, const Interval& b) { return a.lo < b.lo; });
  // Exact comparison works because the edges tested are unmodified copies of the masks' own
  // values.
  auto is_pass_edge = [&](double f) {
    for (const FrequencyBand& b : m.pass_bands) {
      if (f == b.low_hz || f == b.high_hz) return true;
    }
    return false;
  };
  std::vector<Interval> gaps;
  // Writing i + 1 < size keeps an empty list from wrapping the unsigned count.
  for (std::size_t i = 0; i + 1 < covered.size(); ++i) {
    const double a = std::max(covered[i].hi, lo), b = std::min(covered[i + 1].lo, hi);
    // With a pass band 100 to 200 and a stop band from 250, the gap is {200, 250}; a gap between
    // two stop bands is skipped.
    if (a < b && (is_pass_edge(covered[i].hi) || is_pass_edge(covered[i + 1].lo))) {
      gaps.push_back({a, b});
    }
  }
  return gaps;
}

void add_even(std::vector<double>& f, double lo, double hi) {
  // A band clipped entirely outside the plotted range arrives with lo >= hi and adds nothing.
  if (!(lo < hi)) return;
  const std::vector<double> g = linear_grid(lo, hi, static_cast<std::size_t>(kBandPoints));
  f.insert(f.end(), g.begin(), g.end());
}

}  // namespace

std::vector<double> band_sweep_hz(const FilterMasks& m, std::size_t log_points) {
  const double lo = m.plot_min_hz, hi = m.plot_max_hz;
  std::vector<double> f = log_grid(lo, hi, log_points);
  for (const FrequencyBand& b : m.pass_bands) {
    add_even(f, std::max(b.low_hz, lo), std::min(b.high_hz, hi));
  }
  for (const Interval& t : transitions(m, lo, hi)) add_even(f, t.lo, t.hi);
  std::sort(f.begin(), f.end());
  // unique drops only adjacent equals, hence the sort first.
  f.erase(std::unique(f.begin(), f.end()), f.end());
  return f;
}

FilterMasks plan_sweep_masks(const BandPlan& plan) {
  FilterMasks m;
  for (const FrequencyInterval& b : pass_bands(plan)) {
    m.pass_bands.push_back({static_cast<double>(b.low_hz), static_cast<double>(b.high_hz)});
  }
  for (const FrequencyInterval& b : stop_bands(plan)) {
    m.stop_bands.push_back({static_cast<double>(b.low_hz), static_cast<double>(b.high_hz)});
  }
  std::vector<double> all = plan.edges;
  all.insert(all.end(), plan.stop_edges.begin(), plan.stop_edges.end());
  // Edges 1000 and 2000 with stop edges 500 and 4000 give 50 to 40000.
  m.plot_min_hz = 0.1 * *std::min_element(all.begin(), all.end());
  m.plot_max_hz = 10 * *std::max_element(all.begin(), all.end());
  return m;
}

std::vector<double> uniform_sweep_hz(double start_hz, double stop_hz, std::size_t points,
                                     SweepScale scale) {
  const bool log = scale == SweepScale::kLog;
  // The negated test also rejects NaN.
  if (!(std::isfinite(start_hz) && std::isfinite(stop_hz) && stop_hz > start_hz &&
        (log ? start_hz > 0 : start_hz >= 0))) {
    raise_bad_input(std::string("The sweep's start and stop must be finite with the stop above "
                                "the start, and the start ") +
                    (log ? "above 0 on a log scale" : "at least 0"));
  }
  return log ? log_grid(start_hz, stop_hz, points) : linear_grid(start_hz, stop_hz, points);
}

}  // namespace zl

// Speed of the time responses and of the delay equalizer: the step response
// of an order-21 elliptic ladder at 10,000 times (from the network: its
// polynomials, natural frequencies, residues and the sums), and a fit of six
// all-pass sections to an order-9 elliptic low-pass on two threads.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "analysis/response.h"
#include "design/design.h"
#include "design/option_values.h"
#include "transient/delay_equalizer.h"
#include "transient/delay_figures.h"
#include "transient/ladder_transfer.h"
#include "transient/time_response.h"

namespace zl {
namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;

Network elliptic(int order, int stop_hz, int infinity) {
  DesignRequest r;
  r.approx.ripple_db = real_option<Real113>("ripple", "0.1");
  r.approx.edge = Real113(1000);
  r.approx.stopband = Real113(stop_hz);
  r.approx.order = order;
  r.approx.infinity = infinity;
  return design_filter(r).output.synthesis.network;
}

void BM_StepOrder21At10000Times(benchmark::State& state) {
  const Network net = elliptic(21, 1050, 3);
  const double we = kTwoPi * 1000;
  for (auto _ : state) {
    const TimeModes m = time_modes(ladder_transfer(net, {we, we}));
    const TimeSeries s = time_series(m, {});
    const double span = settled_span(m, {});
    std::vector<double> t(10000);
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = span * static_cast<double>(i) / 9999;
    benchmark::DoNotOptimize(time_values(s, t));
  }
}
BENCHMARK(BM_StepOrder21At10000Times)->Unit(benchmark::kMillisecond);

// The figures of the same step (its grid and refinements), apart.
void BM_StepFiguresOrder21(benchmark::State& state) {
  const Network net = elliptic(21, 1050, 3);
  const double we = kTwoPi * 1000;
  const TimeSeries s = time_series(time_modes(ladder_transfer(net, {we, we})), {});
  for (auto _ : state) benchmark::DoNotOptimize(time_figures(s));
}
BENCHMARK(BM_StepFiguresOrder21)->Unit(benchmark::kMillisecond);

// The delay figures every design shows (transient/delay_figures.h: the
// rational H's delay at the band's samples and Brent's refinement of the
// extremes), against the chain evaluated at the 201 samples the figures
// took before, without their refinement (a lower bound of the former cost).
void BM_DelayFigures(benchmark::State& state) {
  const int order = static_cast<int>(state.range(0));
  const Network net = elliptic(order, order < 9 ? 1050 : 1010, order % 2);
  for (auto _ : state) {
    benchmark::DoNotOptimize(delay_figures(net, {}, {{0, 1000}}, 100, 1e5));
  }
}
BENCHMARK(BM_DelayFigures)->Arg(5)->Arg(19)->ArgName("order")->Unit(benchmark::kMicrosecond);

void BM_DelayChainAt201Samples(benchmark::State& state) {
  const int order = static_cast<int>(state.range(0));
  const Network net = elliptic(order, order < 9 ? 1050 : 1010, order % 2);
  const std::vector<double> f = crowded_samples(0, 1000, 201);
  for (auto _ : state) {
    double top = 0;
    for (const double hz : f) top = std::max(top, group_delay(net, kTwoPi * hz));
    benchmark::DoNotOptimize(top);
  }
}
BENCHMARK(BM_DelayChainAt201Samples)->Arg(5)->Arg(19)->ArgName("order")->Unit(benchmark::kMicrosecond);

void BM_Equalizer6SectionsOrder9(benchmark::State& state) {
  const Network net = elliptic(9, 1500, 1);
  for (auto _ : state) {
    DelayTarget t;
    for (const double hz : crowded_samples(0, 1000, 240)) {
      t.w.push_back(kTwoPi * hz);
      t.tau.push_back(group_delay(net, kTwoPi * hz));
    }
    const EqualizerFit fit = fit_equalizer(t, 6, 2);
    state.counters["ripple_ratio"] = fit.ripple_before_s / fit.ripple_after_s;
    benchmark::DoNotOptimize(fit);
  }
}
BENCHMARK(BM_Equalizer6SectionsOrder9)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zl

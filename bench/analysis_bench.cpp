// Speed of the ladder analysis: points per second of an order-19 ladder
// (the loss alone and the full response with return loss and group delay),
// and Monte-Carlo trials of 1001 points each, on one thread, two and all.
#include <benchmark/benchmark.h>

#include <cmath>
#include <thread>
#include <vector>

#include "analysis/frequency_grid.h"
#include "analysis/ladder_chain.h"
#include "analysis/network.h"
#include "analysis/response.h"
#include "analysis/tolerance_yield.h"

namespace zl {
namespace {

// A Butterworth ladder of order 19, g_k = 2 sin((2k-1) pi/38), with finite Q.
Network order19() {
  std::vector<double> g;
  for (int k = 1; k <= 19; ++k) g.push_back(2 * std::sin((2 * k - 1) * M_PI / 38));
  Network net = alternating_ladder(g, true);
  set_quality(net, 100, 1000);
  return net;
}

const std::vector<double>& grid1001() {
  static const std::vector<double> w = log_grid(0.01, 10, 1001);
  return w;
}

void BM_Sweep1001(benchmark::State& state) {
  const Network net = order19();
  for (auto _ : state) benchmark::DoNotOptimize(sweep(net, grid1001()));
  state.SetItemsProcessed(state.iterations() * 1001);
}
BENCHMARK(BM_Sweep1001)->Unit(benchmark::kMicrosecond);

void BM_Loss1001(benchmark::State& state) {
  const Network net = order19();
  const LadderChain chain(net);
  const ElementValues values = ElementValues::of(net);
  for (auto _ : state) {
    double sum = 0;
    for (double w : grid1001()) sum += loss_of(chain, evaluate_chain(chain, values, w, false));
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 1001);
}
BENCHMARK(BM_Loss1001)->Unit(benchmark::kMicrosecond);

// state.range(0) threads (0: all cores), 1000 trials of 1001 points.
void BM_Yield(benchmark::State& state) {
  const Network net = order19();
  YieldSpec spec;
  spec.pass_w = log_grid(0.01, 1, 501);
  spec.stop_w = log_grid(1.5, 10, 500);
  spec.max_pass_loss_db = 3;
  spec.min_stop_loss_db = 60;
  spec.tolerance_percent = 5;
  spec.trials = 1000;
  spec.threads = static_cast<unsigned>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(tolerance_yield(net, spec));
  state.SetItemsProcessed(state.iterations() * spec.trials);
  state.counters["threads"] = spec.threads != 0 ? spec.threads : std::thread::hardware_concurrency();
}
BENCHMARK(BM_Yield)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zl

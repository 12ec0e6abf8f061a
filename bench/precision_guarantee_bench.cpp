// What automatic precision's guarantee costs a design that keeps 56 bits:
// elliptic orders 5 (0.5 dB, 1 MHz to 2 MHz, 60 dB) and 11 (0.5 dB, stop
// band from 1.2 times the edge), each run through the design core at
// --precision auto with the comparison of the ladder's loss with its
// function (design/precision_guarantee.h) timed on its own in the same
// rounds. Counters: the design with the guarantee (`after_us`), without it
// (`before_us`, the same less the guarantee's time) and the guarantee's cost
// in percent of the design without it (`cost_percent`; the target is at
// most 20).
#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <string>

#include "common/failure.h"
#include "design/design.h"
#include "design/option_values.h"
#include "design/precision_guarantee.h"

namespace {

zl::DesignRequest elliptic(int order) {
  zl::DesignRequest r;
  r.approx.ripple_db = zl::real_option<zl::Real113>("ripple", "0.5");
  if (order == 5) {
    r.approx.edge = zl::Real113(1000000);
    r.approx.stopband = zl::Real113(2000000);
    r.approx.loss_db = zl::Real113(60);
  } else {
    r.approx.edge = zl::Real113(1000);
    r.approx.stopband = zl::Real113(1200);
    r.approx.order = order;
  }
  return r;
}

// The function of a design as the guarantee reads it: the zeros' images,
// M and the ripple.
zl::BasicSpecification<zl::Real113> function_of(const zl::Synthesis& s) {
  zl::BasicSpecification<zl::Real113> spec;
  spec.NZ = static_cast<zl::Count>(s.NZ);
  for (int i = 0; i < s.NZ; ++i) {
    spec.ZEROS[i + 1] = zl::Real113::from_backend(zl::Real113::Backend(s.zeros[i].z));
  }
  spec.M = static_cast<zl::Count>(s.M);
  spec.AMAX = zl::real_option<zl::Real113>("ripple", "0.5");
  return spec;
}

void BM_GuaranteeCost(benchmark::State& state) {
  const int order = static_cast<int>(state.range(0));
  const zl::DesignRequest request = elliptic(order);
  const std::optional<double> ws = order == 5 ? 2.0 : 1.2;
  using Clock = std::chrono::steady_clock;
  Clock::duration design_time{}, guarantee_time{};
  bool kept56 = true;
  for (auto _ : state) {
    Clock::time_point start = Clock::now();
    const zl::DesignResult r = zl::design_filter(request);
    design_time += Clock::now() - start;
    kept56 = kept56 && r.output.synthesis.precision == zl::Precision::k56;
    const zl::BasicSpecification<zl::Real113> spec = function_of(r.output.synthesis);
    start = Clock::now();
    const zl::GuaranteeCheck g = zl::check_against_function(r.output.synthesis, spec, ws);
    guarantee_time += Clock::now() - start;
    benchmark::DoNotOptimize(g);
  }
  const double n = static_cast<double>(state.iterations());
  const double after = std::chrono::duration<double, std::micro>(design_time).count() / n;
  const double cost = std::chrono::duration<double, std::micro>(guarantee_time).count() / n;
  state.counters["after_us"] = after;
  state.counters["before_us"] = after - cost;
  state.counters["cost_percent"] = 100 * cost / (after - cost);
  state.counters["kept_56_bits"] = kept56 ? 1 : 0;
}
BENCHMARK(BM_GuaranteeCost)->Arg(5)->Arg(11)->Unit(benchmark::kMicrosecond);

}  // namespace

// Speed of the coupled-resonator forms in the design core: an order-7
// band-pass 10 % wide about 100 MHz (0.1 dB Chebyshev and Butterworth) as
// coupled-c and coupled-l, each designed, tuned and checked against its
// requirement, beside the exact pi ladder of the same design. The counters
// give the tuning's steps and the deviation from the function.
#include <benchmark/benchmark.h>

#include "design/coupled_form.h"
#include "design/design.h"
#include "design/form_names.h"
#include "design/option_values.h"

namespace {

zl::DesignRequest order7(zl::ResponseKind response) {
  zl::DesignRequest r;
  r.type = zl::FilterType::kBandPass;
  r.edges_hz = {95e6, 105e6};
  r.stop_edges_hz = {85e6, 115e6};
  r.approx.order = 7;
  r.response = response;
  if (response == zl::ResponseKind::kChebyshev) {
    r.approx.chebyshev = true;
    r.approx.ripple_db = zl::real_option<zl::Real113>("ripple", "0.1");
  } else {
    r.ripple_given = false;
  }
  r.approx.loss_db = zl::real_option<zl::Real113>("loss", "20");
  r.ladder.impedance = "50";
  return r;
}

void design(benchmark::State& state, zl::ResponseKind response, const char* form) {
  zl::DesignRequest r = order7(response);
  r.ladder.form_asked = zl::parse_form(form);
  zl::DesignResult last;
  for (auto _ : state) {
    last = zl::design_filter(r);
    benchmark::DoNotOptimize(last.output.synthesis.network.elements.data());
  }
  state.counters["order"] = last.output.synthesis.order;
  state.counters["meets"] = last.output.check.agrees ? 1 : 0;
  if (last.output.coupled) {
    state.counters["fit_steps"] = last.output.coupled->fit_steps;
    state.counters["hold_steps"] = last.output.coupled->hold_steps;
    state.counters["deviation_db"] = last.output.coupled->deviation_db;
  }
}

void ChebyshevPi(benchmark::State& s) { design(s, zl::ResponseKind::kChebyshev, "pi"); }
void ChebyshevCoupledC(benchmark::State& s) { design(s, zl::ResponseKind::kChebyshev, "coupled-c"); }
void ChebyshevCoupledL(benchmark::State& s) { design(s, zl::ResponseKind::kChebyshev, "coupled-l"); }
void ButterworthPi(benchmark::State& s) { design(s, zl::ResponseKind::kButterworth, "pi"); }
void ButterworthCoupledC(benchmark::State& s) {
  design(s, zl::ResponseKind::kButterworth, "coupled-c");
}
void ButterworthCoupledL(benchmark::State& s) {
  design(s, zl::ResponseKind::kButterworth, "coupled-l");
}

BENCHMARK(ChebyshevPi)->Unit(benchmark::kMillisecond);
BENCHMARK(ChebyshevCoupledC)->Unit(benchmark::kMillisecond);
BENCHMARK(ChebyshevCoupledL)->Unit(benchmark::kMillisecond);
BENCHMARK(ButterworthPi)->Unit(benchmark::kMillisecond);
BENCHMARK(ButterworthCoupledC)->Unit(benchmark::kMillisecond);
BENCHMARK(ButterworthCoupledL)->Unit(benchmark::kMillisecond);

}  // namespace

// Time of whole approximations at 113 bits: the design for a fixed order
// (zeros and least stop-band loss), elliptic with M = 1 (closed form),
// Chebyshev, and M = 2 (the equal-minima Newton search); and the lowest-order
// search of the default elliptic kind.
#include <benchmark/benchmark.h>

#include "approx/approximation.h"
#include "common/number_text.h"

namespace {

zl::Real113 number(const char* text) {
  zl::Decimal n;
  zl::parse_whole_text(text, n);
  return *zl::to_real<zl::Real113>(n);
}

zl::ApproxRequirements requirements(const char* ws) {
  zl::ApproxRequirements r;
  r.ripple_db = number("0.5");
  r.edge = number("1");
  r.stopband = number(ws);
  return r;
}

void run(benchmark::State& state, const zl::ApproxRequirements& r) {
  for (auto _ : state) {
    const zl::ApproxDesign d = zl::approximate(r);
    benchmark::DoNotOptimize(d);
  }
}

// A fixed order: odd orders are elliptic with one zero at infinity, even
// ones (M = 2) have two.
void BM_FixedOrder(benchmark::State& state) {
  zl::ApproxRequirements r = requirements("1.5");
  r.order = static_cast<int>(state.range(0));
  run(state, r);
}
BENCHMARK(BM_FixedOrder)->Name("BM_EllipticOddOrder")->Arg(5)->Arg(11)->Arg(19)
    ->Unit(benchmark::kMicrosecond);

void BM_Chebyshev(benchmark::State& state) {
  zl::ApproxRequirements r = requirements("1.5");
  r.chebyshev = true;
  r.order = static_cast<int>(state.range(0));
  run(state, r);
}
BENCHMARK(BM_Chebyshev)->Arg(25)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_FixedOrder)->Name("BM_TwoZerosAtInfinity")->Arg(6)->Arg(12)->Arg(20)
    ->Unit(benchmark::kMicrosecond);

// The search up to the order that reaches 60 dB (5) and 250 dB (20, every
// order from 2 on designed).
void BM_LowestOrderSearch(benchmark::State& state) {
  zl::ApproxRequirements r = requirements("1.5");
  r.stopband = number(state.range(0) == 60 ? "2" : "1.5");
  r.loss_db = zl::Real113(static_cast<int>(state.range(0)));
  run(state, r);
}
BENCHMARK(BM_LowestOrderSearch)->Arg(60)->Arg(250)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

// Time of the whole natural-mode computation of one specification: mode
// polynomial, factors, natural modes and impedance polynomials, in the
// 56-bit Real, for Chebyshev filters (all zeros at infinity) at 0.5 dB.
#include <benchmark/benchmark.h>

#include <array>

#include "common/number_text.h"
#include "common/real.h"
#include "modes/impedance.h"
#include "modes/mode_polynomial.h"
#include "modes/natural_modes.h"
#include "modes/root_finder.h"

namespace {

zl::Real half_decibel() {
  zl::Decimal n;
  zl::parse_whole_text("0.5", n);
  return *zl::to_real<zl::Real>(n);
}

void BM_ModesChebyshev(benchmark::State& state) {
  const zl::Count order = static_cast<zl::Count>(state.range(0));
  const zl::Real amax = half_decibel();
  const std::array<zl::Real, zl::kModesSize> zeros{};
  for (auto _ : state) {
    const auto mp = zl::build_mode_polynomial(zeros, 0, order, amax);
    const auto f = zl::find_factors(mp.MP, mp.ORDER);
    const auto modes = zl::convert_modes(f, mp.ORDER);
    const auto z = zl::build_impedance(mp, f);
    benchmark::DoNotOptimize(modes);
    benchmark::DoNotOptimize(z);
  }
}
BENCHMARK(BM_ModesChebyshev)->Arg(3)->Arg(9)->Arg(15)->Arg(21)->Arg(25)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

// The lowest-order search against the fixed-order design of the answer it
// finds, for answers of order 5, 11 and 19 (0.5 dB, WS = 1.5 WP, AMIN the
// whole dB below the least loss of that order). Each iteration runs one of
// each in turn, so that the load of a shared machine weighs on both alike;
// the counter `search_over_fixed` is the ratio of their total times, and
// `check_ok` is 1 when the search found that order with the very zeros and
// least loss of the fixed-order design.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>

#include "approx/approximation.h"
#include "common/number_text.h"

namespace {

zl::Real113 number(const std::string& text) {
  zl::Decimal n;
  zl::parse_whole_text(text, n);
  return *zl::to_real<zl::Real113>(n);
}

bool same(const zl::ApproxDesign& a, const zl::ApproxDesign& b) {
  if (a.order != b.order || a.zeros_at_infinity != b.zeros_at_infinity ||
      a.z.size() != b.z.size())
    return false;
  for (std::size_t i = 0; i < a.z.size(); ++i) {
    if (!(a.z[i].backend() == b.z[i].backend())) return false;
  }
  return a.min_stopband_loss_db->backend() == b.min_stopband_loss_db->backend();
}

void BM_SearchOverFixed(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  zl::ApproxRequirements fixed;
  fixed.ripple_db = number("0.5");
  fixed.edge = number("1");
  fixed.stopband = number("1.5");
  fixed.order = n;
  const zl::ApproxDesign answer = zl::approximate(fixed);
  zl::ApproxRequirements search = fixed;
  search.order.reset();
  search.loss_db = number(std::to_string(static_cast<long>(
      std::floor(answer.min_stopband_loss_db->to_double()))));
  fixed.loss_db = search.loss_db;  // the same work and the same result
  bool ok = same(zl::approximate(search), answer);

  using Clock = std::chrono::steady_clock;
  Clock::duration search_time{}, fixed_time{};
  for (auto _ : state) {
    Clock::time_point start = Clock::now();
    const zl::ApproxDesign s = zl::approximate(search);
    search_time += Clock::now() - start;
    start = Clock::now();
    const zl::ApproxDesign f = zl::approximate(fixed);
    fixed_time += Clock::now() - start;
    benchmark::DoNotOptimize(s);
    benchmark::DoNotOptimize(f);
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["search_us"] =
      std::chrono::duration<double, std::micro>(search_time).count() /
      iterations;
  state.counters["fixed_us"] =
      std::chrono::duration<double, std::micro>(fixed_time).count() /
      iterations;
  state.counters["search_over_fixed"] =
      std::chrono::duration<double>(search_time).count() /
      std::chrono::duration<double>(fixed_time).count();
  state.counters["check_ok"] = ok ? 1 : 0;
}
BENCHMARK(BM_SearchOverFixed)->ArgName("order")->Arg(5)->Arg(11)->Arg(19)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

// The design for a stop-band mask on one core: the mask of 60 dB over
// 1.2-1.3 and 30 dB above (order 7) and a three-segment mask (40 dB over
// 1.5-2, 50 over 2-3, 60 above: order 5), each from the order search to the
// placed zeros and their figures. The counters `order` and `margin_db` show
// what was designed; the target is under 0.2 s each.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "approx/mask_design.h"
#include "common/number_text.h"

namespace {

zl::Real113 number(const std::string& text) {
  zl::Decimal n;
  zl::parse_whole_text(text, n);
  return *zl::to_real<zl::Real113>(n);
}

zl::StopSegment segment(const char* low, const char* high, const char* loss) {
  zl::StopSegment s;
  s.low = number(low);
  if (high) s.high = number(high);
  s.loss_db = number(loss);
  return s;
}

void run(benchmark::State& state, const char* ripple, const std::vector<zl::StopSegment>& mask) {
  zl::MaskDesign d;
  for (auto _ : state) {
    d = zl::design_for_mask(number(ripple), number("1"), mask);
    benchmark::DoNotOptimize(d);
  }
  state.counters["order"] = d.design.order;
  state.counters["margin_db"] = d.least_margin_db.to_double();
}

void BM_TwoSegments(benchmark::State& state) {
  run(state, "0.1", {segment("1.2", "1.3", "60"), segment("1.3", nullptr, "30")});
}
void BM_ThreeSegments(benchmark::State& state) {
  run(state, "0.5",
      {segment("1.5", "2", "40"), segment("2", "3", "50"), segment("3", nullptr, "60")});
}
BENCHMARK(BM_TwoSegments)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThreeSegments)->Unit(benchmark::kMillisecond);

}  // namespace

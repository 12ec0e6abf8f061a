// Speed of `zladder design` in process, from the requirements to the checked
// ladder and its JSON text: elliptic orders 5, 11 and 19 and Chebyshev 25, at
// 56 and 113 bits; and a band-pass design of order 19 to its netlist against
// the low-pass of the same order.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/zladder_app.h"

namespace {

// Requirements whose lowest elliptic order is the given one (0.1 dB ripple,
// stop band from 1.05 times the edge on), or a fixed Chebyshev order.
std::vector<std::string> design_args(int order, bool chebyshev,
                                     const std::string& precision) {
  std::vector<std::string> a = {"zladder", "design", "--ripple", "0.1",
                                "--edge", "1000", "--json", "--precision",
                                precision, "--order", std::to_string(order)};
  if (chebyshev) {
    a.push_back("--chebyshev");
  } else {
    a.insert(a.end(), {"--stopband", "1050"});
  }
  return a;
}

// Times whole runs. A run whose check finds the 56-bit ladder off the design
// by more than its tolerance (steep high orders) has still done all the
// work; the counter `check_ok` tells whether the last run agreed.
void run(benchmark::State& state, const std::vector<std::string>& args) {
  int status = 0;
  for (auto _ : state) {
    std::ostringstream out, err;
    status = zl::run_zladder(args, out, err);
    benchmark::DoNotOptimize(out.str());
  }
  state.counters["check_ok"] = status == 0 ? 1 : 0;
}

void BM_Elliptic(benchmark::State& state) {
  const bool wide = state.range(1) != 0;
  run(state, design_args(static_cast<int>(state.range(0)), false,
                         wide ? "113" : "56"));
}
BENCHMARK(BM_Elliptic)
    ->ArgsProduct({{5, 11, 19}, {0, 1}})
    ->ArgNames({"order", "113bit"})
    ->Unit(benchmark::kMicrosecond);

void BM_Chebyshev25(benchmark::State& state) {
  run(state, design_args(25, true, state.range(0) != 0 ? "113" : "56"));
}
BENCHMARK(BM_Chebyshev25)->Arg(0)->Arg(1)->ArgName("113bit")->Unit(
    benchmark::kMicrosecond);

// Order 19 to a netlist: low-pass, and the band-pass of the same prototype.
void BM_Order19ToNetlist(benchmark::State& state) {
  const std::string deck =
      (std::filesystem::temp_directory_path() / "zladder_bench.cir").string();
  std::vector<std::string> a = {"zladder", "design", "--ripple", "0.1",
                                "--order", "19", "--json", "--netlist", deck};
  if (state.range(0) != 0) {
    a.insert(a.end(), {"--type", "bandpass", "--edge", "1800e6,2200e6",
                       "--stopband", "1790e6,2210e6"});
  } else {
    a.insert(a.end(), {"--edge", "1000", "--stopband", "1050"});
  }
  run(state, a);
  std::filesystem::remove(deck);
  std::filesystem::remove(
      std::filesystem::path(deck).replace_extension(".loss.txt"));
}
BENCHMARK(BM_Order19ToNetlist)->Arg(0)->Arg(1)->ArgName("bandpass")->Unit(
    benchmark::kMicrosecond);

}  // namespace

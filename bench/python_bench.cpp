// The C++ side of bench/python_bench.py: an order-11 elliptic design as the
// library call (design_filter on a request built in place), as the script
// run that the Python module and the server make (the keys read by api/
// and the --json object built), and the responses of the
// result at 10^5 frequencies (its ladder rebuilt from the object, then the
// chain analysis and the S-parameters). The script runs this program and
// prints its figures beside the module's.
#include <benchmark/benchmark.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <vector>

#include "api/script_run.h"
#include "api/result_network.h"
#include "design/design.h"
#include "design/option_values.h"

namespace {

// ripple 0.5 dB, edge 1 MHz, order 11, stop band from 1.1 MHz: the ladder of
// zladder.design(ripple=0.5, edge=1e6, order=11, stopband=1.1e6).
nlohmann::json order11() {
  return {{"ripple", 0.5}, {"edge", 1e6}, {"order", 11}, {"stopband", 1.1e6}};
}

void BM_DesignLibraryCall(benchmark::State& state) {
  zl::DesignRequest r;
  r.approx.ripple_db = zl::real_option<zl::Real113>("--ripple", "0.5");
  r.approx.edge = zl::real_option<zl::Real113>("--edge", "1e+06");
  r.approx.stopband = zl::real_option<zl::Real113>("--stopband", "1.1e+06");
  r.approx.order = 11;
  for (auto _ : state) {
    zl::DesignResult d = zl::design_filter(r);
    benchmark::DoNotOptimize(d.output.synthesis.network.elements.data());
  }
}
BENCHMARK(BM_DesignLibraryCall)->Unit(benchmark::kMicrosecond);

void BM_DesignKeywordRun(benchmark::State& state) {
  const nlohmann::json o = order11();
  for (auto _ : state) {
    zl::ScriptResult k = zl::run_script("design", o);
    benchmark::DoNotOptimize(k.json.size());
  }
}
BENCHMARK(BM_DesignKeywordRun)->Unit(benchmark::kMicrosecond);

void BM_Response100k(benchmark::State& state) {
  const zl::ScriptResult k = zl::run_script("design", order11());
  std::vector<double> f(100000);
  for (std::size_t i = 0; i < f.size(); ++i) {
    f[i] = 1e5 * std::pow(100.0, static_cast<double>(i) / (f.size() - 1));
  }
  const nlohmann::json result = nlohmann::json::parse(k.json.dump());
  for (auto _ : state) {
    const zl::Network net = zl::result_network(result);
    zl::ResponseArrays a = zl::network_response(net, f);
    benchmark::DoNotOptimize(a.s21.data());
  }
}
BENCHMARK(BM_Response100k)->Unit(benchmark::kMillisecond);

}  // namespace

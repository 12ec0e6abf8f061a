// Speed of `zladder design` in process, from the requirements to the checked
// ladder and its JSON text: elliptic orders 5, 11 and 19 and Chebyshev 25, at
// 56 and 113 bits and at auto (the 56-bit run when its check agrees, else
// the 113-bit one after it); and a band-pass design of order 19 to its netlist against
// the low-pass of the same order, each alone and the two in turn.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "api/spelled_json.h"
#include "approx/approximation.h"
#include "approx/data_fil.h"
#include "api/ladder_json.h"
#include "cli/design_output.h"
#include "cli/option_spelling.h"
#include "design/ladder_check.h"
#include "design/ladder_synthesis.h"
#include "cli/zladder_app.h"
#include "common/number_text.h"
#include "export/json_text.h"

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

// The --precision of a case: bits 56 or 113, 0 for auto.
std::string precision_arg(std::int64_t bits) {
  return bits == 0 ? std::string("auto") : std::to_string(bits);
}

void BM_Elliptic(benchmark::State& state) {
  run(state, design_args(static_cast<int>(state.range(0)), false,
                         precision_arg(state.range(1))));
}
BENCHMARK(BM_Elliptic)
    ->ArgsProduct({{5, 11, 19}, {56, 113, 0}})
    ->ArgNames({"order", "bits"})
    ->Unit(benchmark::kMicrosecond);

void BM_Chebyshev25(benchmark::State& state) {
  run(state, design_args(25, true, precision_arg(state.range(0))));
}
BENCHMARK(BM_Chebyshev25)->Arg(56)->Arg(113)->Arg(0)->ArgName("bits")->Unit(
    benchmark::kMicrosecond);

// The all-pole responses of order 13 that the general synthesis makes (at
// 113 bits): Butterworth, and the Chebyshev of 0.1 dB with a load of 75 ohm
// (the ladder of its own load is the z-domain path's), beside the
// Chebyshev of the z-domain path at auto.
void BM_AllPole13(benchmark::State& state) {
  std::vector<std::string> a = {"zladder", "design", "--edge", "1000", "--json", "--order", "13"};
  switch (state.range(0)) {
    case 0:
      a.insert(a.end(), {"--response", "butterworth"});
      break;
    case 1:
      a.insert(a.end(), {"--response", "chebyshev", "--ripple", "0.1", "--load", "75"});
      break;
    default:
      a.insert(a.end(), {"--response", "chebyshev", "--ripple", "0.1"});
  }
  run(state, a);
}
BENCHMARK(BM_AllPole13)->Arg(0)->Arg(1)->Arg(2)->ArgName("butterworth_chebyload_cheby")->Unit(
    benchmark::kMicrosecond);

// Order 19 to a netlist (at 113 bits, where both designs pass their check
// and so write their decks): low-pass, and the band-pass of the same order.
std::string bench_deck() {
  return (std::filesystem::temp_directory_path() /
          ("zladder_bench_" + std::to_string(::getpid()) + ".cir"))
      .string();
}

void remove_deck(const std::string& deck) {
  std::filesystem::remove(deck);
  std::filesystem::remove(
      std::filesystem::path(deck).replace_extension(".loss.txt"));
}

std::vector<std::string> order19_args(bool bandpass, const std::string& deck) {
  std::vector<std::string> a = {"zladder", "design", "--ripple", "0.1",
                                "--order", "19", "--precision", "113", "--json",
                                "--netlist", deck};
  if (bandpass) {
    a.insert(a.end(), {"--type", "bandpass", "--edge", "1800e6,2200e6",
                       "--stopband", "1790e6,2210e6"});
  } else {
    a.insert(a.end(), {"--edge", "1000", "--stopband", "1050"});
  }
  return a;
}

void BM_Order19ToNetlist(benchmark::State& state) {
  const std::string deck = bench_deck();
  run(state, order19_args(state.range(0) != 0, deck));
  remove_deck(deck);
}
BENCHMARK(BM_Order19ToNetlist)->Arg(0)->Arg(1)->ArgName("bandpass")->Unit(
    benchmark::kMicrosecond);

// The two in turn, each iteration one of each, so that the load of a shared
// machine weighs on both alike: the counter `bandpass_over_lowpass` is the
// ratio of their total times (wall clock).
void BM_BandPassOverLowPass(benchmark::State& state) {
  const std::string deck = bench_deck();
  const std::vector<std::string> low = order19_args(false, deck);
  const std::vector<std::string> band = order19_args(true, deck);
  using Clock = std::chrono::steady_clock;
  Clock::duration low_time{}, band_time{};
  int status = 0;
  for (auto _ : state) {
    for (const auto* args : {&low, &band}) {
      std::ostringstream out, err;
      const Clock::time_point start = Clock::now();
      status |= zl::run_zladder(*args, out, err);
      (args == &low ? low_time : band_time) += Clock::now() - start;
      benchmark::DoNotOptimize(out.str());
    }
  }
  remove_deck(deck);
  const double n = static_cast<double>(state.iterations());
  state.counters["lowpass_us"] =
      std::chrono::duration<double, std::micro>(low_time).count() / n;
  state.counters["bandpass_us"] =
      std::chrono::duration<double, std::micro>(band_time).count() / n;
  state.counters["bandpass_over_lowpass"] =
      std::chrono::duration<double>(band_time).count() /
      std::chrono::duration<double>(low_time).count();
  state.counters["check_ok"] = status == 0 ? 1 : 0;
}
BENCHMARK(BM_BandPassOverLowPass)->Unit(benchmark::kMicrosecond);

// The stages of one design of the given elliptic order at 56 bits, each on
// its own: the approximation, the synthesis (MODES and REALIZ), the loss
// check and the JSON text; the command runs them and parses its arguments.
struct Stages {
  zl::ApproxRequirements req;
  zl::ApproxDesign design;
  zl::SynthesisRequest synth;
  zl::DesignOutput out;
};

zl::Real113 real113(const char* text) {
  zl::Decimal n;
  zl::parse_whole_text(text, n);
  return *zl::to_real<zl::Real113>(n);
}

Stages stages_of(int order) {
  Stages s;
  s.req.ripple_db = real113("0.1");
  s.req.edge = real113("1000");
  s.req.stopband = real113("1050");
  s.req.order = order;
  s.design = zl::approximate(s.req);
  s.synth.data_fil = zl::data_fil_text(s.design, s.req);
  s.out.synthesis = zl::synthesize(s.synth);
  return s;
}

zl::FilterMasks masks_of(const Stages& s) {
  zl::FilterMasks m;
  const double hz = s.out.synthesis.edge_rad_s / (2 * 3.14159265358979323846);
  m.pass_bands = {{0, hz}};
  m.stop_bands = {{1.05 * hz, std::numeric_limits<double>::infinity()}};
  m.amax_db = 0.1;
  for (const zl::ZeroValue& z : s.out.synthesis.zeros) {
    m.zeros_hz.push_back(z.frequency / 1000 * hz);
  }
  return m;
}

void BM_Stage(benchmark::State& state) {
  const int order = static_cast<int>(state.range(0));
  const Stages s = stages_of(order);
  const zl::FilterMasks m = masks_of(s);
  const double least = s.design.min_stopband_loss_db->to_double();
  for (auto _ : state) {
    switch (state.range(1)) {
      case 0:
        benchmark::DoNotOptimize(zl::approximate(s.req));
        break;
      case 1:
        benchmark::DoNotOptimize(zl::synthesize(s.synth));
        break;
      case 2:
        benchmark::DoNotOptimize(
            zl::check_ladder(s.out.synthesis.network, m, least,
                            zl::RippleLayout{order, 1 / 1.05}));
        break;
      case 3:
        benchmark::DoNotOptimize(zl::json_text(zl::json_value(s.out)));
        break;
      case 4: {
        // The same, its notes spelled as the command shows them.
        nlohmann::ordered_json j = zl::json_value(s.out);
        zl::spell_strings(j, zl::option_spelling);
        benchmark::DoNotOptimize(zl::json_text(j));
        break;
      }
    }
  }
}
// Stage 0 approximation, 1 synthesis, 2 check, 3 JSON text, 4 JSON text
// with its notes in the command's spelling.
BENCHMARK(BM_Stage)
    ->ArgsProduct({{5, 11, 19}, {0, 1, 2, 3, 4}})
    ->ArgNames({"order", "stage"})
    ->Unit(benchmark::kMicrosecond);

// The command's own share: its arguments read and a refusal written, with
// nothing computed (a ripple that is not a number).
void BM_ArgumentsOnly(benchmark::State& state) {
  const std::vector<std::string> args = {"zladder", "design", "--ripple", "x",
                                         "--edge", "1000", "--order", "5"};
  for (auto _ : state) {
    std::ostringstream out, err;
    benchmark::DoNotOptimize(zl::run_zladder(args, out, err));
  }
}
BENCHMARK(BM_ArgumentsOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

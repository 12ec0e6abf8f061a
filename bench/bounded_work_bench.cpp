// The bounded work of one zladder run: what the bounds of the removal search,
// the yield run, the plot and the table are sized from, and the wall time of
// the audit grid and of the largest accepted runs.
//
// - BM_RemovalAttempt: one synthesis with its removal order given, of the
//   largest accepted order (25: nine zeros, seven at infinity) and of an
//   order-20 design whose root searches run long; the counters give the
//   root-search iterations of the attempt, from which the cost of an
//   iteration and of the rest of an attempt follow.
// - BM_AuditGrid: every design of the audit grid (ripples 1e-12 to 1e-3 dB,
//   losses 100 to 300 dB, stop-band edges 1.01 to 3 times the edge; low-pass,
//   and some band-pass and high-pass) run once in process at 56 and at 113
//   bits; prints the slowest cases and the worst wall time.
// - BM_LargestRuns: the largest runs the option checks accept (the yield,
//   plot and table at their bounds on the order-25 ladder) and the design
//   that once searched 5040 removal orders for 305 s; prints each one's
//   wall time and outcome.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "design/ladder_synthesis.h"
#include "cli/zladder_app.h"
#include "common/data_file.h"
#include "modes/intake.h"
#include "modes/mode_synthesis.h"

namespace {

using Clock = std::chrono::steady_clock;
using Args = std::vector<std::string>;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The DATA.FIL of the largest accepted order: 0.1 dB, nine zeros from 1.2
// times the edge, seven at infinity (what `zladder approx --ripple 0.1
// --edge 1 --stopband 1.2 --order 25 --infinity 7` writes).
const char kOrder25[] =
    " 9 \r\n .5541904300939645 \r\n .5655236495661973 \r\n"
    " .5880497481261546 \r\n .6214245227882698 \r\n .6649740451349993 \r\n"
    " .7175156337123721 \r\n .7771607259485995 \r\n .8412123327604394 \r\n"
    " .9066536809091355 \r\n 7 \r\n .1 \r\n 1 \r\n";

// Order 20, 1e-6 dB, 200 dB from 1.5 times the edge: its root searches run
// to their stall bound at 56 bits, and no removal order gives a ladder.
const char kOrder20[] =
    " 9 \r\n .7467189238485696 \r\n .7575026407440639 \r\n"
    " .7784182473283252 \r\n .8081046142387634 \r\n .8444052205628903 \r\n"
    " .8843134855926141 \r\n .924037446008127 \r\n .9592772605362818 \r\n"
    " .9857641197330984 \r\n 2 \r\n .000001 \r\n 1000000 \r\n";

// The root-search iterations of the modes of `text` with the zeros in the
// order of the file, at the precision `T`.
template <class T>
long root_iterations(const char* text) {
  zl::DataReader in("DATA.FIL", text);
  const zl::BasicSpecification<T> spec = zl::read_specification_as<T>(in);
  try {
    const auto m = zl::synthesize_modes(spec, [](const auto&) {});
    long n = m.factors.newton_iterations;
    for (int it : m.factors.bairstow_iterations) n += it;
    return n;
  } catch (const zl::Failure&) {
    return -1;
  }
}

void BM_RemovalAttempt(benchmark::State& state) {
  const bool order25 = state.range(0) == 25;
  const bool wide = state.range(1) != 0;
  const char* text = order25 ? kOrder25 : kOrder20;
  zl::SynthesisRequest r;
  r.data_fil = text;
  r.removal = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  r.precision = wide ? zl::Precision::k113 : zl::Precision::k56;
  for (auto _ : state) {
    try {
      benchmark::DoNotOptimize(zl::synthesize(r));
    } catch (const zl::Failure&) {
      // An element not above 0: the attempt has run every step.
    }
  }
  state.counters["iterations"] = static_cast<double>(
      wide ? root_iterations<zl::Real113>(text) : root_iterations<zl::Real>(text));
}
BENCHMARK(BM_RemovalAttempt)
    ->ArgsProduct({{20, 25}, {0, 1}})
    ->ArgNames({"order", "113bit"})
    ->Unit(benchmark::kMillisecond);

// The cost of one Bairstow iteration at the largest degree the root search
// takes (24 after the linear factor of order 25 is removed): the search on
// (z^2 + 3z + 5)^12, whose repeated factor it approaches slowly, many
// iterations at full degree. Counter: ns per iteration.
template <class T>
void bairstow_at_degree_24(benchmark::State& state) {
  zl::DeflationWork<T> w;
  w.DEG = 24;
  std::vector<T> poly = {T(1)};
  for (int f = 0; f < 12; ++f) {
    std::vector<T> next(poly.size() + 2, T(0));
    for (std::size_t i = 0; i < poly.size(); ++i) {
      next[i] = next[i] + poly[i];
      next[i + 1] = next[i + 1] + T(3) * poly[i];
      next[i + 2] = next[i + 2] + T(5) * poly[i];
    }
    poly = next;
  }
  for (int k = 0; k <= 24; ++k) w.DP[k] = poly[static_cast<std::size_t>(k)];
  int iterations = 0;
  long total = 0;
  for (auto _ : state) {
    T p, q;
    try {
      zl::bairstow_factor(w, p, q, iterations);
    } catch (const zl::Failure&) {
      iterations = zl::kMaxIterations;
    }
    total += iterations;
    benchmark::DoNotOptimize(p);
  }
  state.counters["iterations"] = iterations;
  state.counters["ns_per_iteration"] = benchmark::Counter(
      static_cast<double>(total) * 1e-9,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
void BM_BairstowIteration56(benchmark::State& state) {
  bairstow_at_degree_24<zl::Real>(state);
}
void BM_BairstowIteration113(benchmark::State& state) {
  bairstow_at_degree_24<zl::Real113>(state);
}
BENCHMARK(BM_BairstowIteration56)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BairstowIteration113)->Unit(benchmark::kMillisecond);

struct Timed {
  std::string name;
  double seconds = 0;
  int status = 0;
  std::string outcome;  // the refusal, or the first line of the table
};

Timed timed_run(const std::string& name, const Args& args) {
  std::ostringstream out, err;
  const Clock::time_point start = Clock::now();
  Timed t;
  t.name = name;
  t.status = zl::run_zladder(args, out, err);
  t.seconds = seconds_since(start);
  const std::string text = t.status == 0 ? out.str() : err.str();
  t.outcome = text.substr(0, std::min<std::size_t>(text.find('\n'), 110));
  return t;
}

std::string number(double x) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.9g", x);
  return buf;
}

// The audit grid at one precision.
std::vector<std::pair<std::string, Args>> audit_grid(const std::string& bits) {
  std::vector<std::pair<std::string, Args>> cases;
  const std::vector<std::string> ripples = {"1e-12", "1e-9", "1e-6", "1e-3"};
  const std::vector<std::string> losses = {"100", "150", "200", "250", "300"};
  const std::vector<double> ratios = {1.01, 1.1, 1.5, 2, 3};
  for (const std::string& r : ripples) {
    for (const std::string& l : losses) {
      for (double s : ratios) {
        cases.push_back({"lowpass " + r + " dB " + l + " dB x" + number(s),
                         {"zladder", "design", "--ripple", r, "--edge", "1e6",
                          "--stopband", number(s * 1e6), "--loss", l,
                          "--precision", bits}});
      }
    }
  }
  for (const std::string& r : {std::string("1e-12"), std::string("1e-6")}) {
    for (const std::string& l : {std::string("100"), std::string("200"), std::string("300")}) {
      cases.push_back({"highpass " + r + " dB " + l + " dB x1.5",
                       {"zladder", "design", "--type", "highpass", "--ripple", r,
                        "--edge", "1e6", "--stopband", number(1e6 / 1.5), "--loss",
                        l, "--precision", bits}});
      cases.push_back({"bandpass " + r + " dB " + l + " dB",
                       {"zladder", "design", "--type", "bandpass", "--ripple", r,
                        "--edge", "1e6,1.2e6", "--stopband", "0.955e6,1.255e6",
                        "--loss", l, "--precision", bits}});
    }
  }
  return cases;
}

void print_slowest(const std::string& title, std::vector<Timed> runs) {
  std::sort(runs.begin(), runs.end(),
            [](const Timed& a, const Timed& b) { return a.seconds > b.seconds; });
  std::cout << title << ": " << runs.size() << " runs, worst "
            << number(runs.empty() ? 0 : runs.front().seconds) << " s\n";
  for (std::size_t i = 0; i < runs.size() && i < 5; ++i) {
    std::printf("  %8.3f s  %-34s %s\n", runs[i].seconds, runs[i].name.c_str(),
                runs[i].outcome.c_str());
  }
  std::cout.flush();
}

void BM_AuditGrid(benchmark::State& state) {
  const std::string bits = state.range(0) != 0 ? "113" : "56";
  std::vector<Timed> runs;
  for (auto _ : state) {
    runs.clear();
    for (const auto& [name, args] : audit_grid(bits)) runs.push_back(timed_run(name, args));
  }
  double worst = 0;
  int passed = 0;
  for (const Timed& t : runs) {
    worst = std::max(worst, t.seconds);
    passed += t.status == 0;
  }
  print_slowest("Audit grid at " + bits + " bits", runs);
  state.counters["worst_s"] = worst;
  state.counters["designs_ok"] = passed;
  state.counters["runs"] = static_cast<double>(runs.size());
}
BENCHMARK(BM_AuditGrid)->Arg(0)->Arg(1)->ArgName("113bit")->Iterations(1)->Unit(
    benchmark::kSecond);

// A scratch folder holding the order-25 DATA.FIL, removed at the end.
struct Scratch {
  std::filesystem::path dir;
  Scratch() {
    std::string name = (std::filesystem::temp_directory_path() /
                        "zladder_bounded_XXXXXX").string();
    if (::mkdtemp(name.data()) != nullptr) dir = name;
    std::ofstream(dir / "DATA.FIL", std::ios::binary) << kOrder25;
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string at(const std::string& f) const { return (dir / f).string(); }
};

void BM_LargestRuns(benchmark::State& state) {
  Scratch s;
  const Args synth = {"zladder", "synth", s.at("DATA.FIL"), "--removal",
                      "1,2,3,4,5,6,7,8,9", "--precision", "113"};
  auto with = [](Args a, const Args& more) {
    a.insert(a.end(), more.begin(), more.end());
    return a;
  };
  const std::vector<std::pair<std::string, Args>> cases = {
      {"305 s design, 56 bits",
       {"zladder", "design", "--ripple", "1e-12", "--edge", "1e6", "--stopband",
        "2e6", "--loss", "200"}},
      {"305 s design, 113 bits",
       {"zladder", "design", "--ripple", "1e-12", "--edge", "1e6", "--stopband",
        "2e6", "--loss", "200", "--precision", "113"}},
      {"search to its work bound",
       {"zladder", "design", "--ripple", "1e-6", "--edge", "1e6", "--stopband",
        "1.5e6", "--loss", "200"}},
      {"yield at its bound",
       with(synth, {"--tolerance", "1", "--trials", "28000", "--points", "1001"})},
      {"yield past its bound",
       with(synth, {"--tolerance", "1", "--trials", "1000000", "--points", "1001"})},
      {"plot at its bound, 8 curves",
       with(synth, {"--plot", s.at("p.svg"), "--points", "199199", "--q-inductor",
                    "100", "--eseries", "E24", "--tolerance", "1", "--trials", "5"})},
      {"plot past its point limit",
       with(synth, {"--plot", s.at("p.svg"), "--points", "1000000"})},
      {"table at its bound",
       with(synth, {"--csv", s.at("t.csv"), "--points", "1000000"})},
      {"everything at once, at the bound",
       with(synth, {"--plot", s.at("p.svg"), "--csv", s.at("t.csv"), "--points",
                    "100000", "--q-inductor", "100", "--eseries", "E24",
                    "--tolerance", "1", "--trials", "100"})},
      {"everything at once, past it",
       with(synth, {"--plot", s.at("p.svg"), "--csv", s.at("t.csv"), "--points",
                    "100000", "--q-inductor", "100", "--eseries", "E24",
                    "--tolerance", "1", "--trials", "190"})},
  };
  std::vector<Timed> runs;
  for (auto _ : state) {
    runs.clear();
    for (const auto& [name, args] : cases) runs.push_back(timed_run(name, args));
  }
  double worst = 0;
  for (const Timed& t : runs) {
    worst = std::max(worst, t.seconds);
    std::printf("  %8.3f s  %-30s %s\n", t.seconds, t.name.c_str(), t.outcome.c_str());
  }
  std::cout.flush();
  state.counters["worst_s"] = worst;
}
BENCHMARK(BM_LargestRuns)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

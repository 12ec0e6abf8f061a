// `explore` over the 5,040 removal orders of a seven-zero design (an
// order-15 elliptic low-pass, 0.1 dB ripple, stop band from 1.1 times the
// edge, doubly terminated): on one thread, then on one thread per core the
// process may run on (its CPU affinity: run it under `taskset -c 2,3` for
// two cores), each timed as the median of a few runs, with their ratio.
// Both runs must give the same candidates; the program says so, and fails
// when they do not. A plain program, not a Google Benchmark one: the figure
// is one whole run, and the comparison of the two.
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "design/explore.h"

namespace {

zl::ExploreRequest seven_zero_request() {
  zl::DesignRequest d;
  d.approx.ripple_db = zl::Real113(1) / 10;
  d.approx.edge = zl::Real113(1000);
  d.approx.stopband = zl::Real113(1100);
  d.approx.order = 15;
  zl::ExploreRequest r;
  r.design = d;
  return r;
}

unsigned cores_of_process() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
}

bool same(const zl::ExploreResult& a, const zl::ExploreResult& b) {
  if (a.candidates.size() != b.candidates.size()) return false;
  for (std::size_t i = 0; i < a.candidates.size(); ++i) {
    const zl::Candidate& x = a.candidates[i];
    const zl::Candidate& y = b.candidates[i];
    if (x.removal != y.removal || x.form != y.form || x.realizable != y.realizable) {
      return false;
    }
    if (x.figures && (x.figures->inductance_spread != y.figures->inductance_spread ||
                      x.figures->sensitivity_db_per_percent !=
                          y.figures->sensitivity_db_per_percent)) {
      return false;
    }
  }
  return true;
}

struct Timed {
  double seconds = 0;
  zl::ExploreResult result;
};

Timed median_run(zl::ExploreRequest r, unsigned threads, int runs) {
  r.threads = threads;
  std::vector<double> t;
  Timed out;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    out.result = zl::explore(r);
    t.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
                    .count());
  }
  std::sort(t.begin(), t.end());
  out.seconds = t[t.size() / 2];
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const zl::ExploreRequest r = seven_zero_request();
  const unsigned cores = cores_of_process();
  const Timed one = median_run(r, 1, runs);
  const Timed all = median_run(r, cores, runs);
  std::size_t realizable = 0;
  for (const zl::Candidate& c : all.result.candidates) realizable += c.realizable;
  std::printf("explore, order 15 elliptic, %zu removal orders, %zu candidates (%zu realizable)\n",
              all.result.orders, all.result.candidates.size(), realizable);
  std::printf("median of %d runs: 1 thread %.3f s, %u threads %.3f s, ratio %.2f\n", runs,
              one.seconds, cores, all.seconds, one.seconds / all.seconds);
  std::printf("per order on one thread: %.3f ms\n",
              1e3 * one.seconds / static_cast<double>(one.result.orders));
  const bool agree = same(one.result, all.result);
  std::printf("1 and %u threads give the same candidates: %s\n", cores, agree ? "yes" : "NO");
  return agree ? 0 : 1;
}

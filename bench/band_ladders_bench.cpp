// `explore` of an order-6 band-pass elliptic (0.1 dB ripple, 40 dB, edges
// 950 Hz and 1.05 kHz, stop band 900 Hz and 1.1 kHz, doubly terminated,
// equal terminations): every equivalent band-pass ladder of its function
// (each order of removal shunt first and its dual) beside its pi and tee
// candidates, on one thread and on two, each timed as the median of a few
// runs; and the equivalent ladders alone (each order's synthesis, Norton's
// transformations of its load, its dual), on one thread. Both runs must give the same
// candidates; the program says so, and fails when they do not. A plain
// program: the figure is one whole run. Run it under `taskset -c 2,3`.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "design/band_ladders.h"
#include "design/design.h"
#include "design/explore.h"

namespace {

zl::DesignRequest order6() {
  zl::DesignRequest d;
  d.type = zl::FilterType::kBandPass;
  d.approx.ripple_db = zl::Real113(1) / 10;
  d.approx.loss_db = zl::Real113(40);
  d.approx.order = 6;
  d.edges_hz = {950, 1050};
  d.stop_edges_hz = {900, 1100};
  return d;
}

template <class F>
double median_seconds(int runs, F f) {
  std::vector<double> t;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    f();
    t.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

bool same(const zl::ExploreResult& a, const zl::ExploreResult& b) {
  if (a.candidates.size() != b.candidates.size()) return false;
  for (std::size_t i = 0; i < a.candidates.size(); ++i) {
    const zl::Candidate& x = a.candidates[i];
    const zl::Candidate& y = b.candidates[i];
    if (x.removal != y.removal || x.band_form != y.band_form || x.form != y.form ||
        x.realizable != y.realizable || x.load_ohms != y.load_ohms) {
      return false;
    }
    if (x.figures && x.figures->inductance_spread != y.figures->inductance_spread) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  zl::ExploreRequest r;
  r.design = order6();
  zl::ExploreResult one, two;
  r.threads = 1;
  const double t1 = median_seconds(runs, [&] { one = zl::explore(r); });
  r.threads = 2;
  const double t2 = median_seconds(runs, [&] { two = zl::explore(r); });
  std::size_t band = 0;
  for (const zl::Candidate& c : two.candidates) band += c.band_form.empty() ? 0 : 1;
  std::printf("explore, order 6 band-pass elliptic: %zu orders of the equivalent ladders, "
              "%zu of them realized (shunt first and dual), %zu candidates in all\n",
              two.band_orders, band, two.candidates.size());
  std::printf("median of %d runs: 1 thread %.3f s, 2 threads %.3f s, ratio %.2f\n", runs, t1, t2,
              t1 / t2);
  // The equivalent ladders alone, one thread: the function once, every order.
  const zl::DesignResult base = zl::design_filter(order6());
  const zl::BandFunction f = zl::band_function(*base.output.band_prototype);
  const std::vector<std::vector<int>> orders = zl::band_orders(f).orders;
  const double alone = median_seconds(runs, [&] {
    for (const std::vector<int>& o : orders) {
      try {
        (void)zl::band_dual(zl::band_network(f, o, false));
      } catch (const zl::Failure&) {
      }
    }
  });
  std::printf("the %zu orders' ladders alone (synthesis, Norton, dual), 1 thread: %.3f s, "
              "%.1f us a ladder\n",
              orders.size(), alone, 1e6 * alone / (2.0 * static_cast<double>(orders.size())));
  const bool agree = same(one, two);
  std::printf("1 and 2 threads give the same candidates: %s\n", agree ? "yes" : "NO");
  return agree ? 0 : 1;
}

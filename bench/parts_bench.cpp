// Speed of the choice of standard values on two cores (the process pinned
// to CPUs 0 and 1, two threads): the best combination of the neighbouring
// E24 values with a finite Q for an order-7 elliptic low-pass (10 elements,
// 4^10 combinations) and an order-10 elliptic band-pass (14 elements, 4^14),
// the responses' work without standard values beside it; then the same
// with a 10,000-trial yield at 5 % raced among the combinations that meet
// the mask. Prints the figures; a plain program, timed by the wall clock.
#include <sched.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "design/design.h"
#include "design/option_values.h"
#include "design/response_extras.h"

namespace {

using zl::DesignRequest;
using zl::ResponseRequest;

DesignRequest lowpass7() {
  DesignRequest r;
  r.approx.ripple_db = zl::real_option<zl::Real113>("ripple", "0.1");
  r.approx.edge = zl::real_option<zl::Real113>("edge", "14350000");
  r.approx.stopband = zl::real_option<zl::Real113>("stopband", "21000000");
  r.approx.loss_db = zl::Real113(60);
  r.approx.order = 7;
  return r;
}

DesignRequest bandpass10() {
  DesignRequest r;
  r.type = zl::FilterType::kBandPass;
  r.approx.ripple_db = zl::real_option<zl::Real113>("ripple", "0.1");
  r.edges_hz = {9e6, 11e6};
  r.stop_edges_hz = {8e6, 12.5e6};
  r.approx.loss_db = zl::Real113(50);
  r.approx.order = 5;
  return r;
}

double seconds_of(const zl::Network& net, const zl::FilterMasks& m, const ResponseRequest& a,
                  zl::ResponseExtras& out) {
  const auto t0 = std::chrono::steady_clock::now();
  out = zl::analyze_extras(net, m, a);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void run(const char* name, const DesignRequest& request, long points) {
  const zl::DesignResult d = zl::design_filter(request);
  const zl::Network& net = d.output.synthesis.network;
  ResponseRequest plain;
  plain.q_inductor = 150;
  plain.q_capacitor = 1000;
  plain.threads = 2;
  plain.points = points;
  ResponseRequest series = plain;
  series.c_series = series.l_series = zl::ESeries::kE24;
  ResponseRequest yield = series;
  yield.tolerance_percent = 5;
  yield.trials = 10000;
  ResponseRequest yield_only = plain;
  yield_only.tolerance_percent = 5;
  yield_only.trials = 10000;
  zl::ResponseExtras x;
  const double base = seconds_of(net, d.output.masks, plain, x);
  const double best = seconds_of(net, d.output.masks, series, x);
  const zl::EseriesFigures e = *x.eseries;
  const double one_yield = seconds_of(net, d.output.masks, yield_only, x);
  const double with_yield = seconds_of(net, d.output.masks, yield, x);
  const zl::EseriesFigures ey = *x.eseries;
  std::printf("%s: %zu elements, %.0f combinations of the neighbouring E24 values, grid of %ld "
              "points\n",
              name, net.elements.size(), e.combinations, points);
  std::printf("  responses without standard values      %8.3f s\n", base);
  std::printf("  best combination (margin)              %8.3f s  %s; margin nearest %+.4f dB, "
              "best %+.4f dB\n",
              best, e.proven ? "proven" : "NOT proven", e.nearest.margin_db, e.best->margin_db);
  std::printf("  one 10000-trial yield of exact values  %8.3f s\n", one_yield);
  std::printf("  best combination and 10000-trial yield %8.3f s  %zu meet, %zu raced; yield "
              "nearest %.2f %%, taken %.2f %% (margin %+.4f dB)\n",
              with_yield, ey.yield_candidates, ey.raced, 100 * ey.nearest.yield.value_or(0),
              100 * ey.best->yield.value_or(0), ey.best->margin_db);
}

}  // namespace

int main() {
  cpu_set_t two;
  CPU_ZERO(&two);
  CPU_SET(0, &two);
  CPU_SET(1, &two);
  if (sched_setaffinity(0, sizeof two, &two) != 0) std::printf("(not pinned to two CPUs)\n");
  // 501 points: the work bound of the responses (5 s at the costs of the
  // largest ladder, four yield runs' worth for the best combination) takes
  // 10,000 trials on a grid of at most some 700 points.
  run("order-7 elliptic low-pass, Q_L 150, Q_C 1000", lowpass7(), 501);
  run("order-10 elliptic band-pass 9-11 MHz, Q_L 150, Q_C 1000", bandpass10(), 501);
  return 0;
}

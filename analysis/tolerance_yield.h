// Monte-Carlo yield of a ladder whose elements have a tolerance.
//
// Each trial draws every element independently and uniformly within
// +-tolerance_percent % of its value and evaluates the insertion loss on
// the pass-band and stop-band grids. A trial passes when its loss is at most
// max_pass_loss_db at every pass-band point and at least min_stop_loss_db at
// every stop-band point. With real parts the pass-band limit is not the
// ripple: a lossy ladder loses more than AMAX towards its edges however
// exact its values, so default_max_pass_loss takes the nominal lossy
// ladder's own greatest loss. Trial t draws from SplitMix64::for_trial(seed, t), and the
// figures are combined in trial order, so that the same seed gives the same
// report whatever the number of threads.
#ifndef ZLADDER_ANALYSIS_TOLERANCE_YIELD_H_
#define ZLADDER_ANALYSIS_TOLERANCE_YIELD_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "analysis/ladder_chain.h"
#include "analysis/network.h"

namespace zl {

// An interval of angular frequency, lo <= hi.
struct Band {
  double lo = 0, hi = 0;
};

// points >= 2 log-spaced points over each band (lo > 0), in band order: the
// grid of a mask given as intervals (two pass bands of a band stop, two stop
// bands of a band pass). Bad input as for log_grid.
std::vector<double> band_grid(const std::vector<Band>& bands,
                              std::size_t points);

struct YieldSpec {
  std::vector<double> pass_w;  // finite, >= 0; may be empty
  std::vector<double> stop_w;  // finite, >= 0; may be empty
  // The limits of a passing trial: its pass-band loss at most
  // max_pass_loss_db (AMAX + a margin for lossless parts, see
  // default_max_pass_loss), its stop-band loss at least min_stop_loss_db
  // (AMIN).
  double max_pass_loss_db = 0;
  double min_stop_loss_db = 0;
  // A delay limit beside the loss limits (none: no delay figure): a trial
  // passes only when the peak-to-peak of its group delay plus added_delay_s
  // (the same at every trial: the delay of an equalizer after it, or 0s)
  // over the points delay_w is at most max_delay_ripple_s. delay_w and
  // added_delay_s have the same length, at least 2.
  std::optional<double> max_delay_ripple_s;
  std::vector<double> delay_w, added_delay_s;
  double tolerance_percent = 0;  // 0 <= t < 100
  // Per element, in element order, in place of tolerance_percent (a
  // tolerance per kind, or each part's own); empty: tolerance_percent for
  // every element. Each 0 <= t < 100.
  std::vector<double> element_tolerance_percent;
  std::size_t trials = 1000;     // 1 to kMaxYieldTrials
  std::uint64_t seed = 1;
  // 0: std::thread::hardware_concurrency(); never more than the trials or
  // kMaxYieldThreads.
  unsigned threads = 0;
};

inline constexpr unsigned kMaxYieldThreads = 256;
// Capacities of one run: trials (each keeps two figures until the medians
// are taken: 10^7 of them hold 160 MB), and trials times grid points, the
// loss evaluations: 10^9 at 0.35 us each, the dearest ladder's, are some
// three minutes of one core. A front end holds its runs far below both
// (cli/response_extras.cpp bounds the evaluations to what fits its time).
inline constexpr std::size_t kMaxYieldTrials = 10000000;
inline constexpr double kMaxYieldEvaluations = 1e9;

struct YieldReport {
  std::size_t trials = 0;
  std::uint64_t seed = 0;
  std::size_t passed = 0;
  double yield = 0;  // passed / trials
  // Per trial, the greatest pass-band loss: median and worst (greatest)
  // over the trials; empty without a pass-band grid. The median of an even
  // count is the mean of the middle two.
  std::optional<double> median_pass_loss_db, worst_pass_loss_db;
  // Per trial, the least stop-band loss: median and worst (least).
  std::optional<double> median_stop_loss_db, worst_stop_loss_db;
  // Per trial, the delay ripple over delay_w: median and worst (greatest);
  // empty without a delay limit.
  std::optional<double> median_delay_ripple_s, worst_delay_ripple_s;
};

// The pass-band limit that a yield run of a ladder with nominal values
// `nominal` (its parts' Q set) uses unless one is given: amax_db + margin_db
// when every element is lossless; otherwise the greatest loss of `nominal`
// over the pass bands (in rad/s; lo may be 0 and hi +infinity), searched by
// loss_extremes, and at every point of pass_w, plus margin_db. So the
// nominal lossy ladder passes on the grid of the run, and a tolerance near
// 0 gives a yield of 100 % with or without Q. Bad input: a network that
// fails check_network, a band or a grid point not as above, a figure not
// finite, a margin below 0.
double default_max_pass_loss(const Network& nominal,
                             const std::vector<Band>& pass_bands,
                             const std::vector<double>& pass_w, double amax_db,
                             double margin_db);

// Bad input: a network that fails check_network, a tolerance outside
// [0, 100), no trials or more than kMaxYieldTrials, more than
// kMaxYieldEvaluations trials times grid points (a delay point counted
// twice: it evaluates the derivative too), a grid point negative or not
// finite, a mask figure not finite, a delay limit not finite and above 0
// or its grids not as said.
YieldReport tolerance_yield(const Network& net, const YieldSpec& spec);

// The ladder of trial `index` of a run seeded with `seed`: every element
// value drawn as the yield run draws it, so that a plotted trial is one of
// those counted. Bad input: a tolerance outside [0, 100).
Network drawn_network(const Network& net, double tolerance_percent,
                      std::uint64_t seed, std::uint64_t index);
// The same with the tolerances of `spec` (per element when it has them).
Network drawn_network(const Network& net, const YieldSpec& spec, std::uint64_t index);

// Whether trial `index` of `spec` passes on `net`, judged as tolerance_yield
// judges it but stopping at the first grid point that fails, the pass-band
// points first: what a search among candidate ladders needs to compare
// their yields on the same trials. Bad input as tolerance_yield.
class TrialJudge {
 public:
  TrialJudge(const Network& net, const YieldSpec& spec);
  bool passes(std::uint64_t index);

 private:
  const YieldSpec* spec_;
  LadderChain chain_;
  ElementValues nominal_, drawn_;
};

}  // namespace zl

#endif  // ZLADDER_ANALYSIS_TOLERANCE_YIELD_H_

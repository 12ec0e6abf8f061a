// A group-delay equalizer: second-order all-pass sections after a filter,
// chosen so that the peak-to-peak delay of the cascade over the pass bands
// is least (a minimax fit).
//
// The fit: with the filter's delay tau_F(w_i) on a grid crowded towards the
// band edges, the parameters ln w0 and ln Q of every section and a level T
// are fitted in two stages.
//   1. Descent on the p-norm of e_i = tau_F(w_i) + sum_k tau_k(w_i) - T:
//      each round one damped Gauss-Newton (Levenberg-Marquardt) step of the
//      least squares weighted by |e_i|^(p-2), kept only when the p-norm
//      falls; p starts at 2 and doubles, up to 256, each time a round gains
//      less than a relative kStallImprovement. A large p is the peak-to-peak
//      within a few per cent.
//   2. The exchange (Remez's): on 2N + 2 local extremes of the error, of
//      alternating sign, Newton's method on e_j = (-1)^j delta, the points
//      then moved to the new extremes; kept while the grid's peak-to-peak
//      falls by more than kStallImprovement, at most 40 steps.
// Stopping rule: stage 1 ends after its round at p = 256 that gains less
// than kStallImprovement, or after kMaxRounds rounds; stage 2 as said. The
// fit starts from kStarts spreads of the sections over the band, run on the
// threads asked for, and keeps the least peak-to-peak on the grid; the
// result does not depend on the thread count.
// w0 is kept within [kLeastW0, kGreatestW0] times the top of the band and Q
// within [kLeastQ, kGreatestQ], values a lattice of real parts holds.
#ifndef ZLADDER_TRANSIENT_DELAY_EQUALIZER_H_
#define ZLADDER_TRANSIENT_DELAY_EQUALIZER_H_

#include <vector>

#include "transient/allpass_section.h"

namespace zl {

inline constexpr int kMaxEqualizerSections = 12;
inline constexpr double kStallImprovement = 1e-5;
inline constexpr int kMaxRounds = 1000;
inline constexpr int kStarts = 9;
inline constexpr double kLeastW0 = 0.01, kGreatestW0 = 3;
inline constexpr double kLeastQ = 0.05, kGreatestQ = 200;

// The filter's delay on the grid of the fit.
struct DelayTarget {
  std::vector<double> w;    // rad/s, finite, at least 0, ascending
  std::vector<double> tau;  // s, finite
};

struct EqualizerFit {
  std::vector<AllPassSection> sections;  // rad/s, ascending w0
  double ripple_before_s = 0;            // peak-to-peak of tau alone, on the grid
  double ripple_after_s = 0;             // with the sections, on the grid
  int rounds = 0;                        // of the start that was kept
};

// The fit of `count` sections (1 to kMaxEqualizerSections; else bad input).
// Bad input: fewer than 4 grid points, grids of unequal length, a value not
// finite, frequencies not ascending, a top frequency of 0. threads: at least 1.
EqualizerFit fit_equalizer(const DelayTarget& target, int count, int threads = 1);

// The fewest sections whose fitted ripple on the grid is at most max_ripple_s
// (finite, above 0), trying 1, 2, ... kMaxEqualizerSections. Refused (bad
// input) when even kMaxEqualizerSections do not reach it; the line says the
// least ripple they reached.
EqualizerFit fewest_sections(const DelayTarget& target, double max_ripple_s, int threads = 1);

}  // namespace zl

#endif  // ZLADDER_TRANSIENT_DELAY_EQUALIZER_H_

// The tuning of an approximate ladder (coupled resonators, say) to the loss
// of the function it stands for: some of its element values are moved so
// that its true loss comes as close as it can to the ideal loss over a grid
// while its pass band meets the requirement as stated.
//
// Two stages, both deterministic:
//  1. Least squares: Levenberg-Marquardt on the logarithms of the free
//     values (they stay above 0, each within kMaxTuningFactor of its
//     start: a step that leaves the bounds is moved back onto them), the
//     residuals the differences of the
//     loss from the ideal in dB at the grid's points, the Jacobian by
//     forward differences. It stops after kMaxFitSteps steps, or when a
//     step taken lowers the sum of squares by less than a relative 1e-9
//     (or the last ten together by less than 1e-4),
//     or when the damping has grown past 1e12 (no step lowers it).
//  2. The requirement: Gauss-Newton steps of least norm (so that the fit
//     moves as little as it must) on the conditions that the loss at each
//     pass-band edge is amax and, for an equal-ripple function, that every
//     loss maximum inside the pass band is amax too (the envelope theorem
//     gives a maximum's derivative as the loss's at its place; central
//     differences). At most
//     kMaxHoldSteps steps; it stops when every condition holds to 1e-10 dB.
// The caller checks the result against the requirement with its own
// search: neither stage promises that the requirement can be met.
#ifndef ZLADDER_SYNTHESIS_COUPLED_TUNING_H_
#define ZLADDER_SYNTHESIS_COUPLED_TUNING_H_

#include <cstddef>
#include <string>
#include <vector>

#include "analysis/network.h"

namespace zl {

struct TuningTarget {
  std::vector<double> w;         // angular frequencies of the fit, above 0
  std::vector<double> ideal_db;  // the ideal loss at each
  std::vector<double> weight;    // of each residual, at least 0
  double pass_low_w = 0, pass_high_w = 0;  // the pass band, 0 < low < high
  double amax_db = 0;            // the loss at its edges, above 0
  bool equal_ripple = false;     // its maxima held to amax too
};

struct TuningResult {
  Network network;               // the tuned values; nodes as given
  int fit_steps = 0, hold_steps = 0;
  double fit_rms_db = 0;         // of the weighted residuals after stage 1
  double hold_error_db = 0;      // the largest condition left after stage 2
};

// No value moves further than this factor from its start, either way: the
// start is a design of the same function, and a value that would run off
// (an end capacitor growing towards a direct connection, say) is held
// where the network is still the form it was.
inline constexpr double kMaxTuningFactor = 10;

inline constexpr int kMaxFitSteps = 200;
inline constexpr int kMaxHoldSteps = 40;

// Tunes the elements `free` (indices into net.elements, each once) of
// `net`. Bad input: a network that fails check_network, an index outside
// it or given twice, no free element, a grid whose sizes differ or is
// empty, a frequency, ideal loss or weight that is not finite (or a
// frequency not above 0), a pass band or amax outside the above.
TuningResult tune_ladder(const Network& net, const std::vector<std::size_t>& free,
                         const TuningTarget& target);

}  // namespace zl

#endif  // ZLADDER_SYNTHESIS_COUPLED_TUNING_H_

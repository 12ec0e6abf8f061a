// Where automatic precision goes to 113 bits at once: requirements whose
// 56-bit ladder is known to fail its check or its guarantee of digits
// (design/precision_guarantee.h), so that trying it first would only be
// thrown away.
//
// The criterion is measured, not derived: over a grid of equal-ripple
// low-pass designs of the z-domain path (doubly terminated, the default
// removal order and structure, M = 1 of an odd elliptic order), auto was
// run at every odd order; for each ripple and stop-band edge of the grid
// the table holds the least order from which every order of the grid
// above it fell back to 113 bits. Between the grid's points the
// prediction takes the largest threshold of the corners around the point
// (no prediction when any corner has none, or outside the grid): a
// 56-bit ladder's failure is not monotonic in the ripple or the edge (a
// ripple of 0.01 dB fails from order 5 at WS/WP = 1.2 but only from order
// 9 at 1.3), so no corner's threshold may be undercut. A prediction never
// keeps a ladder that fails: it only skips a 56-bit attempt, and a point
// it misjudges gets the 113-bit ladder, whose digits are at least those
// the guarantee asks.
#ifndef ZLADDER_DESIGN_PRECISION_PREDICTION_H_
#define ZLADDER_DESIGN_PRECISION_PREDICTION_H_

#include <optional>

namespace zl {

// What the prediction reads: the prototype's order, ripple in dB and, for
// an elliptic design, the stop-band edge over the pass-band edge (none: a
// Chebyshev design).
struct PrecisionQuery {
  int order = 0;
  double ripple_db = 0;
  std::optional<double> edge_ratio;
};

// True when the 56-bit ladder of these requirements is predicted to fail,
// so that auto takes 113 bits at once.
bool predicts_113_bits(const PrecisionQuery& q);

}  // namespace zl

#endif  // ZLADDER_DESIGN_PRECISION_PREDICTION_H_

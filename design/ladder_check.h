// The independent check of a realized ladder: its loss computed from the
// element values alone, against what the design promises.
#ifndef ZLADDER_DESIGN_LADDER_CHECK_H_
#define ZLADDER_DESIGN_LADDER_CHECK_H_

#include <optional>
#include <string>

#include "analysis/network.h"
#include "design/filter_masks.h"
#include "design/ladder_synthesis.h"

namespace zl {

// The check passes when every figure lies within this of the design's.
inline constexpr double kCheckToleranceDb = 1e-6;

struct LossCheck {
  // Measured on the ladder: the least and greatest loss over the pass
  // bands, and the least loss over the stop bands.
  double pass_min_db = 0, pass_max_db = 0;
  std::optional<double> stop_min_db;
  // What the design promises for the same figures.
  double expected_pass_min_db = 0, expected_pass_max_db = 0;
  std::optional<double> expected_stop_min_db;
  bool agrees = true;
};

// The loss of the design at w = 0 that the ladder's loss is measured from:
// a singly terminated ladder has the loss 0 at w = 0, where the ideal loss of
// an even order is the ripple; doubly terminated, 0.
double reference_offset_db(const Synthesis& s);

// How the ripples of the pass bands lie, to size the search for them: the
// prototype's order and selectivity k = WP/WS (0 for none: the zeros all
// at infinity), and whether one pass band holds the prototype's pass band
// twice over (a band-pass: once on each side of its centre).
struct RippleLayout {
  int order = 1;
  double selectivity = 0;  // 0 <= k < 1
  bool doubled = false;
};

// Measures `net` over the pass bands of `m` and, when the design's least
// stop-band loss is given, over its stop bands (each piece between the zeros
// of m.zeros_hz on its own). The design promises the loss 0 to amax_db over
// the pass bands, both less m.offset_db.
LossCheck check_ladder(const Network& net, const FilterMasks& m,
                       std::optional<double> design_stop_min_db,
                       const RippleLayout& ripples);

// One line: "Check of the elements: pass-band loss 0 to 0.1 dB; least
// stop-band loss 66.09 dB" and, when it disagrees, what.
std::string check_line(const LossCheck& c);

}  // namespace zl

#endif  // ZLADDER_DESIGN_LADDER_CHECK_H_

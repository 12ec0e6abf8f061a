// What lets automatic precision keep a 56-bit ladder: its loss, computed
// from its normalized elements, equals the loss of the exact equal-ripple
// function it realizes to within kGuaranteeDb over the pass band, the
// transition band and the stop band. A ladder whose elements carry fewer
// digits shows it first in the transition band, where the loss is most
// sensitive to them (an order-19 Chebyshev of 0.001 dB with 5 correct digits
// agrees with its design's pass-band extremes to 1e-6 dB, yet is 1.1e-4 dB
// off at 1.127 times the edge); the test of auto's elements against the
// 113-bit ones (to 1e-12 relative, every Chebyshev and elliptic order to 25)
// is what this tolerance is chosen by.
#ifndef ZLADDER_DESIGN_PRECISION_GUARANTEE_H_
#define ZLADDER_DESIGN_PRECISION_GUARANTEE_H_

#include <optional>
#include <string>

#include "common/real.h"
#include "design/ladder_synthesis.h"
#include "modes/intake.h"

namespace zl {

// The greatest difference allowed, in dB, at a loss of up to 10 dB; above
// that it grows in proportion to the loss (the double analysis of a ladder
// keeps a relative accuracy: a 113-bit ladder shows at most 1e-12 dB at
// 140 dB, 1e-13 dB below 10 dB). Measured over every Chebyshev and elliptic
// order to 25 at ripples 0.0001 to 3 dB, a 56-bit ladder whose elements lie
// more than 1e-12 (relative) from the 113-bit ones is off its function by
// 2e-11 dB or more; 1e-9 dB would pass elements 1e-10 off (an order-9
// Chebyshev of 0.0001 dB: 9e-11 off, 1.15e-9 dB). 5e-12 dB keeps a margin
// of four below the least of those, and three decades above the analysis'
// own rounding.
inline constexpr double kGuaranteeDb = 5e-12;

struct GuaranteeCheck {
  double worst_db = 0;  // the greatest |ladder - function| over the samples
  double at_w = 0;      // where, normalized to the pass-band edge
  bool holds = true;
};

// Compares the ladder's normalized prototype `prototype` (source 1 ohm,
// edge 1 rad/s: prototype_network) of the order `order` with the function
// of `spec` (its zeros, M and ripple at 113 bits), less `offset_db` (the
// ripple of a singly terminated even order, 0 dB at w = 0), at samples of
// the pass band (crowded towards its edge), the transition band up to the
// stop-band edge `ws` (normalized; none: twice the edge) and two decades of
// stop band beyond it, each point a thousandth or more from every zero
// (nearer, the loss is no longer a measure of the elements' digits).
GuaranteeCheck check_against_function(const Network& prototype, int order, double offset_db,
                                      const BasicSpecification<Real113>& spec,
                                      std::optional<double> ws);

// The same for a synthesis whose slots (its prototype) are at hand.
GuaranteeCheck check_against_function(const Synthesis& s,
                                      const BasicSpecification<Real113>& spec,
                                      std::optional<double> ws);

}  // namespace zl

#endif  // ZLADDER_DESIGN_PRECISION_GUARANTEE_H_

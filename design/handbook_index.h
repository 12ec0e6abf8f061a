// The indices by which filter catalogues name an elliptic function: the
// reflection coefficient rho in percent (the pass-band ripple) and the
// modular angle theta in degrees (the selectivity), as in "C 03 20 21":
// order 3, rho = 20 %, theta = 21 degrees.
#ifndef ZLADDER_DESIGN_HANDBOOK_INDEX_H_
#define ZLADDER_DESIGN_HANDBOOK_INDEX_H_

#include <string>
#include <vector>

#include "analysis/band_plan.h"
#include "common/real.h"

namespace zl {

// AMAX = -10*log10(1 - rho^2) dB of the percent typed (rho = percent/100,
// the text read exactly as --ripple's is), formed at 160 bits and rounded
// once to 113. Refused (bad input, naming --reflection): text that is not a
// number, a percent not inside (0, 100).
Real113 ripple_of_reflection(const std::string& text);

// WS/WP = 1/sin(theta) of the degrees typed, formed at 160 bits and
// rounded once to 113. Refused (bad input, naming --theta): text that is
// not a number, an angle not inside (0, 90).
Real113 stop_ratio_of_theta(const std::string& text);

// The stop-band edges in hertz that give a high-pass, band-pass or
// band-stop ladder of pass-band edges `edges_hz` the low-pass prototype
// whose WS/WP is `ratio` (above 1): high-pass F3 = F1/ratio; band-pass
// F3, F4 around the pass band's geometric centre with F4 - F3 =
// ratio*(F2 - F1); band-stop the same with F4 - F3 = (F2 - F1)/ratio.
// Edges that plan_band would refuse (not two for the band types, not above
// 0 and ascending) are returned as they are for it to refuse.
std::vector<double> stop_edges_of_ratio(FilterType type,
                                        const std::vector<double>& edges_hz,
                                        const Real113& ratio);

}  // namespace zl

#endif  // ZLADDER_DESIGN_HANDBOOK_INDEX_H_

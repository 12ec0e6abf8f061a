// Figures of the approximation as text, for messages and reports.
#ifndef ZLADDER_APPROX_FIGURES_H_
#define ZLADDER_APPROX_FIGURES_H_

#include <string>

#include "common/real.h"

namespace zl {

// The 16-digit form of the data files without its sign position's blank
// and its trailing blank ("2", ".5", "-1.5", "1D+20"): what a message shows
// of a typed or computed value.
std::string figure_text(const Real113& x);

// x rounded once from its exact value to `decimals` digits after the point
// (ties away from zero), in plain form with a 0 before the point of a value
// below 1: 66.0928, 0.5000, -3.1416.
std::string fixed_text(const Real113& x, int decimals);

}  // namespace zl

#endif  // ZLADDER_APPROX_FIGURES_H_

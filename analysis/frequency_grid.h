// Frequency grids.
#ifndef ZLADDER_ANALYSIS_FREQUENCY_GRID_H_
#define ZLADDER_ANALYSIS_FREQUENCY_GRID_H_

#include <cstddef>
#include <vector>

namespace zl {

// n >= 2 points log-spaced over [a, b], 0 < a <= b finite: the first exactly
// a, the last exactly b, in increasing order. Anything else is bad input.
std::vector<double> log_grid(double a, double b, std::size_t n);

// n >= 2 points evenly spaced over [a, b], 0 <= a <= b finite, ends exact.
std::vector<double> linear_grid(double a, double b, std::size_t n);

}  // namespace zl

#endif  // ZLADDER_ANALYSIS_FREQUENCY_GRID_H_

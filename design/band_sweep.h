// The frequencies of a design's tables (CSV, Touchstone) when none are
// typed: a log grid over the whole plotted range beside an even grid of
// kBandPoints over each pass band and each transition band (between a pass
// band and the stop band next to it), in one ascending list, so that a
// narrow band's response is seen in as many points as the deck's bench
// gives it (export/netlist.h); or a uniform sweep between two frequencies.
#ifndef ZLADDER_DESIGN_BAND_SWEEP_H_
#define ZLADDER_DESIGN_BAND_SWEEP_H_

#include <cstddef>
#include <vector>

#include "analysis/band_plan.h"
#include "design/filter_masks.h"

namespace zl {

enum class SweepScale { kLog, kLinear };

// `log_points` (at least 2) over [plot_min_hz, plot_max_hz], and
// kBandPoints over every pass band and transition band within it;
// ascending, each frequency once.
std::vector<double> band_sweep_hz(const FilterMasks& m, std::size_t log_points);

// The bands and the plotted range of the masks of a design's plan (its
// type and edges in hertz), as the design's own masks have them: the pass
// and stop bands of the plan, the range from a tenth of its lowest edge to
// ten times its highest. What band_sweep_hz takes, for a front end that
// holds a design's result only.
FilterMasks plan_sweep_masks(const BandPlan& plan);

// `points` (at least 2) from start_hz to stop_hz (0 < start < stop, both
// finite; a linear sweep may start at 0), log or evenly spaced. Bad input
// otherwise, naming the sweep's ends.
std::vector<double> uniform_sweep_hz(double start_hz, double stop_hz, std::size_t points,
                                     SweepScale scale);

}  // namespace zl

#endif  // ZLADDER_DESIGN_BAND_SWEEP_H_

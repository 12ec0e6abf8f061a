// A stop-band mask: several segments of the stop band, each with the least
// loss it asks for, and the checks that make a mask usable.
//
// A segment runs from `low` to `high` in the unit of the pass-band edge; an
// absent `high` runs to infinity, a `low` of 0 from zero (the stop band of a
// high-pass). The checks raise the kBadInput failure with one line that
// names the segment and the quantity at fault.
#ifndef ZLADDER_APPROX_STOP_MASK_H_
#define ZLADDER_APPROX_STOP_MASK_H_

#include <optional>
#include <string>
#include <vector>

#include "common/real.h"

namespace zl {

// The most segments a mask holds: far more than any requirement names, and
// few enough that every figure of the mask is quick to form.
constexpr int kMaxStopSegments = 16;

struct StopSegment {
  Real113 low;                  // >= 0; 0 is "from zero"
  std::optional<Real113> high;  // > low; absent is "to infinity"
  Real113 loss_db;              // > 0, the least loss asked over the segment
};

// "1.2..1.3:60", "1.3..:30", "..0.8:40" in the reader form of figures.
std::string segment_text(const StopSegment& s);

// The checks of a low-pass mask over the pass-band edge `edge` (> 0): at
// least one segment and at most kMaxStopSegments; each loss above 0; each
// segment not empty (high above low) and wholly above the edge, its ends
// within [1 + 10^-6, 10^6] times the edge as a stop-band edge's; no two
// segments overlapping (touching ends are allowed). Returns the segments
// sorted by their lower ends.
std::vector<StopSegment> checked_lowpass_mask(const Real113& edge,
                                              std::vector<StopSegment> mask);

}  // namespace zl

#endif  // ZLADDER_APPROX_STOP_MASK_H_

// The low-pass design for a stop-band mask: the lowest order whose pass band
// keeps its equal ripple and whose every stop-band segment keeps its loss,
// and at that order the finite zeros placed for the largest least margin
// over the segments.
//
// The margin of a segment is its least loss less the loss it asks for; the
// design's figure is the least of them. At a given order n (M = 1 zero at
// infinity for an odd n, 2 for an even one, NZ = (n - M)/2 finite zeros,
// as the elliptic designs) the zeros' images in z = sqrt(1 - 1/w^2) are
// moved to raise that least margin: a simplex search on the images, started
// from the elliptic zeros for the strictest segment's lower end and for the
// mask's lowest end, restarted from its best point until a restart gains
// less than kMarginTolerance. The orders searched run from 2 up to the
// single-segment design (the strictest loss from the lowest end), which
// always meets the mask; the first order at which the search meets every
// segment is taken. The search is local: a lower order that it does not
// meet is not proven impossible.
#ifndef ZLADDER_APPROX_MASK_DESIGN_H_
#define ZLADDER_APPROX_MASK_DESIGN_H_

#include <vector>

#include "approx/approximation.h"
#include "approx/stop_mask.h"
#include "common/real.h"

namespace zl {

// A restart that raises the least margin by less than this many dB ends the
// search at an order: far below the 0.01 dB to which masks are stated, and
// well above the long double rounding of a margin.
constexpr long double kMarginTolerance = 1e-9L;

struct SegmentFigure {
  StopSegment segment;
  Real113 least_loss_db;  // over the segment (its limit at infinity for an open one)
  Real113 margin_db;      // least_loss_db - segment.loss_db
};

struct MaskDesign {
  // The order, the zeros (in the unit of the edge) and M, with the least
  // loss from the mask's lowest end in min_stopband_loss_db.
  ApproxDesign design;
  std::vector<SegmentFigure> segments;  // in ascending frequency
  Real113 least_margin_db;
  int single_segment_order = 0;  // the strictest loss from the lowest end
  bool converged = true;         // every order's search ended by kMarginTolerance
};

// The figures of given zeros against the mask: `w` the zeros' normalized
// frequencies f/WP (each above 1), M the zeros at infinity. The segments
// must be checked (checked_lowpass_mask).
std::vector<SegmentFigure> mask_figures(const Real113& ripple_db, const Real113& edge,
                                        const std::vector<StopSegment>& mask,
                                        const std::vector<Real113>& w, int M);

// The design for the ripple (dB), the pass-band edge and the mask. Raises
// kBadInput for a ripple, edge or mask that the checks refuse, or when even
// the single-segment design needs an order beyond the largest.
MaskDesign design_for_mask(const Real113& ripple_db, const Real113& edge,
                           const std::vector<StopSegment>& mask);

}  // namespace zl

#endif  // ZLADDER_APPROX_MASK_DESIGN_H_

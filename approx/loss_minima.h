// The minima of the loss exponent G over the stop band [z_s, 1).
//
// The poles of G (the finite zeros above z_s, and z = 1 when M > 0) cut the
// band into segments. G is convex on each, so each has one minimum: at a
// closed end where G rises away from it (z_s, or z = 1 when M = 0 and G is
// finite there), or inside, where dG/dz = 0. An inner minimum is found by a
// safeguarded Newton search on dG/dz: the segment is kept as a bracket with
// dG/dz < 0 at its lower end and > 0 at its upper end, and a Newton step
// that would leave the bracket is replaced by its midpoint, so the search
// cannot leave the segment or stall (see segment_minimum).
#ifndef ZLADDER_APPROX_LOSS_MINIMA_H_
#define ZLADDER_APPROX_LOSS_MINIMA_H_

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "approx/loss_function.h"
#include "common/failure.h"

namespace zl {

template <class F>
struct ExponentMinimum {
  F point;  // where, in z
  F value;  // G there
};

// One segment of the band: from `lo` to `hi`; a closed end is a point of
// the band where G is finite, an open end a pole of G.
template <class F>
struct Segment {
  F lo, hi;
  bool lo_closed = false, hi_closed = false;
};

// The minimum of G on one segment. An inner minimum is the root of
// dG/dz times the distance to each open end, (y - lo)(hi - y) dG/dz: that
// product is finite and smooth up to the poles, so Newton's method on it
// converges from anywhere in the segment in a few steps, where on dG/dz
// itself the poles would throw most steps out of the bracket. The root is
// located to the absolute tolerance `tol` in z (the last step or the
// bracket width at most tol) within `max_iterations` steps; raises
// kNoConvergence beyond. `guess` (ignored unless strictly inside the
// segment) starts the search.
template <class F>
ExponentMinimum<F> segment_minimum(const std::vector<F>& zeros, int M,
                                   const Segment<F>& seg, const F& guess,
                                   const F& tol, int max_iterations) {
  using std::abs;
  if (seg.lo_closed && loss_exponent_slopes(zeros, M, seg.lo).slope >= 0) {
    return {seg.lo, loss_exponent(zeros, M, seg.lo)};
  }
  if (seg.hi_closed && loss_exponent_slopes(zeros, M, seg.hi).slope <= 0) {
    return {seg.hi, loss_exponent(zeros, M, seg.hi)};
  }
  F lo = seg.lo, hi = seg.hi;
  F y = (guess > lo && guess < hi) ? guess : (lo + hi) / 2;
  for (int it = 0; it < max_iterations; ++it) {
    const ExponentSlopes<F> d = loss_exponent_slopes(zeros, M, y);
    const F& slope = d.slope;
    if (slope == 0) return {y, loss_exponent(zeros, M, y)};
    (slope < 0 ? lo : hi) = y;
    const F wa = seg.lo_closed ? F(1) : F(y - seg.lo);
    const F wb = seg.hi_closed ? F(1) : F(seg.hi - y);
    const F dw = (seg.lo_closed ? F(0) : wb) - (seg.hi_closed ? F(0) : wa);
    const F f = slope * wa * wb;
    const F df = d.curvature * wa * wb + slope * dw;
    const F newton = y - f / df;
    // A Newton step within tol ends the search even where rounding has put
    // it on an end of the bracket.
    if (abs(newton - y) <= tol) return {y, loss_exponent(zeros, M, y)};
    y = (newton > lo && newton < hi) ? newton : F((lo + hi) / 2);
    if (hi - lo <= tol) return {y, loss_exponent(zeros, M, y)};
  }
  throw Failure(FailureKind::kNoConvergence,
                "The least stop-band loss was not found within " +
                    std::to_string(max_iterations) + " steps");
}

// The segments of [z_s, 1) for the zeros (ascending), M zeros at infinity.
// Zeros at or below z_s lie outside the band: they shape G but bound no
// segment; a zero exactly at z_s makes the first segment open at z_s.
template <class F>
std::vector<Segment<F>> stopband_segments(const std::vector<F>& zeros, int M,
                                          const F& z_s) {
  std::vector<Segment<F>> segs;
  Segment<F> cur{z_s, z_s, true, false};
  for (const F& zi : zeros) {
    if (zi < z_s) continue;
    if (zi == z_s) {
      cur.lo_closed = false;
      continue;
    }
    cur.hi = zi;
    segs.push_back(cur);
    cur = Segment<F>{zi, zi, false, false};
  }
  cur.hi = 1;
  cur.hi_closed = M == 0;
  segs.push_back(cur);
  return segs;
}

// The minimum of G on every segment of [z_s, 1), lowest segment first.
// `guesses` (may be empty, else one per segment) start the inner searches.
template <class F>
std::vector<ExponentMinimum<F>> stopband_minima(const std::vector<F>& zeros,
                                                int M, const F& z_s,
                                                const std::vector<F>& guesses,
                                                const F& tol,
                                                int max_iterations) {
  const std::vector<Segment<F>> segs = stopband_segments(zeros, M, z_s);
  std::vector<ExponentMinimum<F>> minima;
  minima.reserve(segs.size());
  for (std::size_t i = 0; i < segs.size(); ++i) {
    const F guess = i < guesses.size() ? guesses[i] : F(-1);
    minima.push_back(
        segment_minimum(zeros, M, segs[i], guess, tol, max_iterations));
  }
  return minima;
}

// The least of the minima (not empty).
template <class F>
const ExponentMinimum<F>& least_of(
    const std::vector<ExponentMinimum<F>>& minima) {
  return *std::min_element(
      minima.begin(), minima.end(),
      [](const auto& a, const auto& b) { return a.value < b.value; });
}

// The least G over [z_s, 1).
template <class F>
ExponentMinimum<F> least_exponent(const std::vector<F>& zeros, int M,
                                  const F& z_s, const F& tol,
                                  int max_iterations) {
  return least_of(stopband_minima(zeros, M, z_s, {}, tol, max_iterations));
}

}  // namespace zl

#endif  // ZLADDER_APPROX_LOSS_MINIMA_H_

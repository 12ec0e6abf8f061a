// The stop band that a set of finite zeros implies: the least loss above
// the lowest zero, and the lowest frequency from which the loss is never
// below it.
//
// For the zeros of a design from requirements these are its least
// stop-band loss and its stop-band edge (the equal minima make the loss at
// the edge the least); for zeros typed by hand they are what the zeros
// give. The loss exponent G rises from 0 at y = 0 to its pole at the lowest
// zero z_1, so the edge is the one y in (0, z_1) where G equals the least of
// its minima above z_1 (loss_minima.h), found by bisection.
#ifndef ZLADDER_APPROX_IMPLIED_STOPBAND_H_
#define ZLADDER_APPROX_IMPLIED_STOPBAND_H_

#include <optional>
#include <utility>
#include <vector>

#include "approx/bisection.h"
#include "approx/loss_function.h"
#include "approx/loss_minima.h"
#include "common/failure.h"

namespace zl {

template <class F>
struct ImpliedStopband {
  F edge_ratio;   // the edge over the pass-band edge, w = 1/sqrt(1 - y^2)
  F least_exponent;  // G there and the least of G above it
};

// `zeros`: the images of the finite zeros, ascending, in (0, 1); M zeros at
// infinity. Empty without a finite zero (the loss then only rises). The
// minima are found to `tol` in z within `max_iterations` steps each
// (kNoConvergence beyond); the bisection halves (0, z_1) until it is below
// `tol`, at most max_iterations times.
template <class F>
std::optional<ImpliedStopband<F>> implied_stopband(const std::vector<F>& zeros,
                                                   int M, const F& tol,
                                                   int max_iterations) {
  if (zeros.empty()) return std::nullopt;
  const F z1 = zeros.front();
  const F least =
      least_exponent(zeros, M, z1, tol, max_iterations).value;
  // G(0) = 0 is below the least (every minimum is above 0), G(z_1) is
  // infinite: the predicate holds at 0 and fails at z_1.
  const std::pair<F, F> bracket = bisect_bracket(
      [&](const F& y) { return loss_exponent(zeros, M, y) < least; }, F(0), z1,
      [&](const F& lo, const F& hi) { return !(hi - lo > tol); }, max_iterations);
  if (bracket.second - bracket.first > tol) {
    throw Failure(FailureKind::kNoConvergence, "No stop-band edge found for the zeros");
  }
  return ImpliedStopband<F>{frequency_of_image(bracket.second), least};
}

}  // namespace zl

#endif  // ZLADDER_APPROX_IMPLIED_STOPBAND_H_

// The sensitivity of a ladder's insertion loss to its element values: the
// derivative dIL/d(ln x) of the loss in dB with respect to the logarithm of
// each element's value, from the analytic derivative of the chain product.
//
// The ladder is the product of one 2x2 chain matrix per branch, from the
// source end: a series arm of impedance Z is [[1, Z], [0, 1]], a shunt arm
// of admittance Y is [[1, 0], [Y, 1]]. With the terminations the loss is
// 20*log10|T| plus a constant, T = [1, Rs] * M1 * ... * Mn * e, e = (1, 1/RL)
// into a load, (1, 0) at an open end, (0, 1) at a short one. One pass from
// each end gives every prefix row l_k and suffix column r_k, and
// dT/d(ln x) = l_k * dM_k/d(ln x) * r_k for an element x of branch k, so
// that all the derivatives at one frequency cost about as much as the loss.
// Inside an arm the relative derivative g = d(ln Z)/d(ln x) is +1 for an
// inductor, -1 for a capacitor, and is carried up the arm's tree: through a
// series node g times Z_part/Z, through a parallel node g times Y_part/Y.
// Then dIL/d(ln x) = 20/ln(10) * Re(dT/d(ln x) / T).
//
// Elements are lossless here (their Q is not used): the figure is that of
// the ideal ladder, the one every candidate of a design is compared by.
#ifndef ZLADDER_DESIGN_SENSITIVITY_H_
#define ZLADDER_DESIGN_SENSITIVITY_H_

#include <cstddef>
#include <optional>
#include <vector>

#include "analysis/network.h"
#include "design/filter_masks.h"

namespace zl {

// dIL/d(ln x) in dB for every element (network order) at the angular
// frequency w (in the unit of the values: rad/s for farads and henries).
// Empty where the chain meets an arm exactly at resonance (a figure is not
// finite there). Bad input: a network that fails check_network, w not
// finite and above 0.
std::vector<double> loss_log_derivatives(const Network& net, double w);

// The frequencies (rad/s) the worst sensitivity is searched over: for each
// pass band of the masks, `points` midpoints of equal steps in w (in 1/w
// for a band up to infinity) and its finite edges above 0. points >= 1.
std::vector<double> sensitivity_grid(const FilterMasks& m, std::size_t points);

struct WorstSensitivity {
  double db_per_percent = 0;  // the largest |dIL/d(ln x)| / 100
  std::size_t element = 0;    // where it is reached
  double w = 0;
};

// The largest |dIL/d(ln x)| over the grid and the elements, in dB per
// percent of change of the element (a change of 1 % is 0.01 in ln x). A
// grid point where the chain is at a resonance is left out; none when every
// point is.
std::optional<WorstSensitivity> worst_sensitivity(const Network& net,
                                                  const std::vector<double>& w);

}  // namespace zl

#endif  // ZLADDER_DESIGN_SENSITIVITY_H_

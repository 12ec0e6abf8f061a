// The group delay of a ladder without a constant Q from its transfer
// function H = sigma / P (transient/ladder_transfer.h):
//   tau(w) = Re(P'(jx) / P(jx)) - Re(sigma'(jx) / sigma(jx)),  x = w / w_ref,
// divided by w_ref (the phase of H is arg sigma - arg P, and
// d arg F(jx) / dx = Re(F'(jx) / F(jx))). A factor common to sigma and P
// adds the same to both terms, so none need be removed. Each value comes
// with a bound on its rounding, from the size of the terms of the four
// Horner sums and the coefficients' own error. It is formed in double;
// where the bound is not below kRationalDelayTolerance of it (P of a
// band-pass cancels to some digits over its pass band), in long double;
// where that fails too, no value is given and the caller takes the
// chain's (analysis/response.h). Some 30 ns a point for a fifth-order
// ladder in double, against some 400 ns of the chain.
#ifndef ZLADDER_TRANSIENT_RATIONAL_DELAY_H_
#define ZLADDER_TRANSIENT_RATIONAL_DELAY_H_

#include <optional>
#include <vector>

#include "analysis/network.h"

namespace zl {

// 1e-11 relative: far below the figures' six digits.
inline constexpr double kRationalDelayTolerance = 1e-11;

class RationalDelay {
 public:
  // Bad input: the network's and ladder_transfer's refusals, a w_ref not
  // finite and above 0. A ladder with a constant Q (no rational H) gives
  // an evaluator that gives no value.
  RationalDelay(const Network& net, double w_ref);

  // tau(w) in s for w in rad/s, or none (see above).
  std::optional<double> at(double w);

 private:
  const Network* net_ = nullptr;
  std::vector<double> num_, den_;
  std::vector<long double> long_num_, long_den_;  // formed when first needed
  double w_ref_ = 1;
  bool rational_ = false;
};

}  // namespace zl

#endif  // ZLADDER_TRANSIENT_RATIONAL_DELAY_H_

// An equal-ripple low-pass design with finite zeros, realized through the
// library steps of MODES and REALIZ, and its closed-form loss: a reference
// ladder for the analysis with exact (56-bit) element values.
//
// With the zeros z_i (images, 0 < z_i < 1), M zeros at infinity and
// eps^2 = 10^(AMAX/10) - 1, the loss of the design is
//   w <= 1:  10 log10(1 + eps^2 cos^2(Phi)),
//            Phi = sum_i 2 atan(y/z_i) + M atan(y),  y = sqrt(1/w^2 - 1);
//   w > 1:   10 log10(1 + eps^2 cosh^2(G/2)),
//            G = sum_i 2 ln((z_i + z)/|z_i - z|) + M ln((1 + z)/(1 - z)),
//            z = sqrt(1 - 1/w^2);
// the second is the stop-band form of approx/loss_function.h, the first the
// same function on the imaginary z = j*y of the pass band.
#ifndef ZLADDER_TESTS_SUPPORT_ELLIPTIC_DESIGN_H_
#define ZLADDER_TESTS_SUPPORT_ELLIPTIC_DESIGN_H_

#include <string>
#include <vector>

#include "analysis/network.h"

namespace zl::test {

struct EqualRippleDesign {
  std::vector<std::string> zeros;  // images z_i as decimal text, removal order
  int M = 1;
  std::string amax;  // dB, decimal text
  std::string structure;  // section codes as REALIZ takes them
};

// The doubly terminated ladder of the design, normalized (1 ohm, edge 1
// rad/s), nodes assigned.
Network realize_design(const EqualRippleDesign& d);

// The closed-form loss above at w >= 0 (+infinity at a finite zero).
long double design_loss_db(const EqualRippleDesign& d, long double w);

// README's examples/elliptic5: zeros 0.9 and 0.7, one zero at infinity,
// 0.1 dB, structure 1,1,2.
EqualRippleDesign elliptic5();

}  // namespace zl::test

#endif  // ZLADDER_TESTS_SUPPORT_ELLIPTIC_DESIGN_H_

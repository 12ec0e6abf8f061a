// The approximation: from the requirements to the order, the finite zeros
// and the zeros at infinity of an equal-ripple low-pass filter, and the
// least loss it reaches in the stop band. Pure numerics, no I/O; the
// numeric steps run at 113 bits and every result is a Real113, rounded only
// when it is written.
//
// The kinds of design:
// - Elliptic (default): needs the stop-band edge WS. With no order, the
//   lowest order n = 2, 3, ... whose least stop-band loss reaches AMIN, with
//   M = 1 for an odd n and M = 2 for an even one (or the given M, then the
//   orders with n - M even), NZ = (n - M)/2 at most 9. M = 1 is the
//   elliptic function in closed form (elliptic_zeros.h); every other M the
//   solution of the equal-minima equations (equal_minima.h), M = 0 included
//   (its loss at infinity then counts among the minima).
// - Chebyshev: NZ = 0, M = n, orders 2 to 25.
// - Typed zeros: the zero frequencies as given, M zeros at infinity.
// The least stop-band loss is the least loss on [WS, infinity) (the limit at
// infinity included when M = 0); without WS there is none.
#ifndef ZLADDER_APPROX_APPROXIMATION_H_
#define ZLADDER_APPROX_APPROXIMATION_H_

#include <optional>
#include <string>
#include <vector>

#include "approx/requirements.h"
#include "common/real.h"

namespace zl {

struct ApproxDesign {
  int order = 0;              // n = 2 NZ + M
  int finite_zeros = 0;       // NZ
  int zeros_at_infinity = 0;  // M
  // The finite zeros in ascending frequency: normalized w = f/WP, their
  // images z = sqrt(1 - 1/w^2), and f in the unit of the edge (typed zeros
  // as typed).
  std::vector<Real113> omega;
  std::vector<Real113> z;
  std::vector<Real113> frequency;
  // The least loss on [WS, infinity) in dB, when WS is known.
  std::optional<Real113> min_stopband_loss_db;
  // min_stopband_loss_db >= AMIN; true when no AMIN is given.
  bool meets_loss = true;
  // What the caller should show besides the design, one line each: a fixed
  // order or typed zeros whose loss falls short of AMIN, a typed zero below
  // the stop-band edge.
  std::vector<std::string> warnings;
};

// The design for the requirements. Raises the kBadInput failure with a
// one-line message for every requirement that cannot be used (the checks of
// requirements.h, combinations that do not fit, and requirements that no
// allowed order meets: the message then tells what the best allowed design
// reaches), and kNoConvergence should the equal-minima search fail.
ApproxDesign approximate(const ApproxRequirements& req);

// What given zeros imply (implied_stopband.h): the lowest stop-band edge
// over the pass-band edge from which the loss never falls below its least
// value above the lowest zero, and that value in dB. `z`: the images of the
// finite zeros in (0, 1), in any order; empty when there is none.
struct ZerosStopband {
  Real113 edge_ratio;
  Real113 least_loss_db;
};
std::optional<ZerosStopband> stopband_of_zeros(std::vector<Real113> z, int M,
                                               const Real113& ripple_db);

}  // namespace zl

#endif  // ZLADDER_APPROX_APPROXIMATION_H_

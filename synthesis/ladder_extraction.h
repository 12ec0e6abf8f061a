// The ladder of given characteristic polynomials (transfer_polynomials.h):
// the input admittance of the terminated ladder and its expansion into
// elements, at 113 bits.
//
// The ladder is the pi form: first a shunt capacitor at the source. The
// transmission zeros at infinity are shunt capacitors and series inductors
// of a continued fraction; a finite zero w_k is a section of two steps,
// zero shifting: the shunt capacitor before it takes only part of the pole
// of the admittance Y at infinity, so much that what remains vanishes at
// j w_k, and then the pole of 1/Y at j w_k is removed whole as a parallel
// L-C tank in the line (resonant at w_k). The finite zeros come first, in
// the removal order, and the all-pole rest last: the structure of the
// equal-ripple ladders (design/ladder_synthesis.h), whose element names it
// also uses: slot k (from the source, from 1) is "C<k>", "L<k>", or the tank
// "C<k>" with "L<k>".
//
// Doubly terminated: Y = (E + F)/(E - F) at the source (1 ohm), F's sign
// that of E's leading coefficient (so that Y has the pole at infinity of the
// first capacitor); the expansion ends in a constant, the load, which must
// agree with the one the polynomials imply at w = 0, (E(0) - F(0))/(E(0) +
// F(0)). Singly terminated (1-ohm source, no load): Y is the ratio of the
// parts of E, the one of higher degree over the other: odd order Od(E)/Ev(E)
// with the far end open after a last capacitor, even order Ev(E)/Od(E) with
// the far end shorted after a last inductor; F is not used.
//
// The steps run in twice the precision of Real113 (WorkReal,
// spectral_factors.h); doubly terminated, E is formed again from F and P in
// it. Every result is checked before it is returned: each element must be
// above 0, and the loss of the ladder itself with the values rounded to
// Real113, computed in WorkReal, must equal the loss of the polynomials to
// kSelfCheckDb at frequencies across the pass band, the transition, the
// stop band and beside every zero: a ladder that the precision does not
// carry is refused, never returned wrong.
#ifndef ZLADDER_SYNTHESIS_LADDER_EXTRACTION_H_
#define ZLADDER_SYNTHESIS_LADDER_EXTRACTION_H_

#include <optional>
#include <string>
#include <vector>

#include "analysis/network.h"
#include "common/real.h"
#include "synthesis/spectral_factors.h"
#include "synthesis/transfer_polynomials.h"

namespace zl {

struct GeneralLadderRequest {
  TransferPolynomials tf;
  bool doubly_terminated = true;  // false: 1-ohm source, no load
  // The finite zeros by number, 1 for the lowest frequency, in the order of
  // their sections from the source end: a permutation of 1..NZ. Empty: the
  // classical order, and should it give an element not above 0, every other
  // order (up to kMaxRemovalOrders of them) until one gives a ladder.
  std::vector<int> removal;
  // E and F at the working precision in closed form (classical_modes.h),
  // agreeing to its last bits, for the doubly terminated expansion: they
  // stand for tf.E and tf.F (F's sign is the expansion's own). None: E is
  // formed again from F and P by the root search.
  std::optional<Polynomial<WorkReal>> E_work, F_work;
};

struct GeneralLadder {
  // Normalized: source 1 ohm, edge 1 rad/s; far end a load of load_ratio
  // ohms (doubly terminated) or open/short (singly), nodes assigned.
  Network network;
  std::vector<Real113> values;         // in the order of network.elements
  std::optional<Real113> load_ratio;   // RL/RS, doubly terminated only
  std::vector<Real113> zeros;          // finite transmission zeros, ascending
  std::vector<int> removal;            // as used
  Real113 self_check_db;               // the largest loss difference checked
  std::vector<std::string> notes;      // what was chosen on the user's behalf
};

// The highest order expanded: the order that the working precision is
// shown to carry for every response with a margin of many digits (README,
// "The general synthesis"; tests/synthesis/conditioning_test.cpp), the
// orders of the interactive programs.
inline constexpr int kMaxGeneralOrder = 25;
// The loss difference the self-check allows, in dB.
inline constexpr double kSelfCheckDb = 1e-10;
// The most removal orders tried when none is given.
inline constexpr int kMaxRemovalOrders = 720;

// The classical removal order of nz zeros (numbers in ascending frequency):
// the lowest in the middle, the others alternately after and before it;
// 1..5 give 5,3,1,2,4.
std::vector<int> classical_zero_order(int nz);

// Refused (zl::Failure, bad input, one line): an order (degree of E) above
// kMaxGeneralOrder, polynomials that do not
// describe a pi ladder (no transmission zero at infinity, a zero at w = 0 or
// off the axis, E not of degree 1 or more), a removal that is no permutation
// of 1..NZ, an element not above 0 (which element, with which removal order),
// a ladder that fails the self-check. "No convergence" from the root search.
GeneralLadder extract_ladder(const GeneralLadderRequest& request);

}  // namespace zl

#endif  // ZLADDER_SYNTHESIS_LADDER_EXTRACTION_H_

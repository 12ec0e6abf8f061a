// The transfer function of a terminated ladder as a ratio of polynomials in
// the complex frequency s, for its natural frequencies and residues.
//
// The chain of analysis/ladder_chain.h is formed on polynomials instead of
// numbers: every arm is an impedance N(s)/D(s), the far end's quantity is 1,
// a series arm maps (V, I) to (D V + N I, D I) and a shunt arm to
// (N V, D V + N I), sigma collecting the factors (D of every series arm, N
// of every shunt arm). The transfer function is then
//   H(s) = sigma(s) / P(s),  P = V + Rs I  (P = V for an ideal voltage
// source), the output voltage (or, into a short end, Rs times the output
// current) over the source voltage. Every element's immittance has
// coefficients of one sign (sL + r, sC + g), and the chain only adds and
// multiplies them, so every coefficient of sigma and P is a sum of positive
// terms: it is formed to the working precision, with no cancellation,
// whatever the order.
//
// The polynomials are in the normalized variable p = s / w_ref at the
// impedance level of the source (of the load for an ideal voltage source),
// so that their coefficients stay near 1 for any edge and ohm level.
#ifndef ZLADDER_TRANSIENT_LADDER_TRANSFER_H_
#define ZLADDER_TRANSIENT_LADDER_TRANSFER_H_

#include <vector>

#include "analysis/network.h"
#include "common/real.h"
#include "common/polynomial.h"
#include "common/real_traits.h"

namespace zl {

// How the loss of a finite Q becomes a circuit in time: an element of
// constant Q (Element::loss_w = 0) has no rational impedance (wL/Q grows
// with the frequency, at every frequency), so its loss resistor is fixed
// at constant_q_w, as a resistor measured there; an element with loss_w > 0
// keeps its own.
struct TransferScale {
  double w_ref = 1;          // rad/s per unit of p; finite, above 0
  double constant_q_w = 1;   // rad/s; finite, above 0
};

struct LadderTransfer {
  Polynomial<Real113> numerator, denominator;  // sigma and P, in p
  double w_ref = 1;
};

// The transfer function of `net` (checked by check_network first). A common
// power of p in both polynomials (a path through series capacitors into an
// open end, say) is removed. Bad input: the network's check, a scale not
// finite and above 0, a transfer function that is zero or has no finite
// natural frequency (no reactive element on the path), or one that grows
// without bound in s (never for a ladder with a resistive source or load).
LadderTransfer ladder_transfer(const Network& net, const TransferScale& scale);

// The chain's polynomials as formed: sigma, P and the N and D of every arm,
// no common factor removed.
template <class T>
struct ChainPolynomials {
  Polynomial<T> num, den;
  std::vector<Polynomial<T>> arm_polys;
};

// Those polynomials in double or long double (T), for the group delay (in
// which a factor common to sigma and P cancels, so that none need be
// found). Every coefficient is a sum of positive terms, so each is within a
// relative (number of elements + 4) units of T's roundoff of the exact one.
// Bad input: as ladder_transfer's, the checks of the network and the scale.
template <class T>
ChainPolynomials<T> transfer_polynomials(const Network& net, const TransferScale& scale);

}  // namespace zl

#endif  // ZLADDER_TRANSIENT_LADDER_TRANSFER_H_

// The characteristic polynomials of a lossless ladder between resistive
// terminations, and how each is found from the others.
//
// Normalized: pass-band edge 1 rad/s, source 1 ohm. With X*(s) = X(-s):
//   S21(s) = P(s)/E(s)   the transmission: |S21(jw)|^2 is the transducer
//                        gain P_load/P_available, the factor
//                        4 Rs RL/(Rs + RL)^2 of unequal loads included in P;
//   S11(s) = F(s)/E(s)   the reflection at the source;
//   E E* = F F* + P P*   (Feldtkeller), E strictly Hurwitz.
// P is even (its zeros, the transmission zeros, on the j-omega axis in
// conjugate pairs) and of lower degree than E: the difference of the degrees
// is the number of transmission zeros at infinity. The characteristic
// function is K = F/P, the loss 10 log10(1 + |K(jw)|^2).
#ifndef ZLADDER_SYNTHESIS_TRANSFER_POLYNOMIALS_H_
#define ZLADDER_SYNTHESIS_TRANSFER_POLYNOMIALS_H_

#include <vector>

#include "common/real.h"
#include "common/polynomial.h"

namespace zl {

template <class R>
struct BasicTransferPolynomials {
  Polynomial<R> E, F, P;
};
using TransferPolynomials = BasicTransferPolynomials<Real113>;

// Which root of each pair +-s0 of F F* goes into F. Minimum phase: the one
// with real part below 0 (the input impedance then has no right-half-plane
// zero); roots on the j-omega axis are double in F F* and go in once each.
enum class RootChoice { kMinimumPhase, kMaximumPhase };

// E from the left-half-plane roots of F F* + P P* (the characteristic
// function K = F/P given: Butterworth, Chebyshev, elliptic, Legendre,
// inverse Chebyshev), with the leading coefficient that makes E E* equal to
// it; F and P are returned as given. Refused (bad input, one line): F or P
// zero, P not even, F F* + P P* not positive on the axis (a root on it), the
// degrees beyond kMaxPolynomialDegree. "No convergence" from the root search.
TransferPolynomials from_characteristic(const Polynomial<Real113>& F,
                                        const Polynomial<Real113>& P);

// F from the roots of E E* - P P* (the transmission S21 = P/E given: Bessel),
// chosen as `choice` says, its sign that of E's leading coefficient. Refused
// (bad input): E not of higher degree than P, E not strictly Hurwitz (a
// root with real part at least 0), E E* - P P* negative somewhere on the
// axis (|S21| above 1).
TransferPolynomials from_transmission(const Polynomial<Real113>& E,
                                      const Polynomial<Real113>& P,
                                      RootChoice choice = RootChoice::kMinimumPhase);

// A spectral factor X of an even polynomial Q = X X* that is not negative
// on the j-omega axis (F from F F*, for a response given by |K|^2 alone):
// its roots chosen as `choice` says (those on the axis, double in Q, once
// each), its leading coefficient above 0. Refused (bad input): Q zero, not
// even, or negative somewhere on the axis.
Polynomial<Real113> spectral_factor(const Polynomial<Real113>& Q,
                                    RootChoice choice = RootChoice::kMinimumPhase);

// |S21(jw)|^2 = |P(jw)|^2 / |E(jw)|^2, the transducer gain of the doubly
// terminated ladder; and the loss 10 log10 of its inverse, in dB (as
// 10/ln 10 times the natural logarithm at the precision of R).
template <class R>
R transducer_gain(const BasicTransferPolynomials<R>& tf, const R& w) {
  return evaluate_jw(tf.P, w).norm() / evaluate_jw(tf.E, w).norm();
}
Real113 insertion_loss_db(const TransferPolynomials& tf, const Real113& w);

// The same with the gain at w = 0 taken as 1: the loss of the singly
// terminated ladder (resistive source, open or shorted far end) against the
// source straight at that end.
Real113 singly_terminated_loss_db(const TransferPolynomials& tf, const Real113& w);

// The finite transmission zeros: the w_k > 0 with P(j w_k) = 0, ascending
// (from the roots of P in w^2, which must be real and above 0: else bad
// input).
std::vector<Real113> transmission_zeros(const Polynomial<Real113>& P);

}  // namespace zl

#endif  // ZLADDER_SYNTHESIS_TRANSFER_POLYNOMIALS_H_

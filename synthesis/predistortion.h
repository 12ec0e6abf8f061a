// Predistortion for finite Q: the lossless ladder that, built of parts of
// uniform dissipation, has the response of a given all-pole function.
//
// Uniform dissipation d (normalized to the pass-band edge, 1 rad/s): every
// inductor has a series resistance d L, every capacitor a conductance d C
// across it, so that every immittance s L + d L = (s + d) L and s C + d C =
// (s + d) C is the lossless one at s + d. The lossy ladder's transmission
// is then the lossless one's, shifted: S21_lossy(s) = S21(s + d). For the
// lossy ladder to have k times the asked transmission P/E, the lossless one
// must have S21(p) = k P / E(p - d): the poles of E moved right by d.
//
//  - The poles must stay in the left half plane: d below the least |Re| of
//    E's roots, else there is no such ladder (the Q too low for the order).
//  - The transmission zeros move too: a finite zero j w_k goes to d + j w_k,
//    off the axis, which no ladder of L and C has; so only all-pole
//    functions (P a constant, every zero at infinity) are predistorted.
//  - A doubly terminated lossless ladder has |S21(jw)| <= 1, while E(p - d)
//    is smaller on the axis than E(p) is: k is the largest gain that keeps
//    |k P / E(jw - d)| at most 1 at every w (its peak just below 1, so that
//    E E* - k^2 P P* stays positive and F is a simple spectral factor). The
//    lossy response is then the asked shape with the flat loss 20 log10(1/k).
//
// With unequal dissipations of the two kinds (Q_L != Q_C) no exact shift
// exists; the classical choice takes the mean, d = (d_L + d_C)/2, and the
// rest, (d_L - d_C)/2 of opposite sign on the two kinds, stays as a
// deviation of the shape, which the caller measures.
#ifndef ZLADDER_SYNTHESIS_PREDISTORTION_H_
#define ZLADDER_SYNTHESIS_PREDISTORTION_H_

#include "common/real.h"
#include "synthesis/transfer_polynomials.h"

namespace zl {

struct Predistortion {
  TransferPolynomials tf;  // of the lossless ladder: E(p - d), k P, F
  Real113 gain;            // k
  Real113 flat_loss_db;    // 20 log10(1/k), above 0
  // The largest d that the function takes (the least |Re| of its poles):
  // the Q of parts of equal Q must be above 1 / max_dissipation.
  Real113 max_dissipation;
};

// The peak of |S21|^2 is kept this far below 1 (relative): F F* = E E* -
// k^2 P P* then has no double root on the axis, and the flat loss is some
// 4e-18 dB above the exact one.
inline constexpr int kPeakMarginBits = 60;

// The predistorted polynomials of `shape` (E Hurwitz, P a constant: an
// all-pole function between equal or unequal terminations, as
// from_characteristic or from_transmission give it) for the dissipation d.
// Refused (bad input, one line naming the quantity): d not above 0, P not a
// constant (finite transmission zeros), and a d at or above the least |Re|
// of E's roots (naming the order, the pole and the Q needed).
Predistortion predistort(const TransferPolynomials& shape, const Real113& d);

}  // namespace zl

#endif  // ZLADDER_SYNTHESIS_PREDISTORTION_H_

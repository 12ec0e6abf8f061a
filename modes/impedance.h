// The polynomials of the input impedance, in y = z^2 with z^2 = 1 + 1/s^2.
//
// D(s) = s^ORDER * P(z^2) + s^(ORDER-1) * R(z^2) has exactly the natural
// modes as zeros; F(s) = s^ORDER * Q(z^2) is the reflection polynomial,
// scaled so that F(s)/D(s) tends to 1 as s grows without bound.
// D is built as a product of one factor S2*s^2 + S1*s + 1 per complex pair
// and, for an odd order, UR*s + 1 for the real mode; every partial product
// of total degree d is carried as the pair (P, R) standing for
// s^d * P(z^2) + s^(d-1) * R(z^2), so that 1/s^2 = z^2 - 1 turns each
// multiplication into one on polynomials in z^2.
#ifndef ZLADDER_MODES_IMPEDANCE_H_
#define ZLADDER_MODES_IMPEDANCE_H_

#include <array>
#include <string>

#include "common/failure.h"
#include "common/int_power.h"
#include "common/real.h"
#include "modes/mode_polynomial.h"
#include "modes/root_finder.h"

namespace zl {

template <class T>
struct ImpedancePolynomials {
  Count NQ = 0, EVEN = 0;
  // P, Q: 0..NQ; R: 0..NQ-1 for an even ORDER, 0..NQ for an odd one. For an
  // even ORDER P(NQ) = RIPFAC, for an odd one R(NQ) = 1; Q sums to what P
  // sums to (up to rounding). Entries above these stay 0.
  std::array<T, kModesSize> P{}, Q{}, R{};
};

// Builds P, Q and R from the mode polynomial `mp` (for ORDER, EVEN, RIPFAC,
// EEVEN) and its factors `f` (NQ, QE1, QE0, ZR). Refused as bad input unless
// ORDER lies in 2..25 and f.NQ = ORDER/2. Nothing is checked before use: a
// negative square-root argument or a zero divisor gives "Illegal function
// call" or "Division by zero", reported in the step "IMPEDANCE".
template <class T>
ImpedancePolynomials<T> build_impedance(const ModePolynomial<T>& mp,
                                        const Factors<T>& f) {
  return in_step("IMPEDANCE", [&] {
    const int order = mp.ORDER;
    if (order < 2 || order > kModesSize - 1 || f.NQ != order / 2 ||
        mp.EVEN != 1 - order % 2) {
      raise_bad_input("The impedance of order " + std::to_string(order) +
                      " cannot be built from these factors");
    }
    const int nq = f.NQ;
    std::array<T, kModesSize> S2{}, SG{}, S1{};
    for (int j = 1; j <= nq; ++j) {
      S2[j] = sqrt((f.QE1[j] + f.QE0[j]) + T(1));
      SG[j] = (f.QE1[j] + f.QE0[j]) / (T(1) + S2[j]);
      S1[j] = sqrt((SG[j] * (SG[j] - f.QE1[j]) + f.QE0[j]) / S2[j]);
    }

    ImpedancePolynomials<T> z;
    z.NQ = f.NQ;
    z.EVEN = mp.EVEN;
    std::array<T, kModesSize>& P = z.P;
    std::array<T, kModesSize>& R = z.R;

    // The first pair: s^2 * (SG + z^2) + s * S1.
    P[0] = SG[1];
    P[1] = T(1);
    R[0] = S1[1];

    // Times s^2 * (c + z^2) + s * d: P has the degree k-1 and R the degree
    // k-2 on entry, k and k-1 on exit.
    for (int k = 2; k <= nq; ++k) {
      const T& c = SG[k];
      const T& d = S1[k];
      std::array<T, kModesSize> NP{}, NR{};
      NP[0] = c * P[0] - d * R[0];
      for (int i = 1; i <= k - 2; ++i) {
        NP[i] = (P[i - 1] + c * P[i]) + d * (R[i - 1] - R[i]);
      }
      NP[k - 1] = (P[k - 2] + c * P[k - 1]) + d * R[k - 2];
      NP[k] = P[k - 1];
      NR[0] = c * R[0] + d * P[0];
      for (int i = 1; i <= k - 2; ++i) {
        NR[i] = (R[i - 1] + c * R[i]) + d * P[i];
      }
      NR[k - 1] = R[k - 2] + d * P[k - 1];
      for (int i = 0; i <= k; ++i) P[i] = NP[i];
      for (int i = 0; i <= k - 1; ++i) R[i] = NR[i];
    }

    if (mp.EVEN == 0) {
      // Times UR * s + 1, the real mode at s = -1/UR: both parts end with
      // the degree NQ.
      const T UR = sqrt(int_power(f.ZR, 2) - T(1));
      const int n = nq;
      std::array<T, kModesSize> NP{}, NR{};
      NP[n] = P[n] * UR + R[n - 1];
      for (int i = 1; i <= n - 1; ++i) NP[i] = (P[i] * UR - R[i]) + R[i - 1];
      NP[0] = P[0] * UR - R[0];
      NR[n] = P[n];
      for (int i = 0; i <= n - 1; ++i) NR[i] = P[i] + R[i] * UR;
      for (int i = 0; i <= n; ++i) {
        P[i] = NP[i];
        R[i] = NR[i];
      }
    } else {
      // The level of an even order: D(0) = RIPFAC.
      for (int i = 0; i <= nq; ++i) P[i] = P[i] * mp.RIPFAC;
      for (int i = 0; i <= nq - 1; ++i) R[i] = R[i] * mp.RIPFAC;
    }

    // F from the even part of E, with Q(1) = P(1): F/D -> 1 as s -> oo.
    T SP = T(0);
    T SE = T(0);
    for (int i = 0; i <= nq; ++i) SP = SP + P[i];
    for (int i = 0; i <= nq; ++i) SE = SE + mp.EEVEN[i];
    const T QSCALE = SP / SE;
    for (int i = 0; i <= nq; ++i) z.Q[i] = mp.EEVEN[i] * QSCALE;
    return z;
  });
}

}  // namespace zl

#endif  // ZLADDER_MODES_IMPEDANCE_H_

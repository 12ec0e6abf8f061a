// The mode polynomial: the polynomial in z whose roots are the natural modes
// of the filter, with z^2 = 1 + 1/s^2 and s the complex frequency normalized
// to the pass-band edge.
//
// A finite transmission zero is given by its image in z, a number between 0
// and 1; a zero at infinity has the image 1. E(z) is the product of one
// linear factor z + ZLIST(k) per transmission-zero image (each finite zero
// twice), and MP is proportional to RIPFAC * (even part of E) + (odd part of
// E), scaled so that it is monic.
#ifndef ZLADDER_MODES_MODE_POLYNOMIAL_H_
#define ZLADDER_MODES_MODE_POLYNOMIAL_H_

#include <array>
#include <string>

#include "common/failure.h"
#include "common/real.h"
#include "common/ripple_factor.h"

namespace zl {

// Every list of the natural-mode program has the indices 0 to 25, so no
// order above 25 can be held.
constexpr int kModesSize = 26;

template <class T>
struct ModePolynomial {
  Count ORDER = 0;  // 2 * NZ + M
  Count EVEN = 0;   // 1 for an even ORDER, 0 for an odd one
  // ZLIST(1..ORDER): the constants of the linear factors of E, the finite
  // zeros twice each in removal order, then M ones.
  std::array<T, kModesSize> ZLIST{};
  std::array<T, kModesSize> EZ{};     // E(z), 0..ORDER, lowest power first
  std::array<T, kModesSize> EEVEN{};  // EEVEN(i) = EZ(2i), 0..ORDER/2
  std::array<T, kModesSize> MP{};     // 0..ORDER, MP(ORDER) = 1
  T RIPFAC;                           // sqrt(10^(AMAX/10))
};

// Forms the mode polynomial of NZ finite zeros ZEROS(1..NZ), already in
// removal order, and M zeros at infinity, for a pass-band ripple of AMAX
// decibels. Refused (bad input) unless NZ >= 0, M >= 0 and the order
// 2*NZ + M lies in 2..25, the orders the product and the lists can hold.
// Arithmetic failures are reported in the step "MODE POLYNOMIAL".
template <class T>
ModePolynomial<T> build_mode_polynomial(const std::array<T, kModesSize>& ZEROS,
                                        Count NZ, Count M, const T& AMAX) {
  return in_step("MODE POLYNOMIAL", [&] {
    if (NZ < 0 || M < 0) {
      raise_bad_input("The numbers of transmission zeros must not be negative");
    }
    // Formed in int: 2 * NZ + M can exceed the range of a Count.
    const int order = 2 * static_cast<int>(NZ) + static_cast<int>(M);
    if (order < 2 || order > kModesSize - 1) {
      raise_bad_input("The order " + std::to_string(order) +
                      " is outside 2 to " + std::to_string(kModesSize - 1));
    }
    ModePolynomial<T> r;
    r.ORDER = static_cast<Count>(order);
    const int n = order;

    for (int i = 1; i <= NZ; ++i) {
      r.ZLIST[2 * i - 1] = ZEROS[i];
      r.ZLIST[2 * i] = ZEROS[i];
    }
    for (int i = 2 * NZ + 1; i <= n; ++i) r.ZLIST[i] = T(1);

    // E as a product, one factor z + a at a time; the new coefficients
    // replace the old ones only once all are formed.
    std::array<T, kModesSize>& E = r.EZ;
    E[0] = r.ZLIST[1] * r.ZLIST[2];
    E[1] = r.ZLIST[1] + r.ZLIST[2];
    E[2] = T(1);
    for (int J = 2; J <= n - 1; ++J) {
      const T& a = r.ZLIST[J + 1];
      std::array<T, kModesSize> next{};
      next[0] = a * E[0];
      for (int i = 1; i <= J - 1; ++i) next[i] = E[i - 1] + E[i] * a;
      next[J] = E[J - 1] + a;
      next[J + 1] = T(1);
      for (int i = 0; i <= J + 1; ++i) E[i] = next[i];
    }

    for (int i = 0; i <= n / 2; ++i) r.EEVEN[i] = E[2 * i];

    r.RIPFAC = ripple_factor(AMAX);
    r.EVEN = static_cast<Count>(1 - (n - 2 * (n / 2)));

    r.MP = E;
    if (r.EVEN == 0) {
      for (int i = 0; i <= n - 1; i += 2) r.MP[i] = r.RIPFAC * r.MP[i];
    } else {
      for (int i = 1; i <= n - 1; i += 2) r.MP[i] = r.MP[i] / r.RIPFAC;
    }
    return r;
  });
}

}  // namespace zl

#endif  // ZLADDER_MODES_MODE_POLYNOMIAL_H_

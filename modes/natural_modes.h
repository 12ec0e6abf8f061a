// The natural modes in the complex frequency s, from the factors of the mode
// polynomial in z (s^2 = 1/(z^2 - 1)).
//
// Each quadratic factor stands for a complex pair of modes; the one in the
// second quadrant is kept, at s = -MREAL + j*MIMAG. For an odd order the
// real root gives one more, real mode. Values are normalized to the
// pass-band edge.
#ifndef ZLADDER_MODES_NATURAL_MODES_H_
#define ZLADDER_MODES_NATURAL_MODES_H_

#include <array>
#include <string>

#include "common/failure.h"
#include "common/int_power.h"
#include "common/real.h"
#include "modes/mode_polynomial.h"
#include "modes/root_finder.h"

namespace zl {

template <class T>
struct NaturalModes {
  Count ROWS = 0;  // NQ + ODD
  // Rows 1..ROWS: rows 1..NQ belong to the quadratic factors in their order,
  // row NQ + 1 to the real root of an odd ORDER (with MIMAG = 0).
  // MFREQ = sqrt(MREAL^2 + MIMAG^2), the distance from the origin;
  // MQ = (MFREQ / MREAL) * 0.5, the Q of the mode.
  std::array<T, kModesSize> MREAL{}, MIMAG{}, MFREQ{}, MQ{};
};

// Converts the factors of a mode polynomial of order ORDER (2..25, with
// f.NQ = ORDER/2; anything else is refused as bad input). No value is
// checked before use: a factor with real roots or a real root with |ZR| < 1
// gives "Illegal function call", a mode on the imaginary axis or |ZR| = 1
// "Division by zero", reported in the step "NATURAL MODES".
template <class T>
NaturalModes<T> convert_modes(const Factors<T>& f, Count ORDER) {
  return in_step("NATURAL MODES", [&] {
    if (ORDER < 2 || ORDER > kModesSize - 1 || f.NQ != ORDER / 2) {
      raise_bad_input("The factors of order " + std::to_string(ORDER) +
                      " cannot be converted");
    }
    const int nq = f.NQ;
    const int odd = ORDER % 2;
    const T half = ldexp(T(1), -1);
    const T quarter = ldexp(T(1), -2);
    NaturalModes<T> m;
    m.ROWS = static_cast<Count>(nq + odd);

    // z = -h + j*w is a root of z^2 + QB*z + QC; re + j*im = 1/(z^2 - 1);
    // MREAL and MIMAG are the magnitudes of the parts of its square root.
    for (int j = 1; j <= nq; ++j) {
      const T h = f.QB[j] * half;
      const T w = sqrt(f.QC[j] - int_power(f.QB[j], 2) * quarter);
      const T h2 = int_power(h, 2);
      const T w2 = int_power(w, 2);
      const T X = (h2 - w2) - T(1);
      const T D = int_power(X, 2) + (h2 * w2) * T(4);
      const T re = X / D;
      const T im = ((h * w) / D) * T(2);
      const T im2 = int_power(im, 2);
      const T r = sqrt(im2 + int_power(re, 2));
      const T t = re + r;
      const T u = im2 + int_power(t, 2);
      m.MREAL[j] = sqrt((int_power(t, 2) * r) / u);
      m.MIMAG[j] = sqrt((im2 * r) / u);
    }
    if (odd != 0) {
      m.MREAL[nq + 1] = sqrt(T(1) / (int_power(f.ZR, 2) - T(1)));
    }

    // The Q of every row first, then the zero frequencies.
    for (int i = 1; i <= m.ROWS; ++i) {
      m.MQ[i] = (sqrt(int_power(m.MREAL[i], 2) + int_power(m.MIMAG[i], 2)) /
                 m.MREAL[i]) *
                half;
    }
    for (int i = 1; i <= m.ROWS; ++i) {
      m.MFREQ[i] = sqrt(int_power(m.MREAL[i], 2) + int_power(m.MIMAG[i], 2));
    }
    return m;
  });
}

}  // namespace zl

#endif  // ZLADDER_MODES_NATURAL_MODES_H_

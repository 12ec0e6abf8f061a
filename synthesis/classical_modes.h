// The natural modes (the roots of E) of the Butterworth and Chebyshev
// responses in closed form, and E from them, at the working precision.
//
// With the pass-band edge 1 rad/s and K = F/P, P = 1:
//   Butterworth  F = eps s^n:          s_k = eps^(-1/n) (-sin t_k + j cos t_k)
//   Chebyshev    F = eps T_n(s/j) j^n: s_k = -sinh(a) sin t_k + j cosh(a) cos t_k,
//                                      a = asinh(1/eps)/n
// t_k = (2k - 1) pi/(2n), k = 1..n: the left-half-plane roots of
// F F* + P P*, whose Hurwitz factor E has the leading coefficient of F in
// magnitude. Formed from sin, cos, sinh and cosh at 226 bits, each correct
// to a few units of its last place, they replace two root searches of
// degree 2n at 226 bits and one of degree n at 113 (most of the time of a
// flat design). F is formed again at 226 bits from eps (T_n's whole
// coefficients are exact), so that E and F agree to the working
// precision's last bits, as the expansion of E - F needs (ladder_extraction.h).
// Both are checked before they are used: F against the F given (to 2^-100
// of its largest coefficient: the given one is rounded to 113 bits), and
// E E* against F F* + P P* (to 2^-200 of the magnitude of each
// coefficient's terms); else there is no
// closed form (the polynomials are not the classical ones).
#ifndef ZLADDER_SYNTHESIS_CLASSICAL_MODES_H_
#define ZLADDER_SYNTHESIS_CLASSICAL_MODES_H_

#include <optional>
#include <vector>

#include "common/complex.h"
#include "common/polynomial.h"
#include "common/real.h"
#include "synthesis/spectral_factors.h"
#include "synthesis/transfer_polynomials.h"

namespace zl {

enum class ClassicalKind { kButterworth, kChebyshev };

struct ClassicalModes {
  ClassicalKind kind = ClassicalKind::kButterworth;
  WorkReal eps;                          // of |K|^2 = |F/P|^2 (see above)
  std::vector<Complex<WorkReal>> modes;  // the roots of E, left half plane
  Polynomial<WorkReal> E;                // |lead F| prod (s - s_k)
  Polynomial<WorkReal> F;                // the F given, at 226 bits
};

// The modes and E of the order-n response of `kind` whose reflection
// polynomial is F (degree n, its leading coefficient eps, or eps 2^(n-1)
// for Chebyshev) and P = 1; none when F and P are not of that form (the
// check above fails) or n is not 1 to kMaxGeneralOrder.
std::optional<ClassicalModes> classical_modes(ClassicalKind kind, const Polynomial<Real113>& F,
                                              const Polynomial<Real113>& P);

// The reflection polynomial F' of the same E between a source and a load
// that the function does not imply, |S21|^2 = g |P/E|^2 (0 < g < 1):
// F' F'* = E E* - g P P* = F F* + (1 - g) P P*, the Hurwitz factor of the
// function of eps / sqrt(1 - g) with F's leading coefficient in magnitude
// (minimum phase), or its mirror, every root -s (maximum phase); at 226
// bits, so that E - F' keeps its digits as E - F does.
Polynomial<WorkReal> unequal_reflection(const ClassicalModes& m, const WorkReal& g,
                                        RootChoice choice);

}  // namespace zl

#endif  // ZLADDER_SYNTHESIS_CLASSICAL_MODES_H_

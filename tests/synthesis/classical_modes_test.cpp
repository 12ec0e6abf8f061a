// The closed-form modes and E of the Butterworth and Chebyshev responses
// against the general root search at 226 bits (spectral_factors.h) of the
// same F, over orders 1 to 25, several edge losses and ripples: E's
// coefficients agree to 2^-150 of E's largest, each mode is a root of the
// searched E to 2^-150 of its terms, and the closed form's F is the given
// one to 2^-93 (1e-28) of its largest coefficient (the given F is rounded to 113
// bits). Polynomials that are not the classical ones (an elliptic function,
// an F off by one part in 10^20) get no closed form.
#include "synthesis/classical_modes.h"

#include <gtest/gtest.h>

#include <string>

#include "approx/response_polynomials.h"
#include "design/option_values.h"
#include "synthesis/spectral_factors.h"
#include "tests/support/unoptimized.h"

namespace zl {
namespace {

using W = WorkReal;

Polynomial<Real113> poly(const Coefficients& c) { return Polynomial<Real113>(c).trim(); }

W largest(const Polynomial<W>& p) {
  W m(0);
  for (const W& x : p.c) m = abs(x) > m ? abs(x) : m;
  return m;
}

void expect_closed_form_is_the_search(ClassicalKind kind, const CharacteristicPolynomials& c,
                                      const std::string& what) {
  const Polynomial<Real113> F = poly(c.F), P = poly(c.P);
  const auto closed = classical_modes(kind, F, P);
  ASSERT_TRUE(closed.has_value()) << what;
  const Polynomial<W> given = converted<W>(F);
  ASSERT_EQ(closed->F.degree(), given.degree()) << what;
  for (std::size_t k = 0; k < given.c.size(); ++k) {
    EXPECT_LE(abs(closed->F.c[k] - given.c[k]), ldexp(largest(given), -93)) << what;
  }
  const Polynomial<W> searched = hurwitz_factor(closed->F, converted<W>(P));
  ASSERT_EQ(closed->E.degree(), searched.degree()) << what;
  const W tol = ldexp(largest(searched), -150);
  for (std::size_t k = 0; k < searched.c.size(); ++k) {
    EXPECT_LE(abs(closed->E.c[k] - searched.c[k]), tol) << what << " coefficient " << k;
  }
  // Every closed-form mode is a root of the searched E: |E(s_k)| small
  // against the sum of the terms' magnitudes.
  for (const Complex<W>& m : closed->modes) {
    EXPECT_LT(m.re, W(0)) << what;
    Complex<W> v;
    W scale(0), power(1);
    const W r = sqrt(m.re * m.re + m.im * m.im);
    for (std::size_t k = searched.c.size(); k-- > 0;) v = v * m + Complex<W>(searched.c[k]);
    for (const W& x : searched.c) scale = scale + abs(x) * power, power = power * r;
    EXPECT_LE(sqrt(v.re * v.re + v.im * v.im), ldexp(scale, -150)) << what;
  }
}

TEST(ClassicalModes, ButterworthAndChebyshevAreTheRootSearchs) {
  const int step = test::sample_size(1, 6);
  for (int n = 1; n <= 25; n += step) {
    for (const char* loss : {"3.0102999566398119521373889472449302676818988146210854131", "0.5", "10"}) {
      expect_closed_form_is_the_search(
          ClassicalKind::kButterworth,
          butterworth_polynomials(n, real_option<Real113>("loss", loss)),
          "Butterworth " + std::to_string(n) + " at " + loss + " dB");
    }
    for (const char* ripple : {"0.0001", "0.1", "1", "3"}) {
      expect_closed_form_is_the_search(
          ClassicalKind::kChebyshev,
          equal_ripple_polynomials({}, n, real_option<Real113>("ripple", ripple)),
          "Chebyshev " + std::to_string(n) + " at " + ripple + " dB");
    }
  }
}

TEST(ClassicalModes, OtherPolynomialsHaveNone) {
  const CharacteristicPolynomials cheb =
      equal_ripple_polynomials({}, 7, real_option<Real113>("ripple", "0.1"));
  // Butterworth's form asked of a Chebyshev function.
  EXPECT_FALSE(classical_modes(ClassicalKind::kButterworth, poly(cheb.F), poly(cheb.P)));
  // One coefficient off by a part in 10^20.
  Coefficients f = cheb.F;
  f[1] = f[1] * (Real113(1) + real_option<Real113>("x", "1e-20"));
  EXPECT_FALSE(classical_modes(ClassicalKind::kChebyshev, poly(f), poly(cheb.P)));
  // A finite zero: P not constant.
  const CharacteristicPolynomials ell = equal_ripple_polynomials(
      {real_option<Real113>("w", "1.5")}, 3, real_option<Real113>("ripple", "0.1"));
  EXPECT_FALSE(classical_modes(ClassicalKind::kChebyshev, poly(ell.F), poly(ell.P)));
}

}  // namespace
}  // namespace zl

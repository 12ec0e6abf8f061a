#include "synthesis/predistortion.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/failure.h"
#include "common/quantity_name.h"
#include "common/real_traits.h"
#include "synthesis/polynomial_roots.h"

namespace zl {

namespace {

using Poly = Polynomial<Real113>;

std::string shown(const Real113& x) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.6g", x.to_double());
  return buf;
}

// |E(jw)|^2 as a polynomial in x = w^2: E E* is even in s, a(s^2), and
// s^2 is -x on the axis.
Poly norm_in_w2(const Poly& e) {
  Poly out = composed_linear(in_s_squared(e * para_conjugate(e)), Real113(0), Real113(-1));
  out.trim();
  return out;
}

Poly derivative(const Poly& p) {
  std::vector<Real113> d;
  for (std::size_t k = 1; k < p.c.size(); ++k) d.push_back(Real113(static_cast<int>(k)) * p.c[k]);
  if (d.empty()) d.push_back(Real113(0));
  return Poly(d);
}

// The least of m(x) over x >= 0: at x = 0 or at a real root of m' above 0.
// A root counts as real when its imaginary part is below 2^-50 of its size
// (m' is of degree n - 1 with simple roots; a complex pair is far from the
// axis by comparison); the others cannot be minima on the axis.
Real113 least_on_axis(const Poly& m) {
  Real113 least = evaluate(m, Real113(0));
  const Poly slope = derivative(m);
  if (slope.degree() < 1) return least;
  for (const Complex<Real113>& z : roots(slope)) {
    const Real113 size = sqrt(z.norm());
    if (!(z.re > Real113(0)) || abs(z.im) > ldexp(size, -50)) continue;
    const Real113 v = evaluate(m, z.re);
    if (v < least) least = v;
  }
  return least;
}

}  // namespace

Predistortion predistort(const TransferPolynomials& shape, const Real113& d) {
  if (!(d > Real113(0))) {
    raise_bad_input(quantity("predistort") + ": the dissipation " + shown(d) +
                    " is not above 0 (a finite Q is needed)");
  }
  Poly p = shape.P;
  p.trim();
  if (p.degree() != 0) {
    raise_bad_input(quantity("predistort") +
                    ": the response has finite transmission zeros, which the shift by the "
                    "dissipation moves off the axis, where no ladder of L and C has them; "
                    "only all-pole responses (Butterworth, Chebyshev, Bessel, Legendre) are "
                    "predistorted");
  }
  Poly e = shape.E;
  e.trim();
  const int order = e.degree();
  // The least |Re| of the poles: how far they may move.
  Real113 room(0);
  bool first = true;
  Complex<Real113> nearest;
  for (const Complex<Real113>& z : roots(e)) {
    const Real113 margin = -z.re;
    if (first || margin < room) {
      room = margin;
      nearest = z;
      first = false;
    }
  }
  Predistortion out;
  out.max_dissipation = room;
  if (!(d < room)) {
    raise_bad_input(quantity("predistort") + ": the Q is too low for order " +
                    std::to_string(order) + ": the dissipation " + shown(d) +
                    " moves the pole at " + shown(nearest.re) + (nearest.im < Real113(0) ? "" : "+") +
                    shown(nearest.im) + "j past the imaginary axis; parts of Q above " +
                    shown(Real113(1) / room) + " at the edge are needed");
  }
  // E(p - d).
  Poly ed = composed_linear(e, -d, Real113(1));
  ed.trim();
  const Real113 least = least_on_axis(norm_in_w2(ed));
  const Real113 p0 = p.c[0];
  const Real113 k2 = least / (p0 * p0) * (Real113(1) - ldexp(Real113(1), -kPeakMarginBits));
  out.gain = sqrt(k2);
  out.flat_loss_db = RealTraits<Real113>::from_double(-10 * std::log10(k2.to_double()));
  // F F* = E E* - k^2 P P*, formed even (the odd coefficients of E E*
  // cancel but for rounding), and its minimum-phase factor, F's sign that
  // of E's leading coefficient (the input admittance's pole at infinity).
  Poly ff = ed * para_conjugate(ed);
  for (std::size_t k = 1; k < ff.c.size(); k += 2) ff.c[k] = Real113(0);
  ff.c[0] = ff.c[0] - k2 * p0 * p0;
  Poly f = spectral_factor(ff);
  if ((f.lead() > Real113(0)) != (ed.lead() > Real113(0))) f = -f;
  out.tf = {ed, f, Poly::constant(out.gain * p0)};
  return out;
}

}  // namespace zl

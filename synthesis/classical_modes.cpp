#include "synthesis/classical_modes.h"

#include <boost/math/constants/constants.hpp>
#include <boost/multiprecision/cpp_bin_float.hpp>

#include "synthesis/ladder_extraction.h"

namespace zl {

namespace {

using W = WorkReal;
using B = W::Backend;

W of(const B& b) { return W::from_backend(b); }

// The largest |x| of the coefficients.
W largest(const Polynomial<W>& p) {
  W m(0);
  for (const W& x : p.c) m = abs(x) > m ? abs(x) : m;
  return m;
}

// The left-half-plane roots of 1 + |K(s/j)|^2 of the order-n function of
// `kind` with this eps (see the header).
std::vector<Complex<W>> modes_of(ClassicalKind kind, int n, const B& eps) {
  const B pi = boost::math::constants::pi<B>();
  B radius = 1, sh = 0, ch = 0;
  if (kind == ClassicalKind::kButterworth) {
    radius = pow(eps, B(-1) / n);
  } else {
    const B a = asinh(1 / eps) / n;
    sh = sinh(a);
    ch = cosh(a);
  }
  std::vector<Complex<W>> modes;
  for (int k = 1; k <= n; ++k) {
    const B t = pi * (2 * k - 1) / (2 * n);
    const B s = sin(t), c = cos(t);
    // A real root (odd n, the middle k) has cos exactly 0.
    const B cc = 2 * k - 1 == n ? B(0) : c;
    modes.push_back(kind == ClassicalKind::kButterworth
                        ? Complex<W>(of(-radius * s), of(radius * cc))
                        : Complex<W>(of(-sh * s), of(ch * cc)));
  }
  return modes;
}

}  // namespace

Polynomial<WorkReal> unequal_reflection(const ClassicalModes& m, const WorkReal& g,
                                        RootChoice choice) {
  // F' F'* = F F* + (1 - g) P P* = (1 - g) P P* (1 + |K|^2 / (1 - g)): the
  // modes of eps / sqrt(1 - g), F's leading coefficient in magnitude.
  const int n = m.F.degree();
  const B eps = m.eps.backend() / sqrt(1 - g.backend());
  std::vector<Complex<W>> roots = modes_of(m.kind, n, eps);
  if (choice == RootChoice::kMaximumPhase) {
    for (Complex<W>& r : roots) r = Complex<W>(W(0) - r.re, W(0) - r.im);
  }
  return from_roots(roots, abs(m.F.lead()));
}

std::optional<ClassicalModes> classical_modes(ClassicalKind kind, const Polynomial<Real113>& F0,
                                              const Polynomial<Real113>& P0) {
  Polynomial<Real113> F = F0, P = P0;
  F.trim();
  P.trim();
  const int n = F.degree();
  if (n < 1 || n > kMaxGeneralOrder || P.degree() != 0) return std::nullopt;
  const B lead = abs(W::rounded_from(F.lead()).backend()) / W::rounded_from(P.c[0]).backend();
  if (!(lead > 0)) return std::nullopt;
  // eps of |K|^2 = eps^2 w^(2n) or eps^2 T_n(w)^2 (T_n's lead is 2^(n-1)).
  const B eps = kind == ClassicalKind::kButterworth ? lead : B(ldexp(lead, 1 - n));
  ClassicalModes out;
  out.kind = kind;
  out.eps = of(eps);
  out.modes = modes_of(kind, n, eps);
  // The leading coefficient of E is that of F over P's constant, in magnitude.
  const B p0 = W::rounded_from(P.c[0]).backend();
  out.E = from_roots(out.modes, of(lead * p0));
  // F at 226 bits: eps s^n, or eps T_n(s/j) j^n with T_n's coefficients
  // t_k from T_(m+1) = 2 x T_m - T_(m-1), the sign of the F given.
  std::vector<B> t(static_cast<std::size_t>(n + 1), B(0));
  if (kind == ClassicalKind::kButterworth) {
    t[static_cast<std::size_t>(n)] = 1;
  } else {
    std::vector<B> before{B(1)}, now{B(0), B(1)};  // T_0, T_1
    for (int m = 1; m < n; ++m) {
      std::vector<B> next(now.size() + 1, B(0));
      for (std::size_t k = 0; k < now.size(); ++k) next[k + 1] += 2 * now[k];
      for (std::size_t k = 0; k < before.size(); ++k) next[k] -= before[k];
      before = std::move(now);
      now = std::move(next);
    }
    t = now;
  }
  const bool negative = F.lead() < Real113(0);
  std::vector<W> f(static_cast<std::size_t>(n + 1), W(0));
  for (int k = 0; k <= n; ++k) {
    if ((n - k) % 2 != 0) continue;  // T_n has only the powers of n's parity
    B x = eps * p0 * t[static_cast<std::size_t>(k)];
    if (((n - k) / 2) % 2 != 0) x = -x;  // j^(n - k)
    if (negative) x = -x;
    f[static_cast<std::size_t>(k)] = of(x);
  }
  out.F = Polynomial<W>(std::move(f));
  const Polynomial<W> given = converted<W>(F);
  if (given.degree() != n) return std::nullopt;
  const W f_tol = ldexp(largest(given), -100);
  for (int k = 0; k <= n; ++k) {
    if (!(abs(given.c[static_cast<std::size_t>(k)] - out.F.c[static_cast<std::size_t>(k)]) <=
          f_tol)) {
      return std::nullopt;
    }
  }
  // E E* = F F* + P P*, coefficient by coefficient, each to 2^-200 of the
  // sum of its terms' magnitudes, sum |E_i E_j| over i + j = k (E E* cancels
  // to 0 in every middle coefficient of a Butterworth function, from terms
  // of 10^14 at order 25): some 2^21 units of the terms' last place, where
  // rounding leaves a few times n.
  const Polynomial<W> want = times_conjugate(out.F) + times_conjugate(converted<W>(P));
  const Polynomial<W> got = times_conjugate(out.E);
  if (got.degree() != want.degree()) return std::nullopt;
  std::vector<W> magnitude;
  for (const W& x : out.E.c) magnitude.push_back(abs(x));
  const Polynomial<W> scale = Polynomial<W>(magnitude) * Polynomial<W>(magnitude);
  for (std::size_t k = 0; k < want.c.size(); ++k) {
    if (!(abs(got.c[k] - want.c[k]) <= ldexp(scale.c[k], -200))) return std::nullopt;
  }
  return out;
}

}  // namespace zl

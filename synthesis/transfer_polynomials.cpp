#include "synthesis/transfer_polynomials.h"

#include <algorithm>
#include <string>

#include "synthesis/spectral_factors.h"

namespace zl {

namespace {

Real113 db_of_gain(const Real113& gain) {
  if (!(gain > Real113(0))) raise(FailureKind::kIllegalFunctionCall);
  return Real113(-10) * Real113::from_backend(mp::log10(gain.backend()));
}

}  // namespace

TransferPolynomials from_characteristic(const Polynomial<Real113>& F,
                                        const Polynomial<Real113>& P) {
  if (F.is_zero()) raise_bad_input("the reflection polynomial F is zero");
  if (P.is_zero()) raise_bad_input("the transmission polynomial P is zero");
  check_even(P);
  TransferPolynomials tf{Polynomial<Real113>(), F, P};
  tf.F.trim();
  tf.P.trim();
  // Formed at twice the precision and rounded once.
  tf.E = converted<Real113>(hurwitz_factor(converted<WorkReal>(tf.F), converted<WorkReal>(tf.P)));
  return tf;
}

TransferPolynomials from_transmission(const Polynomial<Real113>& E,
                                      const Polynomial<Real113>& P,
                                      RootChoice choice) {
  if (P.is_zero()) raise_bad_input("the transmission polynomial P is zero");
  check_even(P);
  const int n = E.degree();
  if (n <= P.degree()) {
    raise_bad_input("E must be of higher degree than P (a transmission zero at infinity)");
  }
  for (const Complex<Real113>& r : roots(E)) {
    if (!(r.re < Real113(0))) raise_bad_input("E has a root with real part not below 0: not Hurwitz");
  }
  const Polynomial<Real113> X =
      spectral_factor(times_conjugate(E) - times_conjugate(P), choice);
  TransferPolynomials tf{E, E.lead().is_negative() ? -X : X, P};
  tf.E.trim();
  tf.P.trim();
  return tf;
}

Polynomial<Real113> spectral_factor(const Polynomial<Real113>& Q, RootChoice choice) {
  if (Q.is_zero()) raise_bad_input("the polynomial to factor is zero");
  for (std::size_t k = 1; k < Q.c.size(); k += 2) {
    if (!Q.c[k].is_zero()) raise_bad_input("the polynomial to factor is not even");
  }
  const Polynomial<Real113> r = in_frequency_squared(Q);
  if (!(r.lead() > Real113(0)) || r.at(0).is_negative()) {
    raise_bad_input("E E* - P P* is negative on the j-omega axis: |S21| above 1");
  }
  if (r.degree() == 0) return Polynomial<Real113>::constant(sqrt(r.c[0]));
  std::vector<Complex<Real113>> x = roots(r);
  // Roots on the positive real axis of w^2 are zeros of F on the j-omega
  // axis: double in F F*, they go into F once each, as +j w and -j w.
  std::vector<Real113> axis;
  std::vector<Complex<Real113>> s;
  for (const Complex<Real113>& xk : x) {
    if (xk.im.is_zero() && xk.re > Real113(0)) {
      axis.push_back(xk.re);
      continue;
    }
    const Complex<Real113> h = complex_sqrt(-xk);
    s.push_back(choice == RootChoice::kMinimumPhase ? -h : h);
  }
  if (axis.size() % 2 != 0) {
    raise_bad_input("E E* - P P* changes sign on the j-omega axis: |S21| above 1");
  }
  std::sort(axis.begin(), axis.end());
  for (std::size_t k = 0; k < axis.size(); k += 2) {
    const Real113 w = sqrt((axis[k] + axis[k + 1]) / Real113(2));
    s.push_back(Complex<Real113>(Real113(0), w));
    s.push_back(Complex<Real113>(Real113(0), -w));
  }
  return from_roots(s, sqrt(r.lead()));
}

Real113 insertion_loss_db(const TransferPolynomials& tf, const Real113& w) {
  return db_of_gain(transducer_gain(tf, w));
}

Real113 singly_terminated_loss_db(const TransferPolynomials& tf, const Real113& w) {
  const Real113 g0 = transducer_gain(tf, Real113(0));
  return db_of_gain(transducer_gain(tf, w) / g0);
}

std::vector<Real113> transmission_zeros(const Polynomial<Real113>& P) {
  return axis_zeros(P);
}

}  // namespace zl

/*
 * Turns each section into S-parameters through its two half-circuit impedances and folds it, in
 * order, into a running total.
 */
#include "export/equalizer_scattering.h"

#include <cmath>
#include <complex>

#include "common/failure.h"

namespace zl {

SParameters equalizer_scattering(const EqualizerCircuit& e, double w) {
  if (!(std::isfinite(w) && w > 0)) {
    raise_bad_input("an equalizer's S-parameters need a frequency finite and above 0");
  }
  // The returned list is dropped; the call is made for its checks, since the code below divides by
  // bridge_f and shunt_f.
  equalizer_parts(e, "in", "out");  // its refusals
  using C = std::complex<double>;
  const C s(0, w);
  const double r = e.ohms;
  // A reflectionless through connection: cascading it with the first section gives that section
  // unchanged.
  SParameters total{C(0), C(1), C(1), C(0)};
  for (const BridgedTValues& v : e.sections) {
    const double m = v.coupling * v.coil_h;
    const C z3 = s * (v.coil_h + m);
    const C z1 = 1.0 / (s * v.bridge_f);
    const C z2 = -s * m + s * v.shunt_h + 1.0 / (s * v.shunt_f);
    const C za = z3 * (z1 / 2.0) / (z3 + z1 / 2.0);
    const C zb = z3 + 2.0 * z2;
    const C d = (r + za) * (r + zb);
    const C s11 = (za * zb - r * r) / d, s21 = r * (zb - za) / d;
    total = cascaded(total, {s11, s21, s21, s11});
  }
  return total;
}

SParameters cascaded(const SParameters& a, const SParameters& b) {
  // Sums the repeated reflections between the joined ports: 0.5 on both sides gives 1 / 0.75,
  // about 1.33.
  const std::complex<double> loop = 1.0 / (1.0 - a.s22 * b.s11);
  return {a.s11 + a.s12 * a.s21 * b.s11 * loop, a.s21 * b.s21 * loop, a.s12 * b.s12 * loop,
          b.s22 + b.s21 * b.s12 * a.s22 * loop};
}

}  // namespace zl

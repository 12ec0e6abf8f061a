// One element of a ladder as a real part: its value, its loss (network.h's
// Q, constant or fixed at one frequency) and its parasitics, as the
// impedance N/D that every evaluation of a ladder (the chain, the
// S-parameters) takes from here, with its derivative in w.
//
//   inductor   (jwL + rL) in parallel with its own capacitance Cp:
//                N = zL,  D = 1 + jw Cp zL,          zL = jwL + rL
//   capacitor  jwC in series with its ESL Ls and ESR Rs, the conductance
//              gC of its Q across the whole part:
//                N = 1 + jwC zs,  D = gC N + jwC,    zs = Rs + jw Ls
// where rL = wL/Q (or loss_w L/Q when the loss is fixed at loss_w), and gC
// = wC/Q likewise. The loss resistor of either kind lies inside its
// parasitic capacitance or outside its series parasitics, as a part model
// of one symbol (an inductor's Rser and Cpar, a capacitor's Rser, Lser and
// Rpar) places them, so that every output draws the part as analysed.
// N and D are never both 0: an inductor's N = zL = 0 gives D = 1, and its
// D = 0 needs zL != 0; a capacitor's N = 0 needs w > 0 and then D = jwC,
// and D = 0 with N = 0 would need jwC = 0, w = 0, where N = 1.
// Without parasitics the fraction is exactly the bare element's (zL/1,
// 1/yC), so that a ladder without them is evaluated as it always was.
#ifndef ZLADDER_ANALYSIS_ELEMENT_MODEL_H_
#define ZLADDER_ANALYSIS_ELEMENT_MODEL_H_

#include <complex>

namespace zl {

// The numbers of one element, in the network's units.
struct ElementModel {
  bool inductor = false;
  double value = 0;      // L or C, above 0
  double inverse_q = 0;  // 1/Q; 0 lossless
  double loss_w = 0;     // 0: constant Q; else the loss fixed there
  double parallel_c = 0; // inductors: the capacitance across the winding
  double series_l = 0;   // capacitors: ESL
  double series_r = 0;   // capacitors: ESR
};

template <class R>
struct ElementImpedance {
  std::complex<R> n, d;      // the impedance N/D
  std::complex<R> n_d, d_d;  // their derivatives in w
};

// The element's impedance at w >= 0, with the derivatives (see above).
template <class R>
ElementImpedance<R> element_impedance(const ElementModel& e, R w) {
  const R x = R(e.value);
  const R w0 = R(e.loss_w);
  // The bare immittance w*X*(1/Q + j), or w0*X/Q + j*w*X, and its slope.
  const R loss = R(e.value) * R(e.inverse_q);
  const std::complex<R> bare(w0 == 0 ? w * loss : w0 * loss, w * x);
  const std::complex<R> bare_d(w0 == 0 ? loss : R(0), x);
  const std::complex<R> one(1), zero(0);
  if (e.inductor) {
    if (e.parallel_c == 0) return {bare, one, bare_d, zero};
    const std::complex<R> jcp(0, R(e.parallel_c));
    return {bare, one + w * jcp * bare, bare_d, jcp * bare + w * jcp * bare_d};
  }
  if (e.series_l == 0 && e.series_r == 0) return {one, bare, zero, bare_d};
  const std::complex<R> zs(R(e.series_r), w * R(e.series_l));
  const std::complex<R> zs_d(0, R(e.series_l));
  const std::complex<R> jc(0, x);  // d(jwC)/dw
  const std::complex<R> g(bare.real()), g_d(bare_d.real());
  const std::complex<R> n = one + w * jc * zs;
  const std::complex<R> n_d = jc * zs + w * jc * zs_d;
  return {n, g * n + w * jc, n_d, g_d * n + g * n_d + jc};
}

}  // namespace zl

#endif  // ZLADDER_ANALYSIS_ELEMENT_MODEL_H_

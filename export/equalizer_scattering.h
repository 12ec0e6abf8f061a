// The S-parameters of the equalizer's bridged T sections from their
// element values, and of a two-port followed by another.
//
// A section is a symmetric two-port; by its bisection it is the lattice of
//   Za = Z3 || Z1/2,  Zb = Z3 + 2 Z2,
// Z3 = s (L + M) each line coil with the tee of their mutual M = k L, Z1 =
// 1/(s C_bridge), Z2 = -s M + s L_shunt + 1/(s C_shunt); referred to R at
// both ports,
//   S11 = S22 = (Za Zb - R^2) / ((R + Za)(R + Zb)),
//   S21 = S12 = R (Zb - Za) / ((R + Za)(R + Zb)),
// which for the designed values (Za Zb = R^2) is S11 = 0 and the all-pass
// S21 = (R - Za) / (R + Za).
#ifndef ZLADDER_EXPORT_EQUALIZER_SCATTERING_H_
#define ZLADDER_EXPORT_EQUALIZER_SCATTERING_H_

#include "analysis/scattering.h"
#include "export/equalizer_circuit.h"

namespace zl {

// The sections in turn at w rad/s (finite, above 0), referred to e.ohms at
// both ends. Bad input: what equalizer_parts refuses.
SParameters equalizer_scattering(const EqualizerCircuit& e, double w);

// Port 2 of `a` joined to port 1 of `b`, both referred to the same
// resistance there:
//   S11 = a11 + a12 a21 b11 / (1 - a22 b11),  S21 = a21 b21 / (1 - a22 b11),
//   S12 = a12 b12 / (1 - a22 b11),  S22 = b22 + b21 b12 a22 / (1 - a22 b11).
SParameters cascaded(const SParameters& a, const SParameters& b);

}  // namespace zl

#endif  // ZLADDER_EXPORT_EQUALIZER_SCATTERING_H_

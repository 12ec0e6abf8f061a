// The scattering parameters of a ladder as a two-port: port 1 at the input
// terminal "in" (the source resistor left out), port 2 at the output "out"
// (the load left out), each referred to a real resistance of its own.
//
// The references are the ladder's own terminations: port 1 the source
// resistance, port 2 the load resistance. A port that the ladder gives no
// resistance (the open or shorted far end of a singly terminated ladder, an
// ideal voltage source of 0 ohm) is referred to the other port's
// resistance: the S-parameters then still describe the two-port completely
// (any tool renormalizes them to the terminations it simulates with), while
// the design's loss, taken into the open or short end or from the ideal
// source, is not -20*log10|S21| then.
//
// The two-port is the cascade of the arms' chain matrices, each arm's
// impedance N/D formed from the elements as analysis/element_model.h
// models them (their loss and parasitics), held as fractions so that an
// arm exactly open or short (a lossless tank at its resonance) needs no
// division, and scaled by powers of two so that no magnitude leaves the
// range of a double. S12 is formed from the cascade as S21 is, not copied.
#ifndef ZLADDER_ANALYSIS_SCATTERING_H_
#define ZLADDER_ANALYSIS_SCATTERING_H_

#include <complex>
#include <vector>

#include "analysis/network.h"

namespace zl {

struct PortReferences {
  double port1_ohms = 1, port2_ohms = 1;
};

// The references of `net` as said above (check_network first).
PortReferences port_references(const Network& net);

struct SParameters {
  std::complex<double> s11, s21, s12, s22;
};

// The S-parameters at every angular frequency of `w` (finite, at least 0;
// else bad input), referred to port_references(net). A blocked path (an
// open series arm, a shorted shunt arm) gives S21 = S12 = 0. A frequency
// whose figures leave the range of a double (element values near 1e300) is
// refused (bad input), never given as NaN.
std::vector<SParameters> scattering(const Network& net, const std::vector<double>& w);

// The same, referred to the resistances `ref` (each finite and above 0;
// else bad input).
std::vector<SParameters> scattering(const Network& net, const std::vector<double>& w,
                                    const PortReferences& ref);

}  // namespace zl

#endif  // ZLADDER_ANALYSIS_SCATTERING_H_

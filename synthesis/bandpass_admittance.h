// The input admittance of the band-pass ladder of a low-pass prototype, as
// two polynomials in the normalized complex frequency s (centre 1 rad/s,
// source 1 ohm), in the working precision of the synthesis.
//
// The prototype (source 1 ohm, edge 1 rad/s, a load of `load` ohms) has its
// complex frequency S replaced by (s^2 + 1)/(b s), b the relative bandwidth
// (F2 - F1)/sqrt(F1 F2): every arm's immittance becomes a ratio of
// polynomials in s, and the chain from the load (V = load, I = 1) to the
// source gives Y(s) = I/V = N/D. The function is that of the transformed
// ladder with the prototype values given, to the working precision: the
// ladders extracted from it (synthesis/bandpass_extraction.h) have the
// response of today's transformed ladder exactly.
#ifndef ZLADDER_SYNTHESIS_BANDPASS_ADMITTANCE_H_
#define ZLADDER_SYNTHESIS_BANDPASS_ADMITTANCE_H_

#include <vector>

#include "analysis/network.h"
#include "common/polynomial.h"
#include "common/real.h"
#include "synthesis/spectral_factors.h"

namespace zl {

struct BandAdmittance {
  Polynomial<WorkReal> N, D;  // Y = N / D at the source, 1 ohm
  WorkReal load;              // the prototype's load, ohms (normalized)
};

// Refused (bad input): a prototype that fails check_network, one that is
// not doubly terminated (far end a load) or not driven from 1 ohm, values
// not one per element and above 0, a bandwidth not above 0.
BandAdmittance bandpass_admittance(const Network& prototype,
                                   const std::vector<long double>& values,
                                   const Real113& relative_bandwidth);

}  // namespace zl

#endif  // ZLADDER_SYNTHESIS_BANDPASS_ADMITTANCE_H_

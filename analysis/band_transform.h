// The reactance transformations that carry the normalized low-pass prototype
// (source 1 ohm, pass-band edge 1 rad/s) to the denormalized low-pass,
// high-pass, band-pass or band-stop ladder of a plan, at the impedance level
// R ohms.
//
// Each transformation replaces the prototype's complex frequency S by a
// reactance function of s, and scales every impedance by R:
//   low-pass   S = s/wp                   wp = 2*pi*FP
//   high-pass  S = wp/s
//   band-pass  S = (s^2 + w0^2)/(s*Bw)    w0^2 = (2*pi)^2*F1*F2,
//   band-stop  S = s*Bw/(s^2 + w0^2)      Bw = 2*pi*(F2 - F1)
// so that every arm of the result has, at s = jw, R times the immittance of
// its prototype arm at S: the loss of the ladder at f is the prototype's loss
// at Omega(f) (band_plan.h). Each prototype element becomes:
//                 series Ln                     shunt Cn
//   low-pass      L = R*Ln/wp                   C = Cn/(R*wp)
//   high-pass     C = 1/(R*wp*Ln)               L = R/(wp*Cn)
//   band-pass     L = R*Ln/Bw in series with    C = Cn/(R*Bw) in parallel with
//                 C = Bw/(R*Ln*w0^2)            L = R*Bw/(Cn*w0^2)
//   band-stop     L = R*Ln*Bw/w0^2 in parallel  C = Cn*Bw/(R*w0^2) in series
//                 with C = 1/(R*Ln*Bw)          with L = R/(Cn*Bw)
// and an arm of several prototype elements becomes the same tree of their
// images, with a series arm inside a series arm (or a parallel inside a
// parallel) merged into it. The prototype's tank (Lk parallel to Ck in the
// line) thus becomes the tank Ck' parallel to Lk' in high-pass, and in
// band-pass and band-stop one four-element arm: a series-resonant pair in
// parallel with an inductor and a capacitor (tuned to w0 in band-pass; in
// band-stop the parallel pair comes from Lk and the series pair from Ck).
//
// Names: an element's image keeps the prototype name's slot number with the
// letter of its own kind ("L2" gives "L2" and "C2" in a band-pass series
// arm; the high-pass image of "C1" is "L1"). When an arm holds several
// prototype elements and each gives a pair, the pair from the inductor has
// the suffix "a" and the pair from the capacitor "b": the band-pass tank of
// slot 2 is L2a, C2a (series pair), L2b, C2b (parallel pair), its band-stop
// tank L2a, C2a (parallel pair), L2b, C2b (series pair). The element list is
// in ladder order: branch by branch from the source end, within an arm in
// the order of its tree, the image that keeps the prototype element's kind
// before its partner.
//
// The values are computed in long double from the prototype's and rounded
// once to double. The transformed elements are lossless (q infinite);
// element losses are given to the denormalized ladder afterwards. The source
// and load resistances are scaled by R; the far end stays as it is; the
// nodes are assigned (assign_nodes.h).
#ifndef ZLADDER_ANALYSIS_BAND_TRANSFORM_H_
#define ZLADDER_ANALYSIS_BAND_TRANSFORM_H_

#include <vector>

#include "analysis/band_plan.h"
#include "analysis/network.h"

namespace zl {

// The ladder of plan.type at `ohms` from the normalized prototype. Raises bad
// input for a plan that fails check_band_plan, an impedance level that is
// not finite and above 0, a prototype that fails check_network (network.h),
// names that would not stay unique, and a value beyond the range of a
// double.
Network transform_prototype(const Network& prototype, const BandPlan& plan,
                            long double ohms);

// The same with the prototype's element values taken from `values` (one for
// each element, in its order, each finite and above 0) instead of the
// doubles of the network: for prototype values known to more digits than a
// double holds.
Network transform_prototype(const Network& prototype,
                            const std::vector<long double>& values,
                            const BandPlan& plan, long double ohms);

}  // namespace zl

#endif  // ZLADDER_ANALYSIS_BAND_TRANSFORM_H_

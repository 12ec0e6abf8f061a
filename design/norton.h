// Norton's transformations of a ladder: a pair of like elements, a shunt
// one and a series one beside it (two capacitors or two inductors), is
// replaced by the three elements of the same kind and an ideal transformer
// of ratio n that are exactly equivalent to it, and the transformer is
// absorbed into the ladder beyond the pair, whose impedances (elements and
// load) are all multiplied by its impedance ratio. The transfer function is
// unchanged; the impedance level beyond the pair moves.
//
// With the shunt element first from the source (Yp, then the series Zs):
//   [Yp][Zs] = [Ya][Zb][Yc][n:1],  Zb = n Zs,  Yc = (1 - n)/(n^2 Zs),
//                                  Ya = Yp - (1 - n)/(n Zs),
// and what follows seen through n:1 is its impedance times n^2: the level
// beyond falls by k = n^2. Capacitors: Ca = Cp - Cs (1 - n)/n, Cb = Cs/n,
// Cc = Cs (1 - n)/n^2; inductors: 1/La = 1/Lp - (1 - n)/(n Ls), Lb = n Ls,
// Lc = n^2 Ls/(1 - n). Every element is above 0 for n between n0 and 1,
// n0 = Cs/(Cp + Cs) or Lp/(Lp + Ls). With the series element first the
// same pair mirrored raises the level beyond by k = 1/n^2.
//
// The series element may be one part of a series arm (an inductor and a
// capacitor in series): the arm is split beside it, the new shunt element
// joining the two halves. The shunt element is an element of a shunt arm,
// alone or in parallel with others. A new shunt element beside a shunt arm
// joins it in parallel.
#ifndef ZLADDER_DESIGN_NORTON_H_
#define ZLADDER_DESIGN_NORTON_H_

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "analysis/network.h"

namespace zl {

// A like pair of a ladder: branches b and b + 1, one shunt and one series,
// and the element of each that the transformation takes.
struct NortonPair {
  std::size_t branch = 0;          // the first of the two, from the source
  std::size_t shunt_element = 0;   // indices into Network::elements
  std::size_t series_element = 0;
  ElementKind kind = ElementKind::kCapacitor;
  bool shunt_first = true;  // the level beyond falls (k < 1); else rises
  // The impedance ratios beyond the pair that keep every element above 0:
  // k in (k_limit, 1) shunt first, in (1, k_limit) series first.
  double k_limit = 1;
};

// Every like pair of the ladder, in ladder order.
std::vector<NortonPair> norton_pairs(const Network& net);

// The ladder with the transformation of `pair` at the impedance ratio k
// beyond it (k^2 = n^4 ... : k = n^2 shunt first, 1/n^2 series first),
// nodes assigned. Refused (bad input): k not strictly between 1 and the
// pair's limit.
Network norton_transform(const Network& net, const NortonPair& pair, double k);

// The impedance ratios that the transformations apply, at most this close to
// a pair's limit (a fraction of the way from 1 to it): an element at the
// limit would vanish.
inline constexpr double kNortonReach = 0.9;

// The load made `ohms` by transformations at the pairs, from the one
// nearest the load back to the source, each taking as much of the ratio
// left as it can (kNortonReach of its range). Refused (bad input, one
// line): a ladder without a load, or pairs that cannot together reach the
// ratio (how far they came).
Network norton_load(const Network& net, double ohms);

// Every resonator to ground (an inductor in parallel with a capacitor in a
// shunt arm of its own) given the inductance `henries`: the level at each,
// from the source, moved by the pairs between it and the one before (the
// first: between the source and it), the capacitor pair whose shunt element
// is the resonator's own capacitor included. A pair with the shunt element
// first lowers the level, the other way round raises it: a resonator at
// the source keeps its inductance. Refused (bad input, one line): an
// inductance not above 0 or not finite, a ladder without such a resonator,
// a resonator whose ratio the pairs before it cannot reach (which one).
Network norton_resonators(const Network& net, double henries,
                          std::optional<double> load_ohms = std::nullopt);

}  // namespace zl

#endif  // ZLADDER_DESIGN_NORTON_H_

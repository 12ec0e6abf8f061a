// Frequency analysis of an LC ladder as REALIZ builds it, for tests and
// benchmarks: the insertion loss at one angular frequency, computed in
// std::complex<long double>.
//
// The ladder runs from the source end: a voltage source with its source
// resistance, then the elements in order, then the far end. The values are
// in any one consistent set of units: normalized (ohm level 1, pass-band
// edge 1 rad/s) or denormalized (ohms, farads, henries, rad/s).
//
// Far ends and what the loss means:
//   kLoad   a load resistor: the transducer loss 10*log10(Pmax/PL), Pmax =
//           |Vs|^2/(4*Rs) the available power of the source, PL the power
//           in the load.
//   kOpen   no load: 20*log10(|Vs|/|V2|), V2 the voltage at the open end;
//   kShort  a short circuit: 20*log10(|Vs/Rs|/|I2|), I2 the current in it.
// For kOpen and kShort this is the insertion loss against the source
// connected straight to the open or short end, so it is 0 at w = 0 for
// every ladder of capacitors and inductors.
//
// A singly terminated ladder of REALIZ (every Q(i) = 0) is realized from the
// reactance function s*P/R, odd(D)/even(D) or even(D)/odd(D): it is the
// ladder that a 1-ohm source drives, open after a last shunt capacitor and
// shorted after a last series element (natural_far_end). Realized exactly,
// its loss is 20*log10(|D(jw)|/|D(0)|); for the equal-ripple D, where
// |D(jw)|^2 = 1 + eps^2*T_n(w)^2, that is the ideal loss less its value at
// w = 0 (0 for odd orders, AMAX for even ones). By reciprocity the same figure
// is the loss of the ladder fed at its far end by an ideal current source (open
// end) or voltage source (short end) into a 1-ohm load at the input end.
#ifndef ZLADDER_TESTS_SUPPORT_LADDER_ANALYSIS_H_
#define ZLADDER_TESTS_SUPPORT_LADDER_ANALYSIS_H_

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "common/failure.h"
#include "realiz/extraction.h"
#include "tests/support/prototype.h"

namespace zl::test {

enum class ElementKind {
  kShuntC,      // capacitor C across the line
  kSeriesL,     // inductor L in the line
  kSeriesTank,  // L and C in parallel, in the line; no path at 1/sqrt(LC)
};

struct LadderElement {
  ElementKind kind = ElementKind::kShuntC;
  long double L = 0, C = 0;
};

enum class FarEnd { kLoad, kOpen, kShort };

struct LadderNetwork {
  std::vector<LadderElement> elements;  // from the source end
  long double source_r = 1;             // above 0
  FarEnd far_end = FarEnd::kLoad;
  long double load_r = 1;  // kLoad only; above 0
};

// The insertion loss in dB at the angular frequency w, as defined above;
// +infinity where a series tank is exactly resonant. A source resistance
// (or, with kLoad, a load resistance) that is not above 0 is refused (bad
// input).
long double insertion_loss_db(const LadderNetwork& net, long double w);

// kOpen when the last element is a shunt capacitor (or there is none),
// kShort when it is a series element.
FarEnd natural_far_end(const std::vector<LadderElement>& elements);

// The ladder of slots 1..NROWS of REALIZ after slot clean-up, read as the
// report reads them: LN(k) = 0 a shunt capacitor CN(k), else CN(k) = 0 a
// series inductor LN(k), else a series tank of LN(k) and CN(k). With a load
// ratio (RLOAD/RIN) the far end is that load resistor; without one it is the
// natural far end of a singly terminated ladder. Source resistance 1.
// NROWS outside 0..32 is refused (bad input).
template <class T>
LadderNetwork ladder_from_slots(const std::array<T, kSlotSize + 1>& CN,
                                const std::array<T, kSlotSize + 1>& LN,
                                int NROWS, const std::optional<T>& load_ratio) {
  if (NROWS < 0 || NROWS > kSlotSize) {
    raise_bad_input("A ladder of " + std::to_string(NROWS) +
                    " slots is outside 0 to 32");
  }
  using prototype_math::to_long_double;
  LadderNetwork net;
  for (int k = 1; k <= NROWS; ++k) {
    LadderElement e;
    if (LN[k] == T(0)) {
      e.kind = ElementKind::kShuntC;
      e.C = to_long_double(CN[k]);
    } else if (CN[k] == T(0)) {
      e.kind = ElementKind::kSeriesL;
      e.L = to_long_double(LN[k]);
    } else {
      e.kind = ElementKind::kSeriesTank;
      e.L = to_long_double(LN[k]);
      e.C = to_long_double(CN[k]);
    }
    net.elements.push_back(e);
  }
  if (load_ratio) {
    net.far_end = FarEnd::kLoad;
    net.load_r = to_long_double(*load_ratio);
  } else {
    net.far_end = natural_far_end(net.elements);
  }
  return net;
}

// The alternating ladder g[1..n] from a prototype's value list (g[0] the
// source, as in prototype.h): shunt capacitor first when shunt_first, else
// series inductor first. The far end is set by the caller.
template <class T>
std::vector<LadderElement> alternating_ladder(const std::vector<T>& g, int n,
                                              bool shunt_first) {
  if (n < 0 || static_cast<std::size_t>(n) >= g.size()) {
    raise_bad_input("A ladder of " + std::to_string(n) +
                    " elements from a list of " + std::to_string(g.size()));
  }
  using prototype_math::to_long_double;
  std::vector<LadderElement> out;
  for (int k = 1; k <= n; ++k) {
    const bool shunt = (k % 2 == 1) == shunt_first;
    LadderElement e;
    e.kind = shunt ? ElementKind::kShuntC : ElementKind::kSeriesL;
    (shunt ? e.C : e.L) = to_long_double(g[k]);
    out.push_back(e);
  }
  return out;
}

}  // namespace zl::test

#endif  // ZLADDER_TESTS_SUPPORT_LADDER_ANALYSIS_H_

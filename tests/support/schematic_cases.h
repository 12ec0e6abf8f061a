// The designs that the schematic and LTspice tests draw: every type, odd
// and even orders, singly and doubly terminated, the four-element arms of
// the band types and long ladders; and ladders built by hand for the forms
// the design table does not give (an ideal voltage source, a far end
// shorted, series arms first).
#ifndef ZLADDER_TESTS_SUPPORT_SCHEMATIC_CASES_H_
#define ZLADDER_TESTS_SUPPORT_SCHEMATIC_CASES_H_

#include <ostream>
#include <string>
#include <vector>

#include "analysis/assign_nodes.h"
#include "analysis/band_plan.h"
#include "analysis/network.h"
#include "design/design.h"
#include "tests/support/design_cases.h"

namespace zl::test {

inline const std::vector<DesignCase>& schematic_cases() {
  static const std::vector<DesignCase> cases = {
      {"LowpassOddDoubly", FilterType::kLowPass, "0.5", {1000}, {2000}, "60", 0, false,
       Termination::kDouble, "50"},
      {"LowpassEvenSingly600", FilterType::kLowPass, "0.1", {1000}, {1500}, "50", 0,
       false, Termination::kSingle, "600"},
      {"ChebyshevOrder21", FilterType::kLowPass, "0.1", {1000}, {2000}, "", 21, true,
       Termination::kDouble, "50"},
      {"EllipticOrder17", FilterType::kLowPass, "0.01", {1000}, {1010}, "70", 0, false,
       Termination::kDouble, "50"},
      {"HighpassDoubly", FilterType::kHighPass, "0.5", {1000}, {500}, "40", 0, false,
       Termination::kDouble, "50"},
      {"BandpassFivePercent", FilterType::kBandPass, "0.1", {975, 1025}, {950, 1050},
       "40", 0, false, Termination::kDouble, "50"},
      {"BandpassWideSingly600", FilterType::kBandPass, "1", {618.034, 1618.034},
       {300, 3000}, "45", 0, false, Termination::kSingle, "600"},
      {"BandstopDoubly600", FilterType::kBandStop, "0.5", {1000, 3000}, {1500, 2000},
       "40", 0, false, Termination::kDouble, "600"},
      {"BandstopSingly", FilterType::kBandStop, "0.25", {900, 1100}, {980, 1020}, "30",
       0, false, Termination::kSingle, "50"},
      // The tee form: a series inductor first, the zeros in shunt series L-C
      // branches; singly terminated, an ideal source and the load.
      {"LowpassTeeDoubly", FilterType::kLowPass, "0.5", {1000}, {2000}, "60", 0, false,
       Termination::kDouble, "50", LadderForm::kTee},
      {"LowpassTeeSinglyIdealSource", FilterType::kLowPass, "0.5", {1000}, {2000}, "60", 0,
       false, Termination::kSingle, "600", LadderForm::kTee},
      {"BandpassTeeDoubly", FilterType::kBandPass, "0.1", {975, 1025}, {950, 1050}, "40", 0,
       false, Termination::kDouble, "50", LadderForm::kTee},
      {"BandstopTeeSingly", FilterType::kBandStop, "0.25", {900, 1100}, {980, 1020}, "30", 0,
       false, Termination::kSingle, "50", LadderForm::kTee},
      {"EllipticOrder17Tee", FilterType::kLowPass, "0.01", {1000}, {1010}, "70", 0, false,
       Termination::kDouble, "50", LadderForm::kTee},
  };
  return cases;
}

// Ladders built by hand: the alternating ladder of `values` (series first
// unless shunt_first), nodes assigned, at 50 ohm and about 1 kHz.
inline Network hand_ladder(const std::vector<double>& values, bool shunt_first,
                           double source_ohms, FarEnd far_end) {
  Network n = alternating_ladder(values, shunt_first);
  n.source_ohms = source_ohms;
  n.far_end = far_end;
  n.load_ohms = 50;
  for (Element& e : n.elements) {
    e.value *= e.kind == ElementKind::kCapacitor ? 1 / (50 * 6283.185307179586)
                                                 : 50 / 6283.185307179586;
  }
  return n;
}

struct HandCase {
  const char* name;
  Network network;
};

// An ideal voltage source into a series-first ladder with the load (the
// singly terminated dual), a series-first ladder ending in a series arm
// with its far end shorted, and one ending open.
inline std::vector<HandCase> hand_cases() {
  return {
      {"IdealSourceSeriesFirst",
       hand_ladder({1.5963, 1.0967, 1.5963, 0.8}, false, 0, FarEnd::kLoad)},
      {"ShortedEnd", hand_ladder({1.2, 0.9, 1.4, 0.7}, true, 50, FarEnd::kShort)},
      {"OpenEndSeriesFirst", hand_ladder({1.2, 0.9, 1.4, 0.7}, false, 50, FarEnd::kOpen)},
  };
}

}  // namespace zl::test

#endif  // ZLADDER_TESTS_SUPPORT_SCHEMATIC_CASES_H_

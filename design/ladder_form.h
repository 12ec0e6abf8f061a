// The two forms of a ladder: the pi form that the synthesis extracts (a
// shunt capacitor first at the source, the finite zeros in series
// parallel-LC tanks) and its dual, the tee form (a series inductor first,
// the zeros in shunt series-LC branches to ground).
//
// The dual is taken at the ladder's own impedance level R0, its source
// resistance: every arm of impedance Z becomes one of admittance Z/R0^2 in
// the other place, so that a shunt capacitor C becomes a series inductor
// R0^2*C, a series inductor L a shunt capacitor L/R0^2, a series
// parallel-LC tank a shunt series-LC branch of the same resonance, and
// every series combination inside an arm a parallel one and back. At
// R0 = 1 (a normalized ladder) the values are exchanged unchanged. The
// dual and the reactance transformations of analysis/band_transform.h
// commute, so the tee of a high-pass, band-pass or band-stop ladder is
// the same whether its prototype or the ladder itself is dualized.
//
// Terminations, with the transfer function kept:
//   load RL (doubly terminated)  the dual in the same order: source R0,
//                                load R0^2/RL (a load r*R0 becomes R0/r);
//   open far end (singly)        the dual taken in reverse: an ideal voltage
//                                source (source_ohms 0) at the pi form's
//                                open end, the first element in series,
//                                and R0 as the load at the far end; its
//                                loss 20*log10(|Vs|/|V(load)|) is the pi
//                                form's 20*log10(|Vs|/|V(open end)|), by
//                                reciprocity;
//   short far end (singly)       the dual in the same order: source R0,
//                                far end open (the pi form's short-circuit
//                                current is the tee's open-end voltage).
//
// Names: every element keeps its number with the letter of its new kind
// ("C1" becomes "L1", the tank L2, C2 the branch L2, C2 with L2 = the
// tank's C2 normalized); a suffix "a" or "b" (the pairs of a four-element
// arm) is exchanged, which is what makes the two ways round above give the
// same names. In reverse the numbers are counted from the new source end
// (number k of a ladder whose largest number is N becomes N + 1 - k), so
// that L1 is at the source in either case. The element list is in ladder
// order from the source; within a branch the elements keep their order,
// and the parts of every arm are in the order of the list (the path
// through a shunt branch L2, C2 runs from the line through L2, then C2).
#ifndef ZLADDER_DESIGN_LADDER_FORM_H_
#define ZLADDER_DESIGN_LADDER_FORM_H_

#include <cstddef>
#include <string>
#include <vector>

#include "analysis/network.h"
#include "design/ladder_synthesis.h"

namespace zl {

// "pi" or "tee".
const char* ladder_form_name(LadderForm form);

// The form of its name; anything else is refused (bad input) as a value of
// --form.
LadderForm parse_ladder_form(const std::string& text);

// The tee form of a pi-form ladder, with its element values in long double
// (computed once from the pi form's and rounded once to the network's
// doubles) and, for each tee element, the index of the pi element it came
// from.
struct TeeLadder {
  Network network;
  std::vector<long double> values;
  std::vector<std::size_t> from_pi;
};

// Refused (bad input): a network that fails check_network, one with an
// ideal voltage source (it is a tee form already), an element name that is
// not C or L, digits and an optional suffix of letters, a result whose
// names are not unique or whose values leave the range of a double.
// `values` gives the pi form's element values to more digits (one per
// element, each finite and above 0); without it the network's own are used.
TeeLadder tee_ladder(const Network& pi, const std::vector<long double>& values);
TeeLadder tee_ladder(const Network& pi);

// The network of tee_ladder(pi).
Network tee_network(const Network& pi);

// A synthesis in the form asked for: kPi leaves it as it is; kTee replaces
// its network by the tee form and sets source_ohms, load_ohms (the load of
// the tee form, set also when an ideal voltage source drives it) and
// load_ratio (RL/R0 of the tee form) to the tee form's; the slots stay
// those of the pi form. Refused as tee_ladder refuses, and a synthesis in
// the tee form already.
void set_ladder_form(Synthesis& s, LadderForm form);

// The number that slot k of the synthesis has in the names of its
// network: k, or N + 1 - k in the reversed tee form of a singly terminated
// ladder (N the largest slot number).
int element_number_of_slot(const Synthesis& s, int k);

}  // namespace zl

#endif  // ZLADDER_DESIGN_LADDER_FORM_H_
